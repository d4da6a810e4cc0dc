// The main window: start-up state, the single-file load and the commands' states.
#include "core/diary_form.h"
#include "core/model/project.h"
#include "core/model/tracker.h"
#include "core/screen.h"
#include "core/splash_form.h"
#include "tests/support/fixtures.h"
#include "tests/support/page_test.h"
#include "tools/paralist.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

// Tests of the main window that make a diary form as the window for each test, and load files and
// folders by answering the file dialogs ahead of time through the test application's dialog queue.
class MainWindowTest : public WindowTest {
    Q_OBJECT
    TDiaryform* diary = nullptr;
    // The diary form is kept in diary so tests can reach its save label, its device box and its
    // width; make_window returns the same pointer.
    Form* make_window() override { return diary = t->make<TDiaryform>(); }

    // Writes the lines as a file of that name into the start folder and returns its path, ready to
    // be given to load.
    QString kdx(const QString& name, const QStringList& lines) {
        return fixtures::write_file(t->start.path(), name, lines);
    }
    // The file dialog is answered in advance with this one path, then load_file asks and takes it;
    // an empty list instead stands for a dialog cancelled.
    void load(const QString& path) {
        t->dialogs.files = {path};
        main->load_file();
    }
    // A caption counts as shown only when neither the caption nor its shadow is hidden; one of
    // them alone reads as not shown.
    static bool shown(const ShadowCaption& c) { return !c.caption->isHidden() && !c.shadow->isHidden(); }

private slots:
    // Start-up with nothing loaded: 513 rows whose number column holds the row (row 200 reads
    // "200"), all four click areas off, Connect hidden while Load Project and Exit are shown.
    void created_as_laid_out() {
        QCOMPARE(main->windowTitle(), QString("Tarvelo"));
        QCOMPARE(main->size(), QSize(1280, 995));
        QCOMPARE(t->state.row_count, 513);
        QCOMPARE(t->state.grid1.rows(), 513);
        QCOMPARE(t->state.start_dir, QDir::currentPath());
        QCOMPARE(t->state.grid1.cell(kNumber, 200), QString("200"));
        QCOMPARE(main->list.caption->pos(), QPoint(1018, 416));
        QCOMPARE(main->exit_caption.shadow->pos(), QPoint(754, 894));
        QCOMPARE(main->list_area->geometry(), QRect(1010, 424, 121, 57));
        for (ClickArea* a : {main->list_area, main->search_area, main->groups_area, main->compare_area})
            QVERIFY(!a->isEnabled());
        QVERIFY(!shown(main->connect_caption));
        QVERIFY(shown(main->load_project));
        QVERIFY(shown(main->exit_caption));
    }

    // Rows of screen height, expected scroll range and window height: from 1050 up nothing
    // scrolls; below it the range depends on the height, and below 995 the window shrinks to the
    // screen (768 gives 768).
    void scroll_range_by_screen_height_data() {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("height");
        QTest::newRow("high screen") << 1200 << 0 << 995;
        QTest::newRow("1050 is high enough") << 1050 << 0 << 995;
        QTest::newRow("1024: the page rule") << 1024 << 1280 << 995;
        QTest::newRow("1005") << 1005 << 1200 << 995;
        QTest::newRow("768: no taller than the screen") << 768 << 1200 << 768;
        QTest::newRow("600") << 600 << 1500 << 600;
    }
    void scroll_range_by_screen_height() {
        QFETCH(int, screen);
        QFETCH(int, range);
        QFETCH(int, height);
        // The screen height is overridden before the application and window are made, so the
        // window is laid out for that height from the start.
        set_screen_override(screen);
        TestApp app;
        auto* w = app.make<TMainForm>();
        QCOMPARE(w->scroll_range(), range);
        // The vertical scroll bar is shown exactly when the range is above 0, so the 0 rows must
        // show none.
        QCOMPARE(w->vertical_scroll_bar_shown(), range > 0);
        QCOMPARE(w->height(), height);
        // The background picture reaches the screen's height on a low screen.
        QCOMPARE(w->picture1->height(), screen < 1050 ? screen : 470);
        // However tall the label is made, the pixmap keeps its own 620 x 470.
        QCOMPARE(w->picture1->pixmap().size(), QSize(620, 470));
    }

