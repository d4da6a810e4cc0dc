// Projects: loading a folder, switching, adding, saving and checking every device.
#include "core/model/app_state.h"
#include "core/model/project.h"
#include "core/model/tracker.h"
#include "tests/support/fixtures.h"
#include "tests/support/recording_dialogs.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

// Qt Test fixture whose private slots are the test functions; a slot ending in _data supplies the
// rows of the function with the same name, and init() rebuilds all three members before each
// function and each row.
class ProjectTest : public QObject {
    Q_OBJECT
    RecordingDialogs dialogs;
    // Rebuilt by init() so project devices, diary and grids never carry over from one test to the
    // next.
    std::unique_ptr<AppState> state;
    // Held by pointer so init() can replace it with an empty folder; the old folder goes away when
    // its QTemporaryDir is destroyed.
    std::unique_ptr<QTemporaryDir> dir;

    // A device file: parameters 1..count valid, parameter 5 set to value.
    QString device(const QString& name, int count, const QString& value5 = "5", const QString& folder = {}) {
        // Index 0 is a line before parameter 1 that a save does not write back, so parameter 5 is
        // at index 5 in a fixture file but at index 4 in a saved one.
        QStringList lines = fixtures::parameter_lines(count);
        lines[5] = "5," + value5 + ",1000,0;" + QString(" Parameter 5 [s]");
        // With no folder given, the file goes into the test's temporary folder; the return value
        // is the path written.
        return fixtures::write_file(folder.isEmpty() ? dir->path() : folder, name, lines);
    }
    bool load() {
        // Cleared first so that dialogs.texts() afterwards holds only what this load said.
        dialogs.clear();
        return load_project(*state, dir->path());
    }
    // Column c is kValue (the edited value) or kLoaded (column 1, the value as read); row r is the
    // parameter number.
    const QString cell(int c, int r) { return state->grid1.cell(c, r); }
    void choose(int d) {
        // Both fields are set before the switch, so later checks that a save or a limit check
        // comes back to the chosen device compare against d.
        state->chosen_device = d;
        state->current_device = d;
        switch_device(*state, d);
    }

private slots:
    void init() {
        // The dialogs are reset before the new AppState is built on them; the direct call at the
        // end of the empty-folder test relies on this to start over with nothing loaded.
        dialogs = RecordingDialogs();
        state = std::make_unique<AppState>(dialogs);
        dir = std::make_unique<QTemporaryDir>();
    }

    void every_kdx_file_is_a_device_named_up_to_its_first_dot() {
        // Written out of order to show that devices are numbered by file name, not by creation
        // order.
        device("G2.kdx", 200);
        device("G1.kdx", 200);
        device("G3.v2.kdx", 200);
        // Not a .kdx file, so it is not counted as a device.
        fixtures::write_file(dir->path(), "notes.txt", {"x"});
        QVERIFY(load());
        // G3.v2.kdx becomes G3: the name stops at its first dot. project_devices is indexed from
        // 1.
        QCOMPARE(project_device_count(*state), 3);
        QCOMPARE(state->project_devices[1].name, QString("G1"));
        QCOMPARE(state->project_devices[2].name, QString("G2"));
        QCOMPARE(state->project_devices[3].name, QString("G3"));
        QCOMPARE(state->device_count, 3);
        QVERIFY(state->project_mode);
        QCOMPARE(state->current_device, 1);
        QCOMPARE(state->grid_device, 1);
        // One row more than the 200 parameters of the shown device 1.
        QCOMPARE(state->row_count, 201);
    }

