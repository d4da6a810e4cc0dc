// The parameter source file: reading, the validity test and the writers.
#include "core/model/app_state.h"
#include "core/model/codec.h"
#include "core/model/integer_text.h"
#include "core/model/parameter_file.h"
#include "core/model/project.h"
#include "tests/support/fixtures.h"
#include "tests/support/recording_dialogs.h"

#include <QBuffer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

namespace {
// Both texts are compared whole against the recorded boxes, so they must match the loader's
// messages character for character.
const QString kBad = "The parameter source file is bad";
const QString kNotValid = "The parameter source is not valid, therefore only List mode is avaible.";
}  // namespace

// RecordingDialogs collects every box the loader and writers bring up, and the tests compare those
// texts and queue the answers to questions.
class ParameterFileTest : public QObject {
    Q_OBJECT
    RecordingDialogs dialogs;
    // Both are recreated in init; the temporary folder removes its files when destroyed.
    std::unique_ptr<AppState> state;
    std::unique_ptr<QTemporaryDir> dir;

    // Goes through the state's parameter_file_path and load_parameter_file, while load_and_apply
    // hands the path to load_single_file; each test picks the entry point it exercises.
    LoadResult load(const QString& path) {
        state->parameter_file_path = path;
        return load_parameter_file(*state, 1);
    }
    // The single-file load as the main window runs it.
    LoadResult load_and_apply(const QString& path) { return load_single_file(*state, path); }
    // Writes the lines to name inside the test folder and returns the full path.
    QString write(const QString& name, const QStringList& lines) {
        return fixtures::write_file(dir->path(), name, lines);
    }
    // Column comes first, then row.
    const QString& cell(int column, int row) { return state->grid1.cell(column, row); }
    // The file at path, loaded on its own, gives every parameter of the table as it was
    // saved: none dropped, none added, none changed.
    void reads_back_as_saved(const QString& path) {
        // A second state with its own dialogs, so reading back neither touches the table under
        // test nor adds to the boxes it recorded.
        RecordingDialogs quiet;
        AppState back(quiet);
        QCOMPARE(load_single_file(back, path).status, LoadStatus::Loaded);
        for (int r = 1; r <= kLastRow; ++r) {
            // A row with an empty maximum in both tables holds no parameter and is passed over;
            // any other row must agree from kValue through kDescription, so a parameter lost,
            // added or altered by the save fails here.
            if (cell(kMaximum, r).isEmpty() && back.grid1.cell(kMaximum, r).isEmpty()) continue;
            for (int c = kValue; c <= kDescription; ++c)
                QVERIFY2(back.grid1.cell(c, r) == cell(c, r), qPrintable(QString("row %1 column %2").arg(r).arg(c)));
        }
    }

private slots:
    // QtTest calls init before every test function and every data row, so each starts with no
    // recorded boxes, an empty table and a fresh temporary folder.
    void init() {
        dialogs = RecordingDialogs();
        state = std::make_unique<AppState>(dialogs);
        dir = std::make_unique<QTemporaryDir>();
    }

    void full_file_gives_its_line_count() {
        // 512 parameters are reported as 513 lines; row 510 holds a hex value shown with four
        // digits (510 = 0x01FE), row 512 a decimal one.
        const LoadResult r = load_and_apply(write("full.kdx", fixtures::parameter_lines(512)));
        QCOMPARE(r.status, LoadStatus::Loaded);
        QCOMPARE(r.lines, 513);
        QCOMPARE(cell(kValue, 510), QString("$01FE"));
        QCOMPARE(cell(kValue, 512), QString("512"));
        QVERIFY(state->file_loaded);
        QVERIFY(dialogs.shown.isEmpty());
    }