    // On a screen lower than the window (1366 x 768 and others), scrolling down reaches
    // every command, "BETA Version 1.1" at the lower left too.
    void every_command_is_reached_on_a_low_screen_data() {
        // Heights below 1050, each of which scrolls by the rows above, including the 1005 and 1024
        // cases that keep the full 995 window.
        QTest::addColumn<int>("screen");
        QTest::newRow("768") << 768;
        QTest::newRow("600") << 600;
        QTest::newRow("900") << 900;
        QTest::newRow("1005") << 1005;
        QTest::newRow("1024") << 1024;
    }
    void every_command_is_reached_on_a_low_screen() {
        QFETCH(int, screen);
        set_screen_override(screen);
        TestApp app;
        auto* w = app.make<TMainForm>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The window is never taller than the larger of the screen and 995, nor than 1005.
        QVERIFY(w->height() <= std::max(screen, 995) && w->height() <= 1005);
        // What of the window the screen shows below a title bar (and a little more).
        const int visible = std::min(w->height(), screen - 40);
        auto* scroller = w->findChild<QScrollArea*>();
        // Scrolled to the very bottom before measuring, so the lowest commands are where a user
        // would see them; processEvents lets the scroll take effect first.
        scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
        QApplication::processEvents();
        for (ShadowCaption* c :
             {&w->list, &w->search, &w->groups, &w->compare, &w->load_project, &w->connect_caption, &w->exit_caption}) {
            // The lower edge of each caption, mapped into window coordinates, must lie within the
            // visible part; a failure names the caption by its object name.
            const int bottom = c->caption->mapTo(w, QPoint(0, c->caption->height())).y();
            QVERIFY2(bottom <= visible, qPrintable(c->caption->objectName()));
        }
        const int beta_bottom = w->beta->mapTo(w, QPoint(0, w->beta->height())).y();
        QVERIFY(beta_bottom <= visible);
        // Above 0 as well: scrolled down, the label must still not have left the top of the
        // window.
        QVERIFY(beta_bottom > 0);
    }

    // A valid file of 512 parameters turns on list, search and groups; compare stays off outside a
    // project, while the timer runs and the diary starts with one dated entry.
    void valid_load_enables_every_command() {
        load(kdx("G1.kdx", fixtures::parameter_lines(512)));
        for (ClickArea* a : {main->list_area, main->search_area, main->groups_area}) QVERIFY(a->isEnabled());
        QVERIFY(!main->compare_area->isEnabled());
        for (auto* c : {&main->list, &main->search, &main->groups, &main->connect_caption}) QVERIFY(shown(*c));
        QVERIFY(!shown(main->compare));
        QVERIFY(t->state.Timer3.isActive());
        QCOMPARE(t->state.row_count, 513);
        QCOMPARE(t->state.project_devices[1].name, QString("G1"));
        QCOMPARE(t->state.current_device, 1);
        QVERIFY(!t->state.project_mode);
        QCOMPARE(t->state.diary.size(), 1);
        QVERIFY(t->state.diary.at(0).startsWith("Parameters changed on date: "));
        // Row 5 holds 5 both as the value and as the value loaded, so nothing counts as changed
        // yet.
        QCOMPARE(t->state.grid1.cell(kValue, 5), QString("5"));
        QCOMPARE(t->state.grid1.cell(kLoaded, 5), QString("5"));
    }

    // A source flagged not valid (the false argument) leaves only the list on, with Connect still
    // shown; the warning text is compared exactly as the program gives it.
    void invalid_source_offers_only_the_list() {
        load(kdx("X.kdx", fixtures::parameter_lines(200, false)));
        QVERIFY(main->list_area->isEnabled());
        QVERIFY(!main->search_area->isEnabled());
        QVERIFY(!main->groups_area->isEnabled());
        QVERIFY(shown(main->list));
        QVERIFY(!shown(main->search));
        QVERIFY(!shown(main->groups));
        QVERIFY(shown(main->connect_caption));
        QCOMPARE(t->dialogs.texts(Dialogs::Kind::Warning),
                 QStringList{"The parameter source is not valid, therefore only List mode is avaible."});
        // A valid file loaded next offers them again.
        load(kdx("G1.kdx", fixtures::parameter_lines(200)));
        for (auto* c : {&main->list, &main->search, &main->groups}) QVERIFY(shown(*c));
        QVERIFY(main->search_area->isEnabled() && main->groups_area->isEnabled());
    }