    // The diary starts anew and the project ends; the table keeps the device it showed,
    // which is the one device left, with its own file.
    void folder_without_parameter_files_ends_the_project_and_keeps_the_table() {
        device("A.kdx", 200, "11");
        device("B.kdx", 200, "22");
        QVERIFY(load());
        // B's parameter 5 goes from 22 to 23, so the diary holds a header line and one change
        // line.
        choose(2);
        state->store_parameter_value("23", 5, false);
        track_parameter_changes(*state);
        QCOMPARE(state->diary.size(), 2);
        QTemporaryDir empty;
        fixtures::write_file(empty.path(), "notes.txt", {"x"});
        dialogs.clear();
        // A folder with no .kdx file fails with one message and ends project mode.
        QVERIFY(!load_project(*state, empty.path()));
        QCOMPARE(dialogs.texts(), QStringList{"No data-files found in this folder"});
        QVERIFY(!state->project_mode);
        // Only the header line is left; the earlier change line is gone.
        QCOMPARE(state->diary.size(), 1);
        QVERIFY(state->diary.at(0).startsWith("Parameters changed on date: "));
        // B was shown, so the table keeps B's unsaved 23.
        QCOMPARE(cell(kValue, 5), QString("23"));
        QCOMPARE(project_device_count(*state), 1);
        QCOMPARE(state->project_devices[1].name, QString("B"));
        QCOMPARE(state->grid_device, 1);
        QCOMPARE(state->current_device, 1);
        // B still counts as unsaved because 23 differs from the 22 in its file.
        QCOMPARE(unsaved_devices(*state), QStringList{"B"});
        state->store_parameter_value("24", 5, false);
        track_parameter_changes(*state);
        // The new entry reports "From 22", the value B's file holds, not the 23 tracked before the
        // failed load.
        QCOMPARE(state->diary.mid(1), QStringList{"B: Par. 5 changed. From 22 to 24"});
        // Nothing loaded before: the table and the mode stay as they were.
        init();
        // A marker cell shows whether the failed load touches a table that no project ever filled.
        state->grid1.set_cell(kValue, 3, "kept");
        QVERIFY(!load_project(*state, empty.path()));
        QCOMPARE(cell(kValue, 3), QString("kept"));
        QVERIFY(!state->project_mode);
    }

    // Windows that hold a word of the shown device learn of each switch, once the table
    // shows the new device; a number outside the project switches nothing and says nothing.
    void a_switch_is_announced_once_the_table_shows_the_device() {
        device("A.kdx", 200, "11");
        device("B.kdx", 200, "22");
        QVERIFY(load());
        QStringList seen;
        // The lambda reads the table when the signal fires, so "2:22" proves B's values were
        // already shown at that moment.
        connect(state.get(), &AppState::device_switched, this,
                [&](int n) { seen << QString("%1:%2").arg(n).arg(cell(kValue, 5)); });
        choose(2);
        choose(1);
        // Device 0 and one past kMaxProjectDevices are out of range: neither switches or emits, so
        // seen holds only the two real switches.
        switch_device(*state, 0);
        switch_device(*state, kMaxProjectDevices + 1);
        QCOMPARE(seen, (QStringList{"2:22", "1:11"}));
    }

    void switching_keeps_each_devices_edits_and_column_1() {
        device("A.kdx", 200, "11");
        device("B.kdx", 200, "22");
        QVERIFY(load());
        // Each device shows the values of its own file as loaded, not those of the last one read.
        QCOMPARE(cell(kValue, 5), QString("11"));
        QCOMPARE(cell(kLoaded, 5), QString("11"));
        // A's edit to 12 is stored but not saved.
        state->store_parameter_value("12", 5, false);
        choose(2);
        // Switching shows B's own file values in both columns, not A's.
        QCOMPARE(cell(kValue, 5), QString("22"));
        QCOMPARE(cell(kLoaded, 5), QString("22"));
        choose(1);
        // A's edit survives the round trip through B, and grid2 row 5 holds the same 12.
        QCOMPARE(cell(kValue, 5), QString("12"));
        QCOMPARE(state->grid2.at(5), QString("12"));
        // Column 1 keeps the value from A's file, not the edit.
        QCOMPARE(cell(kLoaded, 5), QString("11"));
    }

    void values_read_into_column_1_stay_with_their_device() {
        device("A.kdx", 200, "11");
        device("B.kdx", 200, "22");
        QVERIFY(load());
        choose(2);
        // As a read from the controller writes the shown device's column 1.
        state->grid1.set_cell(kLoaded, 5, "25");
        choose(1);
        // The 25 read into B does not leak into A.
        QCOMPARE(cell(kLoaded, 5), QString("11"));
        choose(2);
        QCOMPARE(cell(kLoaded, 5), QString("25"));
        // device_tables keeps A's column 1 while B is shown.
        QCOMPARE(state->device_tables[1].loaded(5), QString("11"));
    }