    // Each row gives one line, the row it lands on and the expected columns 1 to 5. The number
    // rounds half to even, so 7.5 lands on 8 and 6.5 on 6; hex fields get four digits, and a
    // negative value in a hex line wraps to 16 bits, −1 giving $FFFF. The description is
    // everything after the first ';', leading blank included.
    void line_kinds_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("cells");  // columns 1..5
        QTest::newRow("blanks around every field")
            << " 7 , 12 , 100 , 0 ; Text" << 7 << QStringList{"12", "12", "100", "0", " Text"};
        QTest::newRow("hex line") << "7,$12,$FFFF,$0000; Bits" << 7
                                  << QStringList{"$0012", "$0012", "$FFFF", "$0000", " Bits"};
        QTest::newRow("negative value in a hex line")
            << "7,-1,$FFFF,$0000" << 7 << QStringList{"$FFFF", "$FFFF", "$FFFF", "$0000", ""};
        QTest::newRow("7.5 rounds to 8") << "7.5,1,9,0;x" << 8 << QStringList{"1", "1", "9", "0", "x"};
        QTest::newRow("6.5 rounds to 6") << "6.5,1,9,0;x" << 6 << QStringList{"1", "1", "9", "0", "x"};
        QTest::newRow("exponent") << "1e1,3,9,0;x" << 10 << QStringList{"3", "3", "9", "0", "x"};
        QTest::newRow("description keeps , and ;")
            << "9,1,9,0; a, b; c [%]" << 9 << QStringList{"1", "1", "9", "0", " a, b; c [%]"};
        QTest::newRow("decimal without description") << "9,-5,9,-9" << 9 << QStringList{"-5", "-5", "9", "-9", ""};
        QTest::newRow("hex limits written with four digits")
            << "9,$1,$FF,$0;w" << 9 << QStringList{"$0001", "$0001", "$00FF", "$0000", "w"};
        QTest::newRow("parameter 600 is the last row") << "600,1,9,0;x" << 600 << QStringList{"1", "1", "9", "0", "x"};
    }
    void line_kinds() {
        QFETCH(QString, line);
        QFETCH(int, row);
        QFETCH(QStringList, cells);
        load_and_apply(write("kinds.kdx", {"; c", line}));
        for (int c = 1; c <= 5; ++c) QCOMPARE(cell(c, row), cells[c - 1]);
        // The value of column 2 also reaches slot 2 of device table 1.
        QCOMPARE(state->device_tables[1].slot(row, 2), cells[1]);
    }

    // Lines the reader skips without refusing the file: a number outside 1 to 600 or not finite,
    // and a missing or empty value, maximum or minimum.
    void skipped_lines_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("number 0") << "0,1,9,0;x";
        QTest::newRow("number -3") << "-3,1,9,0;x";
        QTest::newRow("number 601") << "601,1,9,0;x";
        QTest::newRow("number not a number") << "x,1,9,0;x";
        QTest::newRow("no comma") << "7";
        QTest::newRow("empty value") << "7, ,9,0;x";
        QTest::newRow("no maximum") << "7,1";
        QTest::newRow("empty maximum") << "7,1,,0;x";
        QTest::newRow("empty minimum") << "7,1,9,;x";
        QTest::newRow("empty minimum without description") << "7,1,9,";
        QTest::newRow("infinite number") << "inf,1,9,0;x";
    }
    void skipped_lines() {
        QFETCH(QString, line);
        // The skipped line sits between two good ones, so reading must go on past it and only rows
        // 5 and 8 get a parameter.
        const LoadResult r = load(write("skip.kdx", {"5,1,9,0;x", line, "8,1,9,0;y"}));
        QCOMPARE(r.status, LoadStatus::Loaded);
        for (int row = 0; row <= kLastRow; ++row)
            if (row != 5 && row != 8) QVERIFY2(cell(kMaximum, row).isEmpty(), qPrintable(QString::number(row)));
        QCOMPARE(cell(kDescription, 8), QString("y"));
        // A skipped line never brings up the bad-file box.
        QVERIFY(!dialogs.texts().contains(kBad));
    }

    // Unlike a skipped line, a field that is present but cannot be converted refuses the whole
    // file.
    void unconvertible_value_refuses_the_whole_file_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("value abc") << "7,abc,9,0;x";
        QTest::newRow("maximum abc") << "7,1,abc,0;x";
        QTest::newRow("minimum abc without description") << "7,1,9,abc";
        QTest::newRow("hex digits wrong") << "7,$12G4,$FFFF,$0000;x";
    }
    void unconvertible_value_refuses_the_whole_file() {
        QFETCH(QString, line);
        // A good 300-parameter table is loaded first so the refusal can be checked against it.
        load_and_apply(write("good.kdx", fixtures::parameter_lines(300)));
        const QString before = cell(kValue, 250);
        dialogs.clear();
        // The first line of the refused file would change row 1 if any of the file were taken.
        const LoadResult r = load(write("bad.kdx", {"1,5,9,0;new", line, "9,1,9,0;z"}));
        QCOMPARE(r.status, LoadStatus::Bad);
        QCOMPARE(r.lines, 200);
        QCOMPARE(dialogs.texts(), QStringList{kBad});
        // Nothing of the refused file reached the table: the loaded one stays whole.
        QCOMPARE(cell(kDescription, 1), QString(" ANSI 50: Instantaneous Overcurrent (Step 1)[%]"));
        QCOMPARE(cell(kValue, 250), before);
        QVERIFY(state->file_loaded);
    }

    // A file without the .kdx extension is refused with its own box, a missing one silently; the
    // status is kept as int so it fits a test column.
    void refused_paths_change_nothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("not a parameter file") << "notes.txt" << 200 << int(LoadStatus::NotParameterFile)
                                              << QStringList{"This file is not a parameter-file"};
        QTest::newRow("missing") << "missing.kdx" << 0 << int(LoadStatus::Missing) << QStringList{};
    }
    void refused_paths_change_nothing() {
        QFETCH(QString, name);
        QFETCH(int, lines);
        QFETCH(int, status);
        QFETCH(QStringList, messages);
        load_and_apply(write("good.kdx", fixtures::parameter_lines(200)));
        dialogs.clear();
        // Only the .txt row creates its file; missing.kdx is never written.
        if (name.endsWith(".txt")) write(name, {"1,1,9,0;x"});
        const LoadResult r = load(dir->filePath(name));
        QCOMPARE(r.lines, lines);
        QCOMPARE(int(r.status), status);
        QCOMPARE(dialogs.texts(), messages);
        // Row 199 of the good file loaded first is unchanged after either refusal.
        QCOMPARE(cell(kValue, 199), QString("199"));
    }

    void directory_that_cannot_be_read() {
        // A folder with a .kdx name cannot be read as a file: CannotOpen and exactly one error
        // box.
        QDir(dir->path()).mkdir("folder.kdx");
        const LoadResult r = load(dir->filePath("folder.kdx"));
        QCOMPARE(r.status, LoadStatus::CannotOpen);
        QCOMPARE(dialogs.texts(Dialogs::Kind::Error).size(), 1);
    }

    void extension_and_name_ignore_case_and_keep_the_path() {
        QDir(dir->path()).mkdir("Plant");
        // The mixed-case Gen.KdX still counts as a parameter file, and the stored path keeps the
        // folder and the case as given.
        const QString path = fixtures::write_file(dir->filePath("Plant"), "Gen.KdX", fixtures::parameter_lines(3));
        const LoadResult r = load(path);
        QCOMPARE(r.status, LoadStatus::Loaded);
        QCOMPARE(state->parameter_file_path, path);
        QCOMPARE(cell(kLoaded, 3), QString("3"));
    }

    void device_name_beside_eepreg_data() {
        QTest::addColumn<QString>("kdx");
        QTest::addColumn<QString>("txt");
        QTest::newRow("as written") << "EEPREG.KDX"
                                    << "DEVICE_NAME.TXT";
        QTest::newRow("lower case on a case-sensitive disk") << "eepreg.kdx"
                                                             << "device_name.txt";
    }
    void device_name_beside_eepreg() {
        QFETCH(QString, kdx);
        QFETCH(QString, txt);
        // The name taken is GEN 4, not the first line of the file; the lower-case row checks the
        // names are also found in lower case.
        write(txt, {"first", "GEN 4"});
        load(write(kdx, fixtures::parameter_lines(3)));
        QCOMPARE(state->stored_device_name, QString("GEN 4"));
    }

    void device_name_only_beside_eepreg() {
        // Beside any other .kdx the name file is not read and the default KELxxx stays.
        write("DEVICE_NAME.TXT", {"GEN 4"});
        load(write("other.kdx", fixtures::parameter_lines(3)));
        QCOMPARE(state->stored_device_name, QString("KELxxx"));
    }

    void connected_keeps_read_values_of_decimal_lines_with_description() {
        // With a device connected, kLoaded holds values read from it; loading keeps them only on a
        // decimal line with a description and overwrites rows 2 to 4 with the file's value.
        state->link.device_connected = true;
        for (int r = 1; r <= 4; ++r) state->grid1.set_cell(kLoaded, r, "read");
        load(write("online.kdx", {"1,5,9,0;dec", "2,5,9,0", "3,$5,$FFFF,$0;hex", "4,$5,$FFFF,$0"}));
        QCOMPARE(cell(kLoaded, 1), QString("read"));
        QCOMPARE(cell(kLoaded, 2), QString("5"));
        QCOMPARE(cell(kLoaded, 3), QString("$0005"));
        QCOMPARE(cell(kLoaded, 4), QString("$0005"));
    }

    void validity_data() {
        QTest::addColumn<bool>("valid");
        QTest::newRow("valid") << true;
        QTest::newRow("not valid") << false;
    }
    void validity() {
        QFETCH(bool, valid);
        // The result is stored in source_valid and sent once by source_checked; only a source that
        // is not valid brings the List mode warning.
        QSignalSpy spy(state.get(), &AppState::source_checked);
        load(write("v.kdx", fixtures::parameter_lines(200, valid)));
        QCOMPARE(state->source_valid, valid);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), valid);
        QCOMPARE(dialogs.texts(Dialogs::Kind::Warning), valid ? QStringList{} : QStringList{kNotValid});
    }

    void validity_needs_the_leading_blank() {
        QStringList lines = fixtures::parameter_lines(200);
        // This description starts right after ';' without a blank; that alone makes the source not
        // valid.
        lines[83] = "83,83,1000,0;Startfailure [s]";
        load(write("v.kdx", lines));
        QVERIFY(!state->source_valid);
    }

    void larger_file_after_a_short_one_keeps_every_parameter() {
        // A 199-parameter file leaves a 200-row table; the later 512-parameter file must grow it
        // rather than be cut at 200. Row 200 reads $00C8, 200 in hex.
        load_and_apply(write("short.kdx", fixtures::parameter_lines(199)));
        QCOMPARE(state->grid1.rows(), 200);
        const LoadResult r = load_and_apply(write("long.kdx", fixtures::parameter_lines(512)));
        QCOMPARE(r.lines, 513);
        QCOMPARE(cell(kValue, 200), QString("$00C8"));
        QCOMPARE(cell(kValue, 512), QString("512"));
    }

    void rows_of_the_previous_file_are_cleared() {
        // Loading 150 parameters after 300 must empty row 250 in the grid and in device table 1,
        // so nothing of the longer file survives.
        load_and_apply(write("long.kdx", fixtures::parameter_lines(300)));
        load_and_apply(write("short.kdx", fixtures::parameter_lines(150)));
        for (int c = kLoaded; c <= kDescription; ++c) {
            if (c == kValue || c == kLoaded) continue;  // copy_device_to_grid writes "0" up to row_count
            QVERIFY(cell(c, 250).isEmpty());
        }
        QVERIFY(state->device_tables[1].slot(250, 5).isEmpty());
        QVERIFY(state->device_tables[1].slot(250, 2).isEmpty());
    }

    void hex_line_without_description_keeps_its_value() {
        // A hex line with no description keeps its value in grid1 and in grid2.
        load_and_apply(write("h.kdx", {"; c", "5,$1234,$FFFF,$0000"}));
        QCOMPARE(cell(kValue, 5), QString("$1234"));
        QCOMPARE(state->grid2.at(5), QString("$1234"));
    }

    void file_without_comments_survives_repeated_saves() {
        // Built without comment lines; three load-and-save rounds, each to a new file, must keep
        // all 513 lines and the last values.
        QString path = write("plain.kdx", fixtures::parameter_lines(512, true, false));
        for (int cycle = 0; cycle < 3; ++cycle) {
            const LoadResult r = load_and_apply(path);
            QCOMPARE(r.lines, 513);
            path = dir->filePath(QString("cycle%1.kdx").arg(cycle));
            QVERIFY(save_parameter_file(*state, path));
        }
        load_and_apply(path);
        QCOMPARE(cell(kValue, 512), QString("512"));
        QCOMPARE(cell(kDescription, 511), QString(" Parameter 511 [s]"));
    }

    void save_writes_every_row_but_the_last_of_the_grid() {
        // Lines end in CR LF; the edited value 7 of row 1 is written, $A widens to $000A, and a
        // line read without description is written with a bare ';'.
        load_and_apply(write("s.kdx", {"; c", "1,5,9,0; a", "2,$A,$FFFF,$0000; b", "3,-1,9,-9"}));
        state->store_parameter_value("7", 1, false);
        const QString out = dir->filePath("Out.KDX");
        QVERIFY(save_parameter_file(*state, out));
        bool crlf = false;
        const QStringList lines = fixtures::read_lines(out, &crlf);
        QVERIFY(crlf);
        QCOMPARE(lines, (QStringList{"1,7,9,0; a", "2,$000A,$FFFF,$0000; b", "3,-1,9,-9;"}));
        QCOMPARE(state->save_file_path, out);  // the case of the path is kept
    }

    void save_writes_only_rows_that_hold_a_parameter() {
        // Comment lines count as lines, so the table has rows beyond the last parameter.
        const QString in = write("c.kdx", {"; made by hand", ";", "", "1,5,9,0; a", "; gap", "3,$A,$FFFF,$0000; c"});
        // Six lines, of which two carry parameters; the save writes only those two, and the upload
        // file matches it.
        QCOMPARE(load_and_apply(in).lines, 6);
        const QString out = dir->filePath("out.kdx");
        QVERIFY(save_parameter_file(*state, out));
        QCOMPARE(fixtures::read_lines(out), (QStringList{"1,5,9,0; a", "3,$000A,$FFFF,$0000; c"}));
        state->save_file_path = dir->filePath("eepreg.kdx");
        QCOMPARE(write_upload_file(*state), UploadFileResult::Written);
        QCOMPARE(fixtures::read_lines(state->save_file_path), fixtures::read_lines(out));
    }

    void save_into_memory_gives_the_files_bytes() {
        // Saving into a QBuffer gives byte for byte what the file save wrote; afterwards a value
        // that cannot be read back refuses the save with one box and an empty buffer.
        load_and_apply(write("m.kdx", fixtures::parameter_lines(200)));
        state->store_parameter_value("7", 12, false);
        const QString path = dir->filePath("m2.kdx");
        QVERIFY(save_parameter_file(*state, path));
        QBuffer memory;
        QVERIFY(save_parameter_file(*state, memory, "memory"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(memory.data(), f.readAll());
        // A refused table writes nothing there either.
        state->grid1.set_cell(kValue, 12, "1-2");
        QBuffer refused;
        dialogs.clear();
        QVERIFY(!save_parameter_file(*state, refused, "memory"));
        QVERIFY(refused.data().isEmpty());
        QCOMPARE(dialogs.texts().size(), 1);
    }

    void byte_order_mark_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("description");  // of parameter 2
        QTest::addColumn<QByteArray>("saved");     // its line as a save writes it
        // The three bytes are the UTF-8 byte order mark; each row puts it before the same first
        // line and varies parameter 2.
        const QByteArray bom = "\xEF\xBB\xBF";
        const QByteArray first = "1,1,1000,0; ANSI 50: Instantaneous Overcurrent (Step 1)[%]\r\n";
        QTest::newRow("plain text") << bom + first + "2,2,9,0; Angle\r\n"
                                    << " Angle" << QByteArray("2,2,9,0; Angle");
        QTest::newRow("UTF-8 text") << bom + first + "2,2,9,0; Winkel [\xC2\xB0]\r\n"
                                    << QString::fromUtf8(" Winkel [°]") << QByteArray("2,2,9,0; Winkel [\xB0]");
        // A lone 0xB0 byte is not valid UTF-8, yet after the mark it is still read as the
        // Windows-1252 degree sign and saved as that one byte.
        QTest::newRow("Windows-1252 text after the mark")
            << bom + first + "2,2,9,0; Winkel [\xB0]\r\n"
            << QString::fromUtf8(" Winkel [°]") << QByteArray("2,2,9,0; Winkel [\xB0]");
        // A character Windows-1252 cannot hold is kept byte for byte rather than lost.
        QTest::newRow("UTF-8 beyond Windows-1252")
            << bom + first + "2,2,9,0; \xCE\xA9\r\n"
            << " " + codec::from_1252("\xCE\xA9") << QByteArray("2,2,9,0; \xCE\xA9");
    }
    void byte_order_mark() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, description);
        QFETCH(QByteArray, saved);
        QFile f(dir->filePath("bom.kdx"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QCOMPARE(load_and_apply(f.fileName()).status, LoadStatus::Loaded);
        QCOMPARE(cell(kValue, 1), QString("1"));
        QCOMPARE(cell(kDescription, 1), QString(" ANSI 50: Instantaneous Overcurrent (Step 1)[%]"));
        QCOMPARE(cell(kDescription, 2), description);
        QBuffer out;
        QVERIFY(save_parameter_file(*state, out, "out"));
        // Splitting on LF leaves the CR of each CR LF ending, and entry 1 is parameter 2's line.
        QCOMPARE(out.data().split('\n').value(1), saved + "\r");
    }

    // The sample device as another editor saves it again: the same table, a valid source.
    void sample_file_with_a_byte_order_mark_loads_as_without() {
        // DG1.kdx is read once as found and once with a byte order mark in front; every cell of
        // rows 1 to 512 must match between the two loads.
        QFile sample(fixtures::sample_dir() + "/plant/DG1.kdx");
        QVERIFY(sample.open(QIODevice::ReadOnly));
        const QByteArray bytes = sample.readAll();
        QCOMPARE(load_and_apply(sample.fileName()).lines, 513);
        // A copy taken before the second load replaces grid1.
        const ParameterTable plain = state->grid1;
        QFile marked(dir->filePath("DG1.kdx"));
        QVERIFY(marked.open(QIODevice::WriteOnly));
        marked.write("\xEF\xBB\xBF" + bytes);
        marked.close();
        dialogs.clear();
        QCOMPARE(load_and_apply(marked.fileName()).lines, 513);
        QVERIFY(state->source_valid);
        QVERIFY(dialogs.texts().isEmpty());
        for (int r = 1; r <= 512; ++r)
            for (int c = kNumber; c <= kDescription; ++c)
                QVERIFY2(cell(c, r) == plain.cell(c, r), qPrintable(QString("row %1 column %2").arg(r).arg(c)));
    }

    void save_keeps_windows_1252() {
        // Saving encodes descriptions in Windows-1252: the degree sign becomes 0xB0 and the low
        // and high double quotes 0x84 and 0x93, one byte each.
        load_and_apply(write("t.kdx", {"; c", QString::fromUtf8("1,5,9,0; Winkel [°] „x“")}));
        const QString out = dir->filePath("t2.kdx");
        QVERIFY(save_parameter_file(*state, out));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("1,5,9,0; Winkel [\xB0] \x84x\x93\r\n"));
    }

    void save_refuses_a_value_that_would_not_read_back_data() {
        // Values the reader would refuse: the save writes nothing, shows one box naming parameter
        // 12, and the old file keeps its content.
        QTest::addColumn<QString>("value");
        QTest::newRow("not a number") << "1-2";
        QTest::newRow("empty") << "";
        QTest::newRow("invalid hex") << "$12G4";
    }
    void save_refuses_a_value_that_would_not_read_back() {
        QFETCH(QString, value);
        load_and_apply(write("s.kdx", fixtures::parameter_lines(20)));
        const QString out = write("existing.kdx", {"old content"});
        state->grid1.set_cell(kValue, 12, value);
        dialogs.clear();
        QVERIFY(!save_parameter_file(*state, out));
        QCOMPARE(dialogs.texts().size(), 1);
        QVERIFY(dialogs.texts().at(0).startsWith("Parameter 12: "));
        QCOMPARE(fixtures::read_lines(out), QStringList{"old content"});
    }

    // The box names the file and, on a line of its own, what the file system said.
    void failed_save_reports_and_leaves_no_file() {
        load_and_apply(write("s.kdx", fixtures::parameter_lines(5)));
        const QString out = dir->filePath("no/such/folder/x.kdx");
        state->save_file_path = dir->filePath("eepreg.kdx");
        dialogs.clear();
        QVERIFY(!save_parameter_file(*state, out));
        // The path follows the words directly, and the second line is the system text for ENOENT,
        // since the folder does not exist.
        QCOMPARE(dialogs.texts(), QStringList{"Error while writing" + out + "\n" + qt_error_string(ENOENT)});
        QVERIFY(!QFileInfo::exists(out));
        // The next upload does not write where nothing could be written.
        QCOMPARE(state->save_file_path, dir->filePath("eepreg.kdx"));
    }

    // A memo or binary named ".kdx", or a file whose lines hold no parameter the reader
    // takes, is refused like a bad file: the table loaded before stays, and a save writes it,
    // never an empty file over the one refused.
    void a_file_without_a_parameter_line_is_refused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray binary;
        // Fixed arithmetic gives the same 2048 bytes on every run, so a failure can be repeated.
        for (int i = 0; i < 2048; ++i) binary.append(char((i * 7919 + 13) & 0xFF));
        QTest::newRow("a text memo") << QByteArray(
            "Notes for the plant: DG2 breaker to be checked.\r\nCall the yard.\r\n");
        QTest::newRow("2 KB of binary") << binary;
        QTest::newRow("an empty file") << QByteArray();
        QTest::newRow("comments and empty lines") << QByteArray("; made by hand\r\n\r\n;\r\n");
        // Every line here is one the reader skips: numbers 0, 601 and −3, and an empty value.
        QTest::newRow("numbers the reader skips")
            << QByteArray("0,1,9,0; a\r\n601,1,9,0; b\r\n-3,1,9,0; c\r\n7,,9,0; d\r\n");
    }
    void a_file_without_a_parameter_line_is_refused() {
        QFETCH(QByteArray, bytes);
        load_and_apply(write("good.kdx", fixtures::parameter_lines(200)));
        // An edit made before the refused load must survive it.
        state->store_parameter_value("77", 12, false);
        const QString path = dir->filePath("notes.kdx");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        dialogs.clear();
        const LoadResult r = load_and_apply(path);
        QCOMPARE(r.status, LoadStatus::NoParameters);
        QVERIFY(r.refused());
        QCOMPARE(dialogs.texts(),
                 QStringList{"Not one parameter could be read from the file " + path + ". It was not loaded."});
        // The device name still comes from good.kdx, the file loaded before.
        QCOMPARE(state->project_devices[1].name, QString("good"));
        QCOMPARE(cell(kValue, 12), QString("77"));
        QCOMPARE(cell(kDescription, 1), QString(" ANSI 50: Instantaneous Overcurrent (Step 1)[%]"));
        QVERIFY(state->source_valid);
        const QString out = dir->filePath("out.kdx");
        // The save after a refusal writes the 200 parameters of the earlier table, and the refused
        // file keeps its bytes.
        QVERIFY(save_parameter_file(*state, out));
        QCOMPARE(fixtures::read_lines(out).size(), 200);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
    }

    // Nothing loaded: a save and the file before an upload write nothing and say why.
    void a_table_without_a_parameter_writes_nothing() {
        const QString out = write("existing.kdx", {"old content"});
        QVERIFY(!save_parameter_file(*state, out));
        QCOMPARE(dialogs.texts(), QStringList{"The table holds no parameter. The file " + out + " was not written."});
        state->save_file_path = out;
        // A Yes is queued for any overwrite question, so the failure cannot come from a No.
        dialogs.answers = {true};
        dialogs.clear();
        QCOMPARE(write_upload_file(*state), UploadFileResult::Failed);
        QCOMPARE(dialogs.texts().last(), "The table holds no parameter. The file " + out + " was not written.");
        QCOMPARE(fixtures::read_lines(out), QStringList{"old content"});
        QBuffer memory;
        QVERIFY(!save_parameter_file(*state, memory, "memory"));
        QVERIFY(memory.data().isEmpty());
    }

    void upload_file_asks_before_overwriting_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("result");
        // Columns: whether eepreg.kdx exists beforehand, the answer given and the expected result;
        // a new file is written without asking.
        QTest::newRow("new file") << false << false << int(UploadFileResult::Written);
        QTest::newRow("exists, No") << true << false << int(UploadFileResult::Skipped);
        QTest::newRow("exists, Yes") << true << true << int(UploadFileResult::Written);
    }
    void upload_file_asks_before_overwriting() {
        QFETCH(bool, exists);
        QFETCH(bool, answer);
        QFETCH(int, result);
        load_and_apply(write("s.kdx", {"; c", "1,5,9,0; a", "2,6,9,0; b"}));
        state->grid1.set_cell(kValue, 2, "");  // falls back to column 1
        state->save_file_path = dir->filePath("eepreg.kdx");
        if (exists) write("eepreg.kdx", {"old"});
        dialogs.answers = {answer};
        bool existed = false;
        QCOMPARE(int(write_upload_file(*state, &existed)), result);
        QCOMPARE(existed, exists);
        QCOMPARE(dialogs.questions.size(), exists ? 1 : 0);
        if (exists)
            QCOMPARE(dialogs.questions.at(0),
                     "The file \r" + state->save_file_path + "\rexists already. Would you override it?");
        const QStringList lines = fixtures::read_lines(state->save_file_path);
        if (result == int(UploadFileResult::Written))
            QCOMPARE(lines, (QStringList{"1,5,9,0; a", "2,6,9,0; b"}));
        else
            QCOMPARE(lines, QStringList{"old"});
    }

    void bad_input_never_crashes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray binary;
        // Varied input for a load that must neither crash nor overrun the table.
        for (int i = 0; i < 4096; ++i) binary.append(char((i * 7919) & 0xFF));
        QByteArray many;
        // Numbers run i % 700, so 0 and 601 to 699 are skipped lines and the rest repeat; 5000
        // lines is more than the table holds.
        for (int i = 1; i <= 5000; ++i) many += QByteArray::number(i % 700) + ",1,9,0; line\r\n";
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("binary") << binary;
        QTest::newRow("5000 lines") << many;
        QTest::newRow("lone CR line ends") << QByteArray("1,1,9,0;a\r2,2,9,0;b\r");
        QTest::newRow("LF line ends") << QByteArray("1,1,9,0;a\n2,2,9,0;b\n");
        // The length 12 keeps the NUL byte and what follows inside the array; without it the
        // literal would end at the NUL.
        QTest::newRow("NUL bytes") << QByteArray("1,1\0,9,0;a\r\n", 12);
        QTest::newRow("only commas") << QByteArray(",,,,,,;;;;\r\n");
        QTest::newRow("huge number") << QByteArray("1e308,1,9,0;a\r\n");
    }
    void bad_input_never_crashes() {
        QFETCH(QByteArray, bytes);
        QFile f(dir->filePath("in.kdx"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        const LoadResult r = load_and_apply(f.fileName());
        // Whatever the input, the reported line count and row_count stay within kTableRows.
        QVERIFY(r.lines >= 0 && r.lines <= kTableRows);
        QVERIFY(state->row_count <= kTableRows);
        // Without a parameter line the file is refused, and nothing stands in for it.
        if (r.refused()) {
            QCOMPARE(r.status, LoadStatus::NoParameters);
            QVERIFY(!save_parameter_file(*state, dir->filePath("out.kdx")));
            QVERIFY(!QFileInfo::exists(dir->filePath("out.kdx")));
            return;
        }
        // Whatever the load left, the save writes it whole, without a box of its own.
        dialogs.clear();
        const QString out = dir->filePath("out.kdx");
        // Whatever the load left, including repeated or odd lines, must save without a box and
        // read back unchanged.
        QVERIFY(save_parameter_file(*state, out));
        QCOMPARE(dialogs.texts(), QStringList{});
        reads_back_as_saved(out);
    }

    // Parameter 600, the last the reader takes, edited and saved by either writer.
    void the_last_row_the_reader_takes_is_saved_data() {
        QTest::addColumn<bool>("upload_file");
        QTest::newRow("save") << false;
        QTest::newRow("file before an upload") << true;
    }
    void the_last_row_the_reader_takes_is_saved() {
        QFETCH(bool, upload_file);
        // kLastRow parameters fill the table, and the load reports kTableRows lines.
        QCOMPARE(load_and_apply(write("full.kdx", fixtures::parameter_lines(kLastRow))).lines, kTableRows);
        state->store_parameter_value("$1234", kLastRow, true);
        dialogs.clear();
        const QString out = dir->filePath("out.kdx");
        if (upload_file) {
            state->save_file_path = out;
            QCOMPARE(write_upload_file(*state), UploadFileResult::Written);
        } else {
            QVERIFY(save_parameter_file(*state, out));
        }
        QCOMPARE(dialogs.texts(), QStringList{});
        const QStringList lines = fixtures::read_lines(out);
        // The writer gives one line per parameter, kLastRow in all, and the last carries the edit.
        QCOMPARE(lines.size(), kLastRow);
        QCOMPARE(lines.last(), QString("600,$1234,$FFFF,$0000; Parameter 600 [s]"));
        reads_back_as_saved(out);
    }

    void file_base_name_drops_folder_and_last_extension() {
        // Only the final extension is dropped, so G3.v2.kdx keeps .v2.
        QCOMPARE(file_base_name("/a/b/G3.v2.kdx"), QString("G3.v2"));
        QCOMPARE(file_base_name("G1.kdx"), QString("G1"));
    }
};

// No widgets are needed, since RecordingDialogs records every box instead of showing it.
QTEST_GUILESS_MAIN(ParameterFileTest)
#include "tst_parameter_file.moc"