    // A cancelled dialog keeps the earlier load whole: the diary keeps its added entry, the timer
    // still runs, and the request had asked in the start folder with the suffix kdx.
    void cancelled_dialog_changes_nothing() {
        load(kdx("G1.kdx", fixtures::parameter_lines(200)));
        t->state.diary.append("G1: Par. 5 changed. From 5 to 6");
        t->dialogs.files = {};
        main->load_file();
        QCOMPARE(t->state.diary.size(), 2);
        QVERIFY(t->state.Timer3.isActive());
        QCOMPARE(t->dialogs.file_requests.last().directory, t->state.start_dir);
        QCOMPARE(t->dialogs.file_requests.last().default_suffix, QString("kdx"));
    }

    // A file whose one line has "abc" where a number belongs is refused and leaves the earlier
    // table as it was: 301 rows, 77 at row 250, two diary entries, the device still G1.
    void refused_file_keeps_the_loaded_one() {
        load(kdx("G1.kdx", fixtures::parameter_lines(300)));
        t->state.store_parameter_value("77", 250, false);
        // Tracking the change adds the second diary entry, so any entry the refused load added or
        // removed would change the count.
        track_parameter_changes(t->state);
        QCOMPARE(t->state.diary.size(), 2);
        // The value typed at row 250 makes the load ask first; Discard lets it go on to the file
        // that is then refused.
        t->dialogs.choices = {Dialogs::Choice::Discard};
        load(kdx("bad.kdx", {"1,abc,9,0;x"}));
        QCOMPARE(t->dialogs.texts().last(), QString("The parameter source file is bad"));
        QCOMPARE(t->state.row_count, 301);
        QCOMPARE(t->state.grid1.cell(kValue, 250), QString("77"));
        QCOMPARE(t->state.diary.size(), 2);
        QCOMPARE(t->state.project_devices[1].name, QString("G1"));
        QVERIFY(t->state.Timer3.isActive());
    }

    // A memo named ".kdx" loaded alone is named and not loaded: before any load nothing can
    // be saved, after one the table loaded before stays and its save never touches the memo.
    void a_file_without_a_parameter_line_is_not_loaded_alone() {
        // CRLF lines with no parameter line among them; read back byte for byte at the end, so any
        // write into the memo would show.
        const QByteArray memo = "Notes for the plant: DG2 breaker to be checked.\r\nCall the yard.\r\n";
        const QString notes = t->start.filePath("notes.kdx");
        QFile f(notes);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(memo);
        f.close();
        // The box names the memo by its full path.
        const QString box = "Not one parameter could be read from the file " + notes + ". It was not loaded.";
        load(notes);
        QCOMPARE(t->dialogs.texts(), QStringList{box});
        // Before any load nothing can be saved and no list is offered.
        QVERIFY(!diary->save_dia->isEnabled());
        QVERIFY(!main->list_area->isEnabled());
        QVERIFY(!shown(main->list));
        load(kdx("G1.kdx", fixtures::parameter_lines(200)));
        // A change to row 5 makes the second load of the memo ask first; Discard answers it, so
        // the question and then the refusal box appear, in that order.
        t->state.store_parameter_value("42", 5, false);
        t->dialogs.clear();
        t->dialogs.choices = {Dialogs::Choice::Discard};
        load(notes);
        QCOMPARE(t->dialogs.texts(), (QStringList{"The changes of G1 are not saved. Save them?", box}));
        QCOMPARE(t->state.project_devices[1].name, QString("G1"));
        QVERIFY(shown(main->search));
        const QString saved = t->start.filePath("saved.kdx");
        // The save dialog is answered with a new path; the file written holds the 200 lines of G1
        // with 42 at parameter 5.
        t->dialogs.files = {saved};
        QTest::mouseClick(diary->save_dia, Qt::LeftButton);
        const QStringList lines = fixtures::read_lines(saved);
        QCOMPARE(lines.size(), 200);
        QVERIFY(lines.contains("5,42,1000,0; Parameter 5 [s]"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), memo);
    }