    void a_new_device_starts_from_the_values_it_copies() {
        device("A.kdx", 200, "11");
        QVERIFY(load());
        // An unsaved edit on the shown device, to show that a new device copies current values,
        // not file values.
        state->store_parameter_value("13", 5, false);
        QVERIFY(add_device(*state, "New_1"));
        QCOMPARE(cell(kValue, 5), QString("13"));
        // The copied 13 goes into column 1 as well, so the new device starts out matching its own
        // values.
        QCOMPARE(cell(kLoaded, 5), QString("13"));
        choose(1);
        // A's column 1 still holds its file value 11.
        QCOMPARE(cell(kLoaded, 5), QString("11"));
    }

    void more_than_23_files_load_the_first_23_in_name_order() {
        // Names are padded to two digits (D01 to D25), so name order equals number order and D24
        // and D25 are the files left out.
        for (int i = 1; i <= 25; ++i) device(QString("D%1.kdx").arg(i, 2, 10, QChar('0')), 150);
        QVERIFY(load());
        QCOMPARE(project_device_count(*state), 23);
        QCOMPARE(state->project_devices[23].name, QString("D23"));
        // Slot 24 exists but stays empty after the load.
        QVERIFY(state->project_devices[24].name.isEmpty());
        QCOMPARE(dialogs.texts(Dialogs::Kind::Information),
                 QStringList{"A project holds at most 23 devices. These files were not loaded: D24.kdx, D25.kdx"});
        dialogs.clear();
        // With 23 devices loaded, adding one more is refused with a message.
        QVERIFY(!add_device(*state, "Extra"));
        QCOMPARE(dialogs.texts(), QStringList{"A project holds at most 23 devices."});
    }