    // Load Project after an earlier load, on a folder of a sample device and copies of DG1
    // in which one value reads "abc": the earlier table never stands in for a refused
    // device, and what needs a valid source follows the new project.
    void refused_project_files_show_nothing_of_the_earlier_load_data() {
        // Each earlier kind of load with three folders: one refused file alone, a refused file
        // first, or last beside the sample device EG1.
        QTest::addColumn<bool>("earlier_project");
        QTest::addColumn<QStringList>("folder");  // A.kdx, B.kdx: "bad" or a sample device
        for (bool earlier_project : {false, true}) {
            const char* earlier = earlier_project ? "after a project, " : "after a single file, ";
            QTest::addRow("%sall refused", earlier) << earlier_project << QStringList{"bad"};
            QTest::addRow("%sfirst refused", earlier) << earlier_project << QStringList{"bad", "EG1"};
            QTest::addRow("%slast refused", earlier) << earlier_project << QStringList{"EG1", "bad"};
        }
    }
    void refused_project_files_show_nothing_of_the_earlier_load() {
        QFETCH(bool, earlier_project);
        QFETCH(QStringList, folder);
        // The list window is made so its field (1, 5) can be checked for following the new
        // project.
        auto* list = t->make<Tparalist>();
        const QString plant = fixtures::sample_dir() + "/plant";
        if (earlier_project) {
            t->dialogs.files = {plant};
            main->load_project_click();
            diary->actual_device->setCurrentIndex(1);  // DG2 shown
        } else {
            load(plant + "/DG1.kdx");
        }
        // Both kinds of earlier load show 300 at row 1 and have search on, so anything left of
        // them afterwards would be seen.
        QCOMPARE(t->state.grid1.cell(kValue, 1), QString("300"));
        QVERIFY(main->search_area->isEnabled());

        // The refused file is DG1 with the value of its third line, parameter 2, made "abc".
        QStringList dg1_bad = fixtures::read_lines(plant + "/DG1.kdx");
        dg1_bad[2] = "2,abc,10000,0; ANSI 50: Instantaneous Overcurrent (Step 1) Trip Delay [*10ms]";
        const QString dir = t->start.path() + "/project";
        QStringList refused;
        for (int i = 0; i < folder.size(); ++i) {
            // Files are named A, B in folder order; the names of the refused ones are gathered for
            // the expected summary.
            const QString name = QString(QChar('A' + i));
            const bool bad = folder[i] == "bad";
            fixtures::write_file(dir, name + ".kdx",
                                 bad ? dg1_bad : fixtures::read_lines(plant + "/" + folder[i] + ".kdx"));
            if (bad) refused << name;
        }
        t->dialogs.clear();
        t->dialogs.files = {dir};
        main->load_project_click();

        // Each row has exactly one refused file, so one bad-file box comes, then the summary
        // naming the refused devices.
        QCOMPARE(t->dialogs.texts(),
                 (QStringList{"The parameter source file is bad",
                              "These devices could not be read and will not be saved: " + refused.join(", ")}));
        // The device box lists every file of the folder, refused ones included, and shows the
        // first.
        QCOMPARE(diary->actual_device->count(), int(folder.size()));
        QCOMPARE(diary->actual_device->currentIndex(), 0);
        // The first row holding anything, 0 when none does.
        auto first_filled = [](auto cell) {
            for (int r = 1; r <= kLastRow; ++r)
                for (int c = 1; c <= 5; ++c)
                    if (!cell(c, r).isEmpty()) return r;
            return 0;
        };
        // Each device's table holds its own file or, refused, nothing; no entry beyond them
        // holds anything.
        for (int i = 1; i <= 7; ++i) {
            const DeviceTable& table = t->state.device_tables[i];
            if (i <= folder.size() && folder[i - 1] != "bad")
                QCOMPARE(table.slot(161, 2), QString("$0403"));
            else
                QCOMPARE(first_filled([&](int s, int r) { return table.slot(r, s); }), 0);
        }
        // The table shows device 1.
        if (folder[0] != "bad")
            QCOMPARE(t->state.grid1.cell(kValue, 161), QString("$0403"));
        else
            QCOMPARE(first_filled([&](int c, int r) { return t->state.grid1.cell(c, r); }), 0);

        // Whatever needs a valid source is on exactly when EG1 was among the files; the save,
        // limits, upload and update labels stay on either way.
        const bool any_read = !folder.filter("EG1").isEmpty();
        QVERIFY(main->list_area->isEnabled());
        for (QWidget* w :
             std::initializer_list<QWidget*>{main->search_area, main->groups_area, main->compare_area, diary->Image1,
                                             diary->Image2, diary->Image3, list->field(1, 5)})
            QVERIFY2(w->isEnabled() == any_read, qPrintable(w->objectName()));
        for (ClickLabel* l : {diary->save_dia, diary->check_limits, diary->upload, diary->update})
            QVERIFY(l->isEnabled());
    }