    void new_device_names_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // An empty message means the name is accepted and no dialog appears.
        QTest::newRow("New_1") << "New_1" << QString();
        QTest::newRow("duplicate") << "G1"
                                   << "Device name not accepted! Name already assigned";
        // Duplicates are found regardless of case.
        QTest::newRow("duplicate ignoring case") << "g1"
                                                 << "Device name not accepted! Name already assigned";
        // An empty name gets the "already assigned" message, not the "invalid" one.
        QTest::newRow("blank") << ""
                               << "Device name not accepted! Name already assigned";
        // A name with a blank or a dot gets "This name is invalid!".
        QTest::newRow("with a blank") << "New 1"
                                      << "This name is invalid!";
        QTest::newRow("dot") << "N.1"
                             << "This name is invalid!";
    }
    void new_device_names() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        device("G1.kdx", 200, "11");
        device("G2.kdx", 200, "22");
        QVERIFY(load());
        // G2 is shown, so an accepted device should copy G2's value 22.
        choose(2);
        dialogs.clear();
        const bool added = add_device(*state, name);
        QCOMPARE(added, message.isEmpty());
        QCOMPARE(dialogs.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        // Only the "New_1" row goes past this point.
        if (!added) return;
        QCOMPARE(project_device_count(*state), 3);
        // The new device takes the next number, 3, and becomes the shown device.
        QCOMPARE(state->current_device, 3);
        QCOMPARE(state->grid_device, 3);
        QCOMPARE(cell(kValue, 5), QString("22"));  // the shown device's values
        // The new device's file is placed in the project folder and named after it.
        QCOMPARE(state->project_devices[3].path, QDir(dir->path()).filePath("New_1.kdx"));
        save_project(*state);
        // Index 4 of a saved file is parameter 5, since a save writes no line before parameter 1.
        QCOMPARE(fixtures::read_lines(dir->filePath("New_1.kdx")).at(4), QString("5,22,1000,0; Parameter 5 [s]"));
    }

    // A value stored less than a tick before a command that brings other devices into the
    // table is booked once, to the device it was stored on, before a switch makes it the
    // baseline.
    void a_value_stored_just_before_a_switch_is_booked_to_its_device_data() {
        QTest::addColumn<QString>("command");
        // One row per command that brings other devices into the table.
        for (const char* c : {"switch", "save", "save as", "check limits", "add device"})
            QTest::newRow(c) << QString(c);
    }
    void a_value_stored_just_before_a_switch_is_booked_to_its_device() {
        QFETCH(QString, command);
        device("A.kdx", 200, "11");
        device("B.kdx", 200, "22");
        QVERIFY(load());
        choose(2);
        // Stored without track_parameter_changes, so only the command itself can book it.
        state->store_parameter_value("23", 5, false);
        QTemporaryDir target;
        if (command == "switch") choose(1);
        if (command == "save") save_project(*state);
        if (command == "save as") QVERIFY(save_project_as(*state, target.path()));
        if (command == "check limits") check_all_limits(*state);
        if (command == "add device") QVERIFY(add_device(*state, "New_1"));
        // mid(1) skips the diary header; exactly one line means the change was booked once and to
        // B.
        QCOMPARE(state->diary.mid(1), QStringList{"B: Par. 5 changed. From 22 to 23"});
    }

    // A download writes the shown device's rows: no new device is shown while it runs.
    void a_new_device_waits_for_a_running_transfer() {
        device("A.kdx", 200, "11");
        QVERIFY(load());
        dialogs.clear();
        // Marks a transfer as running.
        state->link.transfer_running = true;
        // While the transfer runs, add_device refuses and the shown device stays 1.
        QVERIFY(!add_device(*state, "New_1"));
        QCOMPARE(dialogs.texts(),
                 QStringList{"A transfer with the KEL is running. Choose another device when it has ended."});
        QCOMPARE(project_device_count(*state), 1);
        QCOMPARE(state->grid_device, 1);
        state->link.transfer_running = false;
        // Once the flag is cleared, the same call adds device 2 and shows it.
        QVERIFY(add_device(*state, "New_1"));
        QCOMPARE(state->grid_device, 2);
    }

    void save_writes_every_device_and_returns_to_the_chosen_one() {
        device("A.kdx", 200, "11");
        device("B.kdx", 200, "22");
        QVERIFY(load());
        // A is edited while shown and B after the switch, so the save has to walk both devices.
        state->store_parameter_value("13", 5, false);
        choose(2);
        state->store_parameter_value("23", 5, false);
        save_project(*state);
        // After writing every device, the table is back on the chosen device 2.
        QCOMPARE(state->grid_device, 2);
        QCOMPARE(fixtures::read_lines(dir->filePath("A.kdx")).at(4), QString("5,13,1000,0; Parameter 5 [s]"));
        QCOMPARE(fixtures::read_lines(dir->filePath("B.kdx")).at(4), QString("5,23,1000,0; Parameter 5 [s]"));
    }

    void a_short_device_never_cuts_another_devices_file() {
        device("A_long.kdx", 512);
        device("B_short.kdx", 192);
        QVERIFY(load());
        // row_count follows the shown device: 512 parameters give 513 rows, 192 give 193.
        QCOMPARE(state->row_count, 513);  // device 1 is shown
        choose(2);
        QCOMPARE(state->row_count, 193);
        // The save runs while the 193-row device is shown, yet A's file must keep its row 512 at
        // index 511.
        save_project(*state);
        const QStringList a = fixtures::read_lines(dir->filePath("A_long.kdx"));
        const QStringList b = fixtures::read_lines(dir->filePath("B_short.kdx"));
        QVERIFY(a.size() >= 512);
        QCOMPARE(a.at(511), QString("512,512,1000,0; Parameter 512 [s]"));
        QVERIFY(b.size() >= 192);
        QCOMPARE(b.at(191), QString("192,192,1000,0; Parameter 192 [s]"));
    }

    void save_gives_back_exactly_the_parameters_of_each_file() {
        device("A.kdx", 512);
        device("B.kdx", 192);
        QVERIFY(load());
        save_project(*state);
        // The files' lines without their comment, with hex digits as a save writes them.
        auto written = [](int count) {
            QStringList lines = fixtures::parameter_lines(count).mid(1);
            for (QString& l : lines)
                if (l.contains('$')) l = l.section(';', 0, 0).toUpper() + ";" + l.section(';', 1);
            return lines;
        };
        // No row that no file gave, such as "513,0,,;" or "193,0,,;".
        QCOMPARE(fixtures::read_lines(dir->filePath("A.kdx")), written(512));
        QCOMPARE(fixtures::read_lines(dir->filePath("B.kdx")), written(192));
    }

    // The rows a device's file lacks (a hole, and the rows beyond it) stay that device's:
    // after a switch, the walk of a save, a device made from it and a single load, each
    // device lacks its own rows and no other, and no save invents one of them.
    void each_device_keeps_the_rows_its_file_gave() {
        // A's file lacks parameter 100 and C's lacks parameter 7; B has all 200.
        fixtures::write_file(dir->path(), "A.kdx", fixtures::without(fixtures::parameter_lines(200), {100}));
        device("B.kdx", 200);
        fixtures::write_file(dir->path(), "C.kdx", fixtures::without(fixtures::parameter_lines(200), {7}));
        QVERIFY(load());
        // A file with a hole still loads without any message.
        QVERIFY(dialogs.texts().isEmpty());
        // Device by device: whether it has row 7, row 100 and row 201 (beyond every file).
        auto rows = [&] { return QList<bool>{state->row_given(7), state->row_given(100), state->row_given(201)}; };
        const QList<bool> a{true, false, false}, b{true, true, false}, c{false, true, false};
        QCOMPARE(rows(), a);
        choose(2);
        QCOMPARE(rows(), b);
        choose(3);
        QCOMPARE(rows(), c);
        choose(1);
        QCOMPARE(rows(), a);
        // New_1 is made from A, so it lacks the same rows as A.
        QVERIFY(add_device(*state, "New_1"));
        QCOMPARE(rows(), a);
        choose(2);
        // The save walks all four devices while B is chosen and must come back to B with B's rows.
        save_project(*state);
        QCOMPARE(state->grid_device, 2);
        QCOMPARE(rows(), b);
        for (int d : {1, 3, 4, 2}) {
            choose(d);
            // The list starts with an empty entry so that index d matches device d; device 4,
            // New_1, expects A's rows.
            QCOMPARE(rows(), (QList<QList<bool>>{{}, a, b, c, a}[d]));
        }
        for (const char* file : {"A.kdx", "New_1.kdx"}) {
            const QStringList saved = fixtures::read_lines(dir->filePath(file));
            // 199 lines: 200 parameters minus the hole at 100, with no line before parameter 1.
            QCOMPARE(saved.size(), 199);
            QVERIFY(saved.filter(QRegularExpression("^100,")).isEmpty());
        }
        QCOMPARE(fixtures::read_lines(dir->filePath("C.kdx")).size(), 199);
        // B keeps all 200 parameter lines.
        QCOMPARE(fixtures::read_lines(dir->filePath("B.kdx")).size(), 200);
        // A single load: only the file loaded counts.
        QVERIFY(!load_single_file(*state, dir->filePath("B.kdx")).refused());
        // After a single load, the rows given are those of that file only.
        QCOMPARE(rows(), b);
        QVERIFY(!load_single_file(*state, dir->filePath("A.kdx")).refused());
        QCOMPARE(rows(), a);
        // Reloading the folder shows A, device 1 by name order, with its own rows.
        QVERIFY(load());
        QCOMPARE(rows(), a);
    }

    // A memo and a binary file named ".kdx" beside a device: named at the load, never saved
    // over, named again at the save. The other device loads and saves as ever.
    void files_without_a_parameter_line_are_named_and_never_saved_over() {
        device("A.kdx", 200, "11");
        QByteArray binary;
        // 2048 bytes that do not form lines of text.
        for (int i = 0; i < 2048; ++i) binary.append(char((i * 31 + 7) & 0xFF));
        const QByteArray memo = "Plant notes: DG2 breaker to be checked next docking. Call the yard.\r\n";
        // Both files are written raw, so neither holds a parameter line.
        for (const auto& [name, bytes] : {std::pair{"notes.kdx", memo}, std::pair{"junk.kdx", binary}}) {
            QFile f(dir->filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        QVERIFY(load());
        // One message names both unreadable devices, sorted by name.
        QCOMPARE(dialogs.texts(), QStringList{"These devices could not be read and will not be saved: junk, notes"});
        QCOMPARE(state->project_devices[1].name, QString("A"));
        // The readable device A is still a valid source.
        QVERIFY(state->source_valid);
        state->store_parameter_value("12", 5, false);
        dialogs.clear();
        // The save succeeds for A and also names the two files it left alone.
        QVERIFY(save_project(*state));
        QCOMPARE(
            dialogs.texts(),
            QStringList{"These devices could not be read when the project was loaded; their files were not written: "
                        "junk, notes"});
        QCOMPARE(fixtures::read_lines(dir->filePath("A.kdx")).at(4), QString("5,12,1000,0; Parameter 5 [s]"));
        for (const auto& [name, bytes] : {std::pair{"notes.kdx", memo}, std::pair{"junk.kdx", binary}}) {
            QFile f(dir->filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Both files still hold exactly the bytes written above.
            QCOMPARE(f.readAll(), bytes);
        }
        QTemporaryDir target;
        dialogs.clear();
        QVERIFY(save_project_as(*state, target.path()));
        // Save as writes only A; no file is made for the unreadable devices.
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{"A.kdx"});
    }

    void a_device_that_failed_to_load_is_not_written_over() {
        device("A.kdx", 200);
        // "abc" is not a number in the value field, so this file fails to load.
        const QString bad = fixtures::write_file(dir->path(), "B.kdx", {"1,abc,9,0;x", "2,2,9,0;keep me"});
        QVERIFY(load());
        // The failure is reported, and A still loads.
        QCOMPARE(dialogs.texts().first(), QString("The parameter source file is bad"));
        QVERIFY(state->project_devices[2].load_failed);
        dialogs.clear();
        save_project(*state);
        // The save leaves the bad file's lines as they were.
        QCOMPARE(fixtures::read_lines(bad), (QStringList{"1,abc,9,0;x", "2,2,9,0;keep me"}));
        QCOMPARE(dialogs.texts().size(), 1);
        // The one message names B as the device left unwritten.
        QVERIFY(dialogs.texts().at(0).contains("B"));
    }

    void save_as_writes_one_file_per_device_named_after_it() {
        device("G1.kdx", 200, "11");
        // This file gives the device name G2, so save as writes G2.kdx.
        device("G2.v2.kdx", 200, "22");
        QVERIFY(load());
        QTemporaryDir target;
        QVERIFY(save_project_as(*state, target.path()));
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), (QStringList{"G1.kdx", "G2.kdx"}));
        // The device's path now points into the new folder.
        QCOMPARE(state->project_devices[2].path, QDir(target.path()).filePath("G2.kdx"));
        // The folder is kept in save_as_folder.
        QCOMPARE(state->save_as_folder, target.path());
        QCOMPARE(fixtures::read_lines(QDir(target.path()).filePath("G2.kdx")).at(4),
                 QString("5,22,1000,0; Parameter 5 [s]"));
    }

    // A save that cannot write says so in one box: each file after "Error while writing",
    // then what the file system said, and the device no save writes. The files there stay
    // whole.
    void a_failed_save_says_so_once_data() {
        QTest::addColumn<QString>("folder");
        // Each row makes the project folder unwritable in a different way.
        QTest::newRow("a read-only folder") << "read-only";
        QTest::newRow("a file where the folder was") << "file";
    }
    void a_failed_save_says_so_once() {
        QFETCH(QString, folder);
        // A subfolder, so the project folder can be made read-only or replaced by a file without
        // touching dir.
        const QString project = dir->filePath("plant");
        QDir().mkpath(project);
        for (const char* name : {"A.kdx", "B.kdx", "C.kdx"}) device(name, 200, "11", project);
        // One line with no parameters, so this device is unreadable and should be named in the
        // save's message.
        fixtures::write_file(project, "notes.kdx", {"Call the yard."});
        QVERIFY(load_project(*state, project));
        state->store_parameter_value("12", 5, false);
        // kept is where the original files can still be read afterwards; reason is the system's
        // text for the error.
        QString kept = project, reason;
        if (folder == "read-only") {
            // Read and execute only, so no file can be created in the folder.
            QVERIFY(QFile::setPermissions(project, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            // If a probe file can still be written, for example when running as root, permissions
            // are restored and the row is skipped.
            if (QFile probe(project + "/probe"); probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QFile::setPermissions(project,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
                QSKIP(
                    "A read-only folder refuses nothing here (the tests run as root); the row with a file where the "
                    "folder was shows the same");
            }
            reason = qt_error_string(EACCES);
        } else {
            // The folder moves to "moved" and a plain file takes its path, so every write under it
            // fails with ENOTDIR.
            kept = dir->filePath("moved");
            QVERIFY(QDir().rename(project, kept));
            fixtures::write_file(dir->path(), "plant", {"a file"});
            reason = qt_error_string(ENOTDIR);
        }
        dialogs.clear();
        QVERIFY(!save_project(*state));
        // Each failing file gets its own "Error while writing" line with the path right after the
        // text and no space, then the reason once, a blank line and the note about the unreadable
        // device.
        QCOMPARE(dialogs.texts(),
                 QStringList{"Error while writing" + project + "/A.kdx\n" + "Error while writing" + project +
                             "/B.kdx\n" + "Error while writing" + project + "/C.kdx\n" + reason + "\n\n" +
                             "These devices could not be read when the project was loaded; their "
                             "files were not written: notes"});
        // Restores write permission so the files can be read below and the temporary folder can be
        // removed.
        QFile::setPermissions(project, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        for (const char* name : {"A.kdx", "B.kdx", "C.kdx"})
            QCOMPARE(fixtures::read_lines(kept + "/" + name).at(5), QString("5,11,1000,0; Parameter 5 [s]"));
        QCOMPARE(fixtures::read_lines(kept + "/notes.kdx"), QStringList{"Call the yard."});
        // Only A was edited, to 12, and it was not written, so only A is unsaved.
        QCOMPARE(unsaved_devices(*state), QStringList{"A"});
    }

    // A "Save as" moves a device to the new folder only with its file: one that could not
    // be written stays where it was, and the next save writes it there.
    void save_as_moves_only_the_devices_it_wrote() {
        device("A.kdx", 200, "11");
        device("B.kdx", 200, "22");
        device("C.kdx", 200, "33");
        QVERIFY(load());
        for (int d : {1, 2, 3}) {
            choose(d);
            // Device d gets 100 times d: 100, 200, 300.
            state->store_parameter_value(QString::number(d * 100), 5, false);
        }
        // Into a folder whose parent is a file: nothing is written, nothing moves.
        const QString file = fixtures::write_file(dir->path(), "a file", {"x"});
        dialogs.clear();
        // A path below a plain file cannot be created, so no file is written.
        QVERIFY(!save_project_as(*state, file + "/copy"));
        QCOMPARE(dialogs.texts().size(), 1);
        // The one message ends with C's path and the ENOTDIR text.
        QVERIFY2(dialogs.texts().at(0).endsWith("C.kdx\n" + qt_error_string(ENOTDIR)),
                 qPrintable(dialogs.texts().at(0)));
        for (int d : {1, 2, 3})
            QCOMPARE(state->project_devices[d].path, dir->filePath(QString(QChar('A' + d - 1)) + ".kdx"));
        QCOMPARE(unsaved_devices(*state), (QStringList{"A", "B", "C"}));
        // A folder where B's file cannot be: A and C move, B stays.
        QTemporaryDir target;
        // A folder named B.kdx takes the place of B's file, so only B fails.
        QVERIFY(QDir(target.path()).mkdir("B.kdx"));
        dialogs.clear();
        QVERIFY(!save_project_as(*state, target.path()));
        QCOMPARE(dialogs.texts().size(), 1);
        QVERIFY(dialogs.texts().at(0).startsWith("Error while writing" + target.filePath("B.kdx") + "\n"));
        // One newline only, so B is the only file reported.
        QCOMPARE(dialogs.texts().at(0).count('\n'), 1);
        QCOMPARE(state->project_devices[1].path, target.filePath("A.kdx"));
        QCOMPARE(state->project_devices[2].path, dir->filePath("B.kdx"));
        QCOMPARE(state->project_devices[3].path, target.filePath("C.kdx"));
        // A and C were written; only B still differs from its file.
        QCOMPARE(unsaved_devices(*state), QStringList{"B"});
        dialogs.clear();
        // The plain save writes each device to its own path: A and C into target, B into dir.
        QVERIFY(save_project(*state));
        QVERIFY(dialogs.texts().isEmpty());
        QCOMPARE(fixtures::read_lines(target.filePath("A.kdx")).at(4), QString("5,100,1000,0; Parameter 5 [s]"));
        QCOMPARE(fixtures::read_lines(dir->filePath("B.kdx")).at(4), QString("5,200,1000,0; Parameter 5 [s]"));
        QCOMPARE(fixtures::read_lines(target.filePath("C.kdx")).at(4), QString("5,300,1000,0; Parameter 5 [s]"));
        // The old A.kdx in dir keeps its line before parameter 1 and its value 11, since A now
        // lives in target.
        QCOMPARE(fixtures::read_lines(dir->filePath("A.kdx")).at(5), QString("5,11,1000,0; Parameter 5 [s]"));
        QVERIFY(unsaved_devices(*state).isEmpty());
    }

    // Which devices hold changes their files do not: values that differ from what the file
    // held when it was last loaded or written.
    void unsaved_devices_are_those_whose_files_differ_data() {
        // Space-separated steps: "d:v" chooses device d and stores v into parameter 5, a bare "d"
        // only chooses d, and "save", "saveas" and "new" run those commands.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("unsaved");
        QTest::newRow("nothing changed") << "" << QStringList{};
        QTest::newRow("a value on the shown device") << "1:12" << QStringList{"A"};
        // B is edited and then left, so a device that is not shown is still found unsaved.
        QTest::newRow("a value on a device not shown") << "2:23 1" << QStringList{"B"};
        // Typing 11 back to its file value leaves A unchanged.
        QTest::newRow("typed and typed back") << "1:12 1:11" << QStringList{};
        QTest::newRow("two devices") << "1:12 3:34" << QStringList{"A", "C"};
        QTest::newRow("saved after the changes") << "1:12 3:34 save" << QStringList{};
        QTest::newRow("changed after a save") << "1:12 save 2:21" << QStringList{"B"};
        QTest::newRow("saved as") << "2:21 saveas" << QStringList{};
        // A new device has no file yet, so it counts as unsaved until a save.
        QTest::newRow("a device added") << "new" << QStringList{"New_1"};
        QTest::newRow("a device added and saved") << "new save" << QStringList{};
    }
    void unsaved_devices_are_those_whose_files_differ() {
        QFETCH(QString, steps);
        QFETCH(QStringList, unsaved);
        device("A.kdx", 200, "11");
        device("B.kdx", 200, "22");
        device("C.kdx", 200, "33");
        QVERIFY(load());
        QTemporaryDir target;
        for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
            if (step == "save")
                QVERIFY(save_project(*state));
            else if (step == "saveas")
                QVERIFY(save_project_as(*state, target.path()));
            else if (step == "new")
                QVERIFY(add_device(*state, "New_1"));
            else {
                // section(':', 0, 0) gives the device number; a step without ':' still chooses
                // that device.
                choose(step.section(':', 0, 0).toInt());
                if (step.contains(':')) state->store_parameter_value(step.section(':', 1), 5, false);
            }
        }
        QCOMPARE(unsaved_devices(*state), unsaved);
    }

    void save_as_refuses_two_devices_of_one_file_name() {
        device("G3.kdx", 200);
        // Both files give the name G3.
        device("G3.v2.kdx", 200);
        QVERIFY(load());
        QTemporaryDir target;
        dialogs.clear();
        // Save as is refused before anything is written, because both devices would write G3.kdx.
        QVERIFY(!save_project_as(*state, target.path()));
        QVERIFY(dialogs.texts().at(0).contains("G3 and G3"));
        QVERIFY(QDir(target.path()).entryList(QDir::Files).isEmpty());
    }

    void check_limits_warns_per_device_and_switches_back() {
        // A's 5000 and C's 6000 are expected to fall outside the limits; B has the default value.
        device("A.kdx", 200, "5000");
        device("B.kdx", 200);
        device("C.kdx", 200, "6000");
        QVERIFY(load());
        choose(2);
        // Written into the grid directly, so B holds text that is not a number.
        state->grid1.set_cell(kValue, 5, "1-2");  // stored by the decimal path, not a number
        dialogs.clear();
        check_all_limits(*state);
        const QStringList warnings = dialogs.texts(Dialogs::Kind::Warning);
        // One warning per device in device order, A then B then C; each text is device and
        // parameter joined by '\r'.
        QCOMPARE(warnings.size(), 3);
        QCOMPARE(warnings.at(0), QString("Device: A\rParameter 5  Parameter 5 [s] outside from the limits."));
        QVERIFY(warnings.at(1).startsWith("Device: B\rParameter 5  Parameter 5 [s]: '1-2' is not a valid"));
        // The done message still comes once, and no "all inside" box follows the warnings.
        QCOMPARE(dialogs.texts(Dialogs::Kind::Plain), QStringList{"Limit check is done"});
        QVERIFY(dialogs.texts(Dialogs::Kind::Information).isEmpty());
        QCOMPARE(state->grid_device, 2);
        // The check ends on the chosen device 2 and leaves its text "1-2" unchanged.
        QCOMPARE(cell(kValue, 5), QString("1-2"));
    }

    void check_limits_all_inside() {
        device("A.kdx", 200);
        QVERIFY(load());
        dialogs.clear();
        check_all_limits(*state);
        // With no warnings, the done message comes first and then the "all inside" box.
        QCOMPARE(dialogs.texts(),
                 (QStringList{"Limit check is done", "All the parameters are inside the limits given."}));
    }
};

// Builds main() on a QCoreApplication, with no GUI, to run every private slot; the moc include
// below is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(ProjectTest)
#include "tst_project.moc"