    // Exit, Load file and Load Project ask first while a device holds values its file does
    // not; Save saves and goes on, Discard goes on, Cancel (or a save that did not write
    // everything) stays with every value as it was. With nothing unsaved, nothing is asked.
    void commands_that_end_the_devices_ask_first_data() {
        // Rows for each command, single file or project: how row 5 was changed, the answer to the
        // question, the question expected (empty: none asked), and whether the command went on.
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("project");
        QTest::addColumn<QString>("change");  // "", "back": typed and typed back, "changed"
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("goes_on");
        const QString single = "The changes of G1 are not saved. Save them?";
        // In a project row 5 is changed on D1 and, after switching the box, on D3, so the question
        // names those two.
        const QString project = "The changes of D1 and D3 are not saved. Save them?";
        for (const char* command : {"Exit", "Load file", "Load Project"}) {
            QTest::addRow("%s, single, nothing changed", command) << command << false << ""
                                                                  << ""
                                                                  << "" << true;
            QTest::addRow("%s, single, typed back", command) << command << false << "back"
                                                             << ""
                                                             << "" << true;
            QTest::addRow("%s, single, Save", command) << command << false << "changed"
                                                       << "save" << single << true;
            QTest::addRow("%s, single, Save cancelled", command) << command << false << "changed"
                                                                 << "save cancelled" << single << false;
            QTest::addRow("%s, single, Discard", command) << command << false << "changed"
                                                          << "discard" << single << true;
            QTest::addRow("%s, single, Cancel", command) << command << false << "changed"
                                                         << "cancel" << single << false;
            QTest::addRow("%s, project, nothing changed", command) << command << true << ""
                                                                   << ""
                                                                   << "" << true;
            QTest::addRow("%s, project, Save", command) << command << true << "changed"
                                                        << "save" << project << true;
            QTest::addRow("%s, project, a Save that fails", command) << command << true << "changed"
                                                                     << "save fails" << project << false;
            QTest::addRow("%s, project, Discard", command) << command << true << "changed"
                                                           << "discard" << project << true;
            QTest::addRow("%s, project, Cancel", command) << command << true << "changed"
                                                          << "cancel" << project << false;
        }
    }
    void commands_that_end_the_devices_ask_first() {
        QFETCH(QString, command);
        QFETCH(bool, project);
        QFETCH(QString, change);
        QFETCH(QString, answer);
        QFETCH(QString, question);
        QFETCH(bool, goes_on);
        const QString folder = t->start.filePath("plant");
        QStringList files;  // the files of the devices loaded
        // Three project files whose parameter 5 holds 10, 20 and 30, so each file can be told
        // apart afterwards.
        if (project) {
            for (int i = 1; i <= 3; ++i) {
                QStringList lines = fixtures::parameter_lines(200);
                lines[5] = QString("5,%1,1000,0; Parameter 5 [s]").arg(i * 10);
                files << fixtures::write_file(folder, QString("D%1.kdx").arg(i), lines);
            }
            t->dialogs.files = {folder};
            main->load_project_click();
        } else {
            files << kdx("G1.kdx", fixtures::parameter_lines(200));
            load(files[0]);
        }
        const QString before = t->state.grid1.cell(kValue, 5);
        // Typed and typed back leaves nothing unsaved, so no question is asked.
        if (change == "back") {
            t->state.store_parameter_value("42", 5, false);
            t->state.store_parameter_value(before, 5, false);
        } else if (change == "changed") {
            t->state.store_parameter_value("42", 5, false);
            if (project) {
                // Index 2 is D3, which stays the shown device, so the table ends up showing 43.
                diary->actual_device->setCurrentIndex(2);
                t->state.store_parameter_value("43", 5, false);
            }
        }
        // What the command goes on with: another file, another folder.
        const QString other_file = kdx("other.kdx", fixtures::parameter_lines(200));
        const QString other_folder = t->start.filePath("other");
        // The folder a Load Project goes on with holds a single file, O1.
        fixtures::write_file(other_folder, "O1.kdx", fixtures::parameter_lines(200));
        // Everything asked or shown so far is cleared, so only what the command itself asks is
        // compared.
        t->dialogs.clear();
        t->dialogs.files.clear();
        t->dialogs.file_requests.clear();
        const QString saved_single = t->start.filePath("saved.kdx");
        if (answer == "save") t->dialogs.choices = {Dialogs::Choice::Save};
        // Save is chosen here too, but its save dialog is answered with an empty path below, so
        // nothing gets written.
        if (answer == "save cancelled") t->dialogs.choices = {Dialogs::Choice::Save};
        if (answer == "save fails") {
            t->dialogs.choices = {Dialogs::Choice::Save};
            // The project folder is moved away and a plain file put at its path, so writing D1.kdx
            // back into it fails.
            QVERIFY(QDir().rename(folder, t->start.filePath("moved")));
            fixtures::write_file(t->start.path(), "plant", {"a file where the folder was"});
        }
        if (answer == "discard") t->dialogs.choices = {Dialogs::Choice::Discard};
        if (answer == "cancel") t->dialogs.choices = {Dialogs::Choice::Cancel};
        // File answers are queued in the order they are asked: the save path (a single file's Save
        // only), then the file or folder the command goes on with.
        if (!project && answer == "save") t->dialogs.files.push_back(saved_single);
        if (answer == "save cancelled") t->dialogs.files.push_back(QString());
        if (command == "Load file") t->dialogs.files.push_back(other_file);
        if (command == "Load Project") t->dialogs.files.push_back(other_folder);

        bool ended = false;
        // Exit is queued into the event loop: if it closes the window, exec returns 0; otherwise
        // the 500 ms timer ends the loop with 1, so the return value tells whether it ended.
        if (command == "Exit") {
            main->show();
            QTimer::singleShot(0, main, &TMainForm::exit_click);
            QTimer stays;
            stays.setSingleShot(true);
            connect(&stays, &QTimer::timeout, [] { QCoreApplication::exit(1); });
            stays.start(500);
            ended = QApplication::exec() == 0;
            // The window is hidden exactly when Exit ended.
            QCOMPARE(!main->isVisible(), ended);
        } else if (command == "Load file") {
            main->load_file();
            // Going on means the new file or folder was loaded, seen in the name of device 1.
            ended = t->state.project_devices[1].name == "other";
        } else {
            main->load_project_click();
            ended = t->state.project_devices[1].name == "O1";
        }
        QCOMPARE(ended, goes_on);
        QCOMPARE(t->dialogs.questions, question.isEmpty() ? QStringList{} : QStringList{question});
        // A failing save gives the question and one error box naming D1.kdx in the old folder
        // path.
        if (answer == "save fails") {
            QCOMPARE(t->dialogs.texts().size(), 2);  // the question and one box
            QVERIFY(t->dialogs.texts().at(1).startsWith("Error while writing" + folder + "/D1.kdx\n"));
        }
        // What the files hold now: the change where it was saved, the old value elsewhere.
        auto value_5 = [](const QString& path) {
            for (const QString& l : fixtures::read_lines(path))
                if (l.startsWith("5,")) return l.section(',', 1, 1);
            return QString("(none)");
        };
        // A project Save writes 42 to D1 and 43 to D3 and leaves D2 at 20; a single Save writes to
        // the new file and leaves G1 at 5; the failing save is skipped, its files having moved.
        if (answer == "save" && project) {
            QCOMPARE(value_5(files[0]), QString("42"));
            QCOMPARE(value_5(files[1]), QString("20"));
            QCOMPARE(value_5(files[2]), QString("43"));
        } else if (answer == "save") {
            QCOMPARE(value_5(saved_single), QString("42"));
            QCOMPARE(value_5(files[0]), QString("5"));
        } else if (answer != "save fails") {
            for (int i = 0; i < files.size(); ++i)
                QCOMPARE(value_5(files[i]), project ? QString::number(10 * (i + 1)) : QString("5"));
        }
        if (!goes_on) {
            // Nothing of the devices was given up: the values and the mode are as they were.
            QCOMPARE(t->state.project_mode, project);
            // The table still shows the last value typed: 43 for D3 in a project, 42 for the
            // single file.
            QCOMPARE(t->state.grid1.cell(kValue, 5), project ? QString("43") : QString("42"));
            QVERIFY(!unsaved_devices(t->state).isEmpty());
        }
    }

    // Load Project on a folder without parameter files after a project: the diary starts
    // anew, the project ends, and its shown device stays in the table as the one loaded.
    void an_empty_folder_ends_the_project() {
        // Three devices loaded as a project, D2 shown and changed; Discard answers the question,
        // and the folder then loaded is empty.
        const QString folder = t->start.filePath("plant");
        for (int i = 1; i <= 3; ++i)
            fixtures::write_file(folder, QString("D%1.kdx").arg(i), fixtures::parameter_lines(200));
        t->dialogs.files = {folder};
        main->load_project_click();
        diary->actual_device->setCurrentIndex(1);
        t->state.store_parameter_value("42", 5, false);
        QTemporaryDir empty;
        t->dialogs.clear();
        t->dialogs.choices = {Dialogs::Choice::Discard};
        t->dialogs.files = {empty.path()};
        main->load_project_click();
        QCOMPARE(t->dialogs.texts(),
                 (QStringList{"The changes of D2 are not saved. Save them?", "No data-files found in this folder"}));
        QVERIFY(!t->state.project_mode);
        QCOMPARE(t->state.diary.size(), 1);
        QVERIFY(diary->actual_device->isHidden());
        // 354 is the diary's single-table width; in a project it is 700, as the activation test
        // shows.
        QCOMPARE(diary->width(), 354);
        QVERIFY(!shown(main->compare));
        QVERIFY(!main->compare_area->isEnabled());
        QCOMPARE(t->state.grid1.cell(kValue, 5), QString("42"));
        // Only entry 1 remains, now holding D2, the device that was shown.
        QCOMPARE(t->state.project_devices[1].name, QString("D2"));
        QVERIFY(t->state.project_devices[2].name.isEmpty());
        // Its save is that of a single table: the save dialog, then its file.
        const QString saved = t->start.filePath("saved.kdx");
        t->dialogs.files = {saved};
        QTest::mouseClick(diary->save_dia, Qt::LeftButton);
        // The save asks for a file with the title "Save", as for any single table.
        QCOMPARE(t->dialogs.file_requests.last().title, QString("Save"));
        QVERIFY(fixtures::read_lines(saved).contains("5,42,1000,0; Parameter 5 [s]"));
    }

    // A project state set by hand: a second device and compare shown; a single load clears all of
    // it and narrows the diary.
    void single_load_ends_a_project() {
        t->state.project_mode = true;
        t->state.project_devices[2] = {"G2", "/x/G2.kdx", 513, false};
        main->compare.set_visible(true);
        main->compare_area->setEnabled(true);
        load(kdx("G1.kdx", fixtures::parameter_lines(200)));
        QVERIFY(!t->state.project_mode);
        QVERIFY(t->state.project_devices[2].name.isEmpty());
        QVERIFY(!shown(main->compare));
        QVERIFY(!main->compare_area->isEnabled());
        QCOMPARE(diary->width(), 354);
    }

    // While a transfer runs, load_file asks for no file, shows one box and loads nothing.
    void no_load_while_a_transfer_runs() {
        t->state.link.transfer_running = true;
        t->dialogs.files = {kdx("G1.kdx", fixtures::parameter_lines(200))};
        main->load_file();
        QVERIFY(t->dialogs.file_requests.isEmpty());
        QCOMPARE(t->dialogs.texts().size(), 1);
        QCOMPARE(t->state.project_devices[1].name, QString());
    }

    void list_opens_only_an_existing_window() {
        load(kdx("G1.kdx", fixtures::parameter_lines(200)));
        main->show();
        main->list_click();
        QVERIFY(main->isVisible());  // no list yet: the main window stays
        Form* list = stand_in("paralist");
        main->list_click();
        QVERIFY(!main->isVisible());
        QVERIFY(list->isVisible());
        QCOMPARE(activations_of(list), 1);
    }

    // Before any project, a click on the compare area does not show the compare window.
    void compare_area_does_nothing_before_a_project() {
        Form* compare = stand_in("compareform");
        main->show();
        QTest::mouseClick(main->compare_area, Qt::LeftButton);
        QVERIFY(!compare->isVisible());
    }

    void load_project_shadow_strip_loads_a_file() {
        main->show();
        t->dialogs.files = {kdx("G1.kdx", fixtures::parameter_lines(200))};
        // The shadow's left and lower strip is not covered by the caption; it loads a file.
        ClickLabel* shadow = main->load_project.shadow;
        // The corner (2, height - 2) of the shadow: childAt shows the shadow is topmost there, not
        // covered by the caption.
        const QPoint corner(2, shadow->height() - 2);
        QCOMPARE(main->canvas()->childAt(shadow->mapTo(main->canvas(), corner)), shadow);
        QTest::mouseClick(shadow, Qt::LeftButton, {}, corner);
        QCOMPARE(t->state.project_devices[1].name, QString("G1"));
        t->dialogs.file_requests.clear();
        // The caption itself asks for a folder, with its own title, and not for a file.
        QTest::mouseClick(main->load_project.caption, Qt::LeftButton);
        QCOMPARE(t->dialogs.file_requests.size(), 1);
        QCOMPARE(t->dialogs.file_requests[0].title, QString::fromUtf8("Zielverzeichnis wählen"));
    }

    // Exit while online disconnects once, warns, and keeps the window open.
    void exit_while_online_disconnects_and_stays() {
        t->state.link.online_mode = true;
        int disconnects = 0;
        main->on_disconnect = [&] { ++disconnects; };
        main->show();
        main->exit_click();
        QCOMPARE(disconnects, 1);
        QCOMPARE(t->dialogs.texts(Dialogs::Kind::Warning), QStringList{"Online Mode will be closed!"});
        QVERIFY(main->isVisible());
    }

    // open places the window at the shared position, makes it the current page form and widens the
    // diary to 700 in a project; deactivating writes the moved position back.
    void activation_takes_the_shared_position() {
        t->state.Paleft = 30;
        t->state.Patop = 40;
        t->state.project_mode = true;
        main->open();
        QCOMPARE(main->pos(), QPoint(30, 40));
        QCOMPARE(t->state.actual_page_form.data(), main);
        QCOMPARE(diary->width(), 700);
        main->move(50, 60);
        main->form_deactivate();
        QCOMPARE(t->state.Paleft, 50);
        QCOMPARE(t->state.Patop, 60);
    }

    // The splash is found among the top-level widgets, stays on top and is shown, then deletes
    // itself within 3 s, which the QPointer sees as null.
    void splash_stays_on_top_and_frees_itself() {
        TForm3* splash = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<TForm3*>(w)) splash = s;
        QVERIFY(splash);
        QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(splash->isVisible());
        QPointer<TForm3> alive(splash);
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 3000);
    }
};

// QTEST_MAIN gives a full QApplication, which the widgets and the event loop of the Exit rows
// need.
QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
