// The diary window: its lines, sizes, icons, device chooser and new devices.
#include "core/diary_form.h"
#include "tests/support/fixtures.h"
#include "tests/support/page_test.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWindow>
#include <QtTest>

namespace {
// The three routes by which the diary is asked to close. WindowSystem goes through the native
// window handle, CloseCall through QWidget::close, and Event by sending a QCloseEvent straight to
// the widget.
enum class Close { WindowSystem, CloseCall, Event };
}
// Registering Close with the meta-type system lets it serve as a QTest data column through
// addColumn<Close>.
Q_DECLARE_METATYPE(Close)

class DiaryTest : public WindowTest {
    Q_OBJECT
    TDiaryform* diary = nullptr;
    // WindowTest builds its fixture through this hook; keeping the pointer lets every test reach
    // the diary directly.
    Form* make_window() override { return diary = t->make<TDiaryform>(); }
    StandInPage* page_of(const QString& name) { return static_cast<StandInPage*>(stand_in(name)); }

    // Writes a 200-parameter G1.kdx and queues it as the file dialog's answer before loading it
    // through the main window. The recorded dialogs are then cleared, so a test sees only the
    // boxes it causes itself.
    void load_single(bool valid = true) {
        t->dialogs.files = {fixtures::write_file(t->start.path(), "G1.kdx", fixtures::parameter_lines(200, valid))};
        main->load_file();
        t->dialogs.clear();
    }
    // Writes D1..Dn into one folder and loads it as a project; the folder is queued as the
    // dialog's answer.
    void load_project(int devices, bool valid = true) {
        const QString folder = t->start.path() + "/plant";
        for (int i = 1; i <= devices; ++i) {
            QStringList lines = fixtures::parameter_lines(200, valid);
            // Parameter 5 is set to ten times the device number (D1 10, D2 20, D3 30), so the
            // tests can tell devices apart by that one value.
            lines[5] = QString("5,%1,1000,0; Parameter 5 [s]").arg(i * 10);
            fixtures::write_file(folder, QString("D%1.kdx").arg(i), lines);
        }
        t->dialogs.files = {folder};
        main->load_project_click();
        t->dialogs.clear();
    }

private slots:
    // With nothing loaded, every command label starts disabled and the changed panel hidden; the
    // diary's first line is its date header.
    void created_as_laid_out() {
        QCOMPARE(diary->windowTitle(), QString("OFFLINE"));
        QVERIFY(diary->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(diary->windowFlags() & Qt::CustomizeWindowHint);  // only the hints below
        for (Qt::WindowType icon : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                    Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint})
            QVERIFY(!(diary->windowFlags() & icon));
        QCOMPARE(diary->size(), QSize(186, 150));
        QVERIFY(t->state.diary.at(0).startsWith("Parameters changed on date: "));
        for (ClickLabel* l : {diary->Image1, diary->Image2, diary->Image3, diary->save_dia, diary->memo,
                              diary->check_limits, diary->expand, diary->upload, diary->update})
            QVERIFY(!l->isEnabled());
        QVERIFY(diary->Panel2->isHidden());
    }

    // Every row must be refused: the tests below require the diary to stay visible whichever route
    // is used.
    void no_close_removes_it_data() {
        QTest::addColumn<Close>("how");
        QTest::newRow("close box or Alt+F4") << Close::WindowSystem;
        QTest::newRow("close()") << Close::CloseCall;
        QTest::newRow("a close event") << Close::Event;
    }
    // Each route is checked by its own return: a refused close makes both close() calls return
    // false and leaves the event unaccepted. A single file is loaded first so that the save
    // afterwards has a table to write.
    void no_close_removes_it() {
        QFETCH(Close, how);
        load_single();
        diary->show();
        QVERIFY(QTest::qWaitForWindowExposed(diary));
        switch (how) {
        // The close box and Alt+F4 reach the program as the window system's close.
        case Close::WindowSystem:
            QVERIFY(!diary->windowHandle()->close());
            break;
        case Close::CloseCall:
            QVERIFY(!diary->close());
            break;
        case Close::Event: {
            QCloseEvent e;
            QApplication::sendEvent(diary, &e);
            QVERIFY(!e.isAccepted());
            break;
        }
        }
        // Lets any posted hide or deferred close run before visibility is judged, so a close that
        // only takes effect later would still fail the test.
        QCoreApplication::processEvents();
        QVERIFY(diary->isVisible());
        // Its commands still serve the session's edits.
        const QString path = t->start.filePath("saved.kdx");
        t->dialogs.files = {path};
        QTest::mouseClick(diary->save_dia, Qt::LeftButton);
        QCOMPARE(fixtures::read_lines(path).size(), 200);
    }

    // The main window's Exit still ends the program, the diary with it.
    void exit_ends_the_program_and_the_diary() {
        // Both windows are shown so that Exit has visible windows to close.
        main->show();
        diary->show();
        QVERIFY(QTest::qWaitForWindowExposed(diary));
        // Queued with a zero timer so exit_click runs inside the exec below, where its quit can
        // end the event loop.
        QTimer::singleShot(0, main, &TMainForm::exit_click);
        // A quit that some window refused would leave the loop running.
        QTimer refused;
        refused.setSingleShot(true);
        connect(&refused, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        refused.start(5000);
        // exec returns 0 only when the quit from exit_click ended the loop; the guard timer would
        // make it return 1 after 5 s.
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!diary->isVisible());
        QVERIFY(!main->isVisible());
    }

    // An invalid file enables save, upload and update but not the icons or expand. Loading a valid
    // file afterwards enables all three icons and expand as well.
    void loads_enable_commands_by_the_source() {
        load_single(false);
        QVERIFY(diary->save_dia->isEnabled() && diary->upload->isEnabled() && diary->update->isEnabled());
        QVERIFY(!diary->Image1->isEnabled());
        QVERIFY(!diary->expand->isEnabled());
        load_single(true);
        QVERIFY(diary->Image1->isEnabled() && diary->Image2->isEnabled() && diary->Image3->isEnabled());
        QVERIFY(diary->expand->isEnabled());
    }

    // The fixture's parameter 5 starts at 5, so typing 42 yields the line "From 5 to 42", prefixed
    // by the file's name G1. The line also reaches memo1 and uncovers the changed panel.
    void tracker_books_a_typed_value_within_a_tick() {
        load_single();
        t->state.store_parameter_value("42", 5, false);
        QTRY_COMPARE_WITH_TIMEOUT(t->state.diary.size(), 2, 2500);
        QCOMPARE(t->state.diary.at(1), QString("G1: Par. 5 changed. From 5 to 42"));
        QVERIFY(diary->memo1->toPlainText().endsWith("From 5 to 42"));
        QVERIFY(!diary->Panel2->isHidden());
        // The tracker ticks every 500 ms, so the 2500 ms waits above cover several ticks.
        QCOMPARE(t->state.Timer3.interval(), 500);
    }

    // Each project device holds its own parameter 5 (10, 20, 30). The "From" value follows the
    // device chosen in the chooser, not the first device.
    void from_is_the_shown_devices_own_loaded_value() {
        load_project(3);  // parameter 5 is 10, 20 and 30
        diary->actual_device->setCurrentIndex(1);
        t->state.store_parameter_value("42", 5, false);
        QTRY_COMPARE_WITH_TIMEOUT(t->state.diary.size(), 2, 2500);
        QCOMPARE(t->state.diary.at(1), QString("D2: Par. 5 changed. From 20 to 42"));
        diary->actual_device->setCurrentIndex(0);
        t->state.store_parameter_value("43", 5, false);
        QTRY_COMPARE_WITH_TIMEOUT(t->state.diary.size(), 3, 2500);
        QCOMPARE(t->state.diary.at(2), QString("D1: Par. 5 changed. From 10 to 43"));
    }

    // Typed and switched away within one tick: the line is still booked, to its own device.
    void a_switch_right_after_typing_keeps_the_line() {
        // The line is checked without any wait: switching the device books the pending change at
        // once, under D1, where the value was typed.
        load_project(2);
        const qsizetype lines = t->state.diary.size();
        t->state.store_parameter_value("42", 5, false);
        diary->actual_device->setCurrentIndex(1);
        QCOMPARE(t->state.diary.mid(lines), QStringList{"D1: Par. 5 changed. From 10 to 42"});
        // 1200 ms spans more than two 500 ms ticks; the count still being lines + 1 shows that no
        // tick books the same change again for D2.
        QTest::qWait(1200);
        QCOMPARE(t->state.diary.size(), lines + 1);
    }

    // A reader's box runs its own event loop while the table is half loaded: a tick of the
    // tracker in it would book every decimal parameter as changed.
    void tracker_books_nothing_while_a_load_holds_a_box_open_data() {
        // Rows for a single file and a two-device project; each failing read shows its own box.
        QTest::addColumn<bool>("project");
        QTest::newRow("single file") << false;
        QTest::newRow("project") << true;
    }
    // A valid load first leaves the tracker running. Each message box then records whether the
    // tracker was active while it was held open for 1200 ms. A single invalid file gives one box
    // and a two-device project gives two.
    void tracker_books_nothing_while_a_load_holds_a_box_open() {
        QFETCH(bool, project);
        load_single();
        QVERIFY(t->state.Timer3.isActive());
        QList<bool> tracking;
        t->dialogs.on_message = [&](const QString&) { tracking << t->state.Timer3.isActive(); };
        t->dialogs.hold_open_ms = 1200;  // longer than the tracker's first tick
        // No valid source: each read warns.
        if (project)
            load_project(2, false);
        else
            load_single(false);
        // Only the date header remains: nothing was booked while the half-loaded table was in
        // place.
        QCOMPARE(t->state.diary.size(), 1);
        QCOMPARE(tracking, project ? (QList<bool>{false, false}) : QList<bool>{false});
        // The tracker is running again after the load, and it books a typed value as before.
        QVERIFY(t->state.Timer3.isActive());
        t->state.store_parameter_value("42", 5, false);
        QTRY_COMPARE_WITH_TIMEOUT(t->state.diary.size(), 2, 2500);
    }

    // The diary_line_added signal alone starts the blink timer. blink() is called directly so the
    // test does not wait on Timer1. The first call shows grey "Par.Changed!" and the second red
    // "Acknowledge"; a click hides the panel and stops the timer.
    void changed_panel_blinks_until_clicked() {
        emit t->state.diary_line_added();
        QVERIFY(diary->Timer1.isActive());
        diary->blink();
        QCOMPARE(diary->Panel2->text(), QString("Par.Changed!"));
        QCOMPARE(diary->Panel2->palette().color(QPalette::Window), QColor(128, 128, 128));
        diary->blink();
        QCOMPARE(diary->Panel2->text(), QString("Acknowledge"));
        QCOMPARE(diary->Panel2->palette().color(QPalette::Window), QColor(255, 0, 0));
        QTest::mouseClick(diary->Panel2, Qt::LeftButton);
        QVERIFY(diary->Panel2->isHidden());
        QVERIFY(!diary->Timer1.isActive());
    }

    // A project diary is 700 wide in both states, while a single-file diary goes back to its
    // created 186×150 when minimized.
    void expand_and_minimize_data() {
        QTest::addColumn<bool>("project");
        QTest::addColumn<QSize>("expanded");
        QTest::addColumn<QSize>("minimized");
        QTest::newRow("single") << false << QSize(354, 397) << QSize(186, 150);
        QTest::newRow("project") << true << QSize(700, 397) << QSize(700, 150);
    }
    // Shape1 keeps the same size in both modes (361×369 expanded, 181×129 minimized). The minimize
    // label is shown only while the diary is expanded.
    void expand_and_minimize() {
        QFETCH(bool, project);
        QFETCH(QSize, expanded);
        QFETCH(QSize, minimized);
        t->state.project_mode = project;
        diary->expand_click();
        QCOMPARE(diary->size(), expanded);
        QCOMPARE(diary->Shape1->size(), QSize(361, 369));
        QVERIFY(!diary->minimize->isHidden());
        diary->minimize_click();
        QCOMPARE(diary->size(), minimized);
        QCOMPARE(diary->Shape1->size(), QSize(181, 129));
        QVERIFY(diary->minimize->isHidden());
    }

    // One change line is appended to the date header, so the saved file must hold exactly two
    // lines, ended with CR LF. The file request offers text files only.
    void saved_diary_has_its_date_line_and_crlf() {
        load_single();
        t->state.diary.append("G1: Par. 5 changed. From 5 to 6");
        const QString path = t->start.filePath("diary.txt");
        t->dialogs.files = {path};
        diary->memo_click();
        bool crlf = false;
        const QStringList lines = fixtures::read_lines(path, &crlf);
        QVERIFY(crlf);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).startsWith("Parameters changed on date: "));
        QCOMPARE(t->dialogs.file_requests.last().filter, QString("Text Files (*.txt)"));
    }

    // Shows VoltageForm with one of its parts, plus the power-management page. The list icon must
    // hide the page, its frame and the main window, and open the parameter list.
    void list_icon_hides_the_pages_and_their_frames() {
        load_single();
        auto* voltage = page_of("VoltageForm");
        auto* pms = page_of("PMSForm");
        auto* list = stand_in("paralist");
        voltage->open();
        voltage->show_part(2);
        pms->show();
        diary->list_icon_click();
        QVERIFY(!voltage->isVisible());
        QVERIFY(voltage->sub_pages[0]->isHidden());
        QVERIFY(!main->isVisible());
        QVERIFY(pms->isVisible());  // the power-management page stays shown
        QVERIFY(list->isVisible());
    }

    // With every window of the program standing in, each icon hides exactly its set.
    void each_icon_hides_its_windows_data() {
        // Each row gives an index into Image1..Image3, the forms that must end hidden, and the
        // form that must end visible, empty when none is checked. Form1 and MainForm are hidden by
        // every icon; the device-page icon leaves the device pages up.
        QTest::addColumn<int>("icon");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QString>("opened");
        const QStringList pages = {"ConsumerForm",  "Currentlist", "Devicetypeform", "EarthFaultForm", "FrequencyForm",
                                   "InternalForm",  "Loadform",    "Safetyform",     "RatedForm",      "Spareform",
                                   "StartStopForm", "SyncroForm",  "TrasformerForm", "TripForm",       "VoltageForm"};
        const QStringList device_pages = {"Currentform", "EditGroup", "EMGeneratorForm", "GraphicForm", "TrasSform"};
        const QStringList always = {"Form1", "MainForm"};
        QTest::newRow("list") << 0 << always + QStringList{"SearchADV", "Bitmasksearchform"} + pages + device_pages
                              << "paralist";
        QTest::newRow("search") << 1 << always + QStringList{"paralist", "Form2"} + pages + device_pages << "SearchADV";
        QTest::newRow("device page") << 2
                                     << always + QStringList{"paralist", "SearchADV", "Form2", "Bitmasksearchform"} +
                                            pages
                                     << "";
    }
    void each_icon_hides_its_windows() {
        QFETCH(int, icon);
        QFETCH(QStringList, hidden);
        QFETCH(QString, opened);
        load_single();
        for (const KnownWindow& w : known_windows()) stand_in(w.form_name);
        QList<SubPage*> frames;
        for (Form* w : t->windows.all()) {
            w->show();
            if (auto* page = qobject_cast<StandInPage*>(w))
                for (SubPage* s : page->sub_pages) frames << s;
        }
        for (SubPage* s : frames) s->show();
        ClickLabel* icons[] = {diary->Image1, diary->Image2, diary->Image3};
        QTest::mouseClick(icons[icon], Qt::LeftButton);
        QStringList gone;
        for (Form* w : t->windows.all())
            if (w->isHidden()) gone << w->form_name();
        // Checked only for rows that name a window to open.
        if (!opened.isEmpty()) QVERIFY(t->windows.find(opened)->isVisible());
        std::sort(gone.begin(), gone.end());
        std::sort(hidden.begin(), hidden.end());
        QCOMPARE(gone, hidden);
        QStringList frames_gone;
        for (SubPage* s : frames)
            if (s->isHidden()) frames_gone << s->objectName();
        std::sort(frames_gone.begin(), frames_gone.end());
        // The same eight frames end hidden whichever icon is clicked.
        QCOMPARE(frames_gone, (QStringList{"Frame111", "Frame131", "Frame31", "Frame51", "Frame61", "Frame71",
                                           "Frame81", "Frame91"}));
    }

    // With every window of the program standing in, the chooser runs the activation of the
    // shown window again exactly where the window asks for it.
    void the_chooser_refreshes_the_windows_that_ask_for_it() {
        // For each window that counts activations and is not a device page, that window is made
        // the actual page and the chooser is flipped. The window is recorded if its activation
        // count grew.
        load_project(2);
        for (const KnownWindow& w : known_windows()) stand_in(w.form_name);
        QStringList refreshed;
        for (Form* w : t->windows.all()) {
            // Device pages are left out here; a device page gets a different response, covered by
            // chooser_on_a_device_page_opens_the_new_devices_page.
            if (activations_of(w) < 0 || w->traits().device_page) continue;
            t->state.actual_page_form = w;
            const int before = activations_of(w);
            // Alternating between indexes 0 and 1 makes every step a real change. QComboBox
            // signals only when the index actually changes.
            diary->actual_device->setCurrentIndex(diary->actual_device->currentIndex() == 0 ? 1 : 0);
            if (activations_of(w) > before) refreshed << w->form_name();
        }
        std::sort(refreshed.begin(), refreshed.end());
        QStringList expected = {"FrequencyForm",
                                "ConsumerForm",
                                "Currentlist",
                                "Devicetypeform",
                                "EarthFaultForm",
                                "InternalForm",
                                "paralist",
                                "Loadform",
                                "Safetyform",
                                "RatedForm",
                                "SearchADV",
                                "Spareform",
                                "StartStopForm",
                                "SyncroForm",
                                "TrasformerForm",
                                "TripForm",
                                "VoltageForm",
                                "Voltage_CTRL_Form",
                                "Shore_connection_Form",
                                "PMSForm",
                                "CommunicationForm",
                                "Arc_monitoring_form"};
        // The expected list is written unsorted, so it is sorted before the comparison.
        std::sort(expected.begin(), expected.end());
        QCOMPARE(refreshed, expected);
    }

    // With three devices the diary widens to 700 and shows its chooser, and the main window offers
    // compare. Chooser index 1 selects device 2 (0-based index, 1-based device numbers). The grid
    // then shows D2's parameter 5 as 20, and the open page is activated once more.
    void project_layout_and_device_chooser() {
        load_project(3);
        QCOMPARE(diary->width(), 700);
        QVERIFY(!diary->actual_device->isHidden());
        QCOMPARE(diary->actual_device->count(), 3);
        QCOMPARE(diary->selected_device_number(), 1);
        QVERIFY(!main->compare.caption->isHidden());
        QVERIFY(main->compare_area->isEnabled());

        auto* voltage = page_of("VoltageForm");
        voltage->open();
        const int fills = voltage->activations;
        diary->actual_device->setCurrentIndex(1);
        QCOMPARE(t->state.current_device, 2);
        QCOMPARE(t->state.grid_device, 2);
        QCOMPARE(t->state.grid1.cell(kValue, 5), QString("20"));
        QCOMPARE(voltage->activations, fills + 1);
        QCOMPARE(diary->copied_device->text(), QString("Parameters are taken\nfrom:D2"));
    }

    // With a transfer marked running the choice is refused: the selection, grid and current device
    // all stay on device 1, and one box explains why.
    void chooser_waits_for_a_running_transfer() {
        load_project(2);
        t->state.link.transfer_running = true;
        diary->actual_device->setCurrentIndex(1);
        QCOMPARE(diary->selected_device_number(), 1);
        QCOMPARE(t->state.grid_device, 1);
        QCOMPARE(t->state.current_device, 1);
        QCOMPARE(t->state.grid1.cell(kValue, 5), QString("10"));
        QCOMPARE(t->dialogs.texts(),
                 QStringList{"A transfer with the KEL is running. Choose another device when it has ended."});
        t->state.link.transfer_running = false;
        // The refused choice put the chooser back on index 0, so setting index 1 again is a real
        // change and now goes through.
        diary->actual_device->setCurrentIndex(1);
        QCOMPARE(t->state.grid_device, 2);
    }

    // The power-management page shows the new device too, so none of its clicks decides on
    // the bits of the device shown before.
    void chooser_refreshes_the_power_management_page() {
        // One extra activation of the power-management page proves it was refreshed for device 2.
        load_project(2);
        auto* pms = page_of("PMSForm");
        pms->open();
        const int fills = pms->activations;
        diary->actual_device->setCurrentIndex(1);
        QCOMPARE(pms->activations, fills + 1);
        QCOMPARE(t->state.grid_device, 2);
    }

    // show_device_page is replaced by a recorder that reports success. The chooser must hide the
    // open device page and ask exactly once for the new device's page, with the DeviceChooser
    // entry.
    void chooser_on_a_device_page_opens_the_new_devices_page() {
        load_project(2);
        auto* tie = page_of("Currentform");
        QList<DevicePageEntry> calls;
        t->windows.show_device_page = [&](DevicePageEntry e) {
            calls << e;
            return true;
        };
        tie->open();
        diary->actual_device->setCurrentIndex(1);
        QVERIFY(!tie->isVisible());
        QCOMPARE(calls, QList<DevicePageEntry>{DevicePageEntry::DeviceChooser});
    }

    // Laid out at 16 pixels; "New Device" grows to 20 under the pointer, "Save as" too, and
    // then "New Device" is small again with its entry closed.
    void new_device_and_save_as_grow_under_the_pointer() {
        load_project(2);
        QCOMPARE(diary->new_device->font().pixelSize(), 16);
        QCOMPARE(diary->save_as->font().pixelSize(), 16);
        // The enter event is sent directly, so no real pointer movement is needed to trigger the
        // growth.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(diary->new_device, &enter);
        QCOMPARE(diary->new_device->font().pixelSize(), 20);
        QTest::mouseClick(diary->new_device, Qt::LeftButton);
        QVERIFY(!diary->Accept->isHidden());
        // Entering "Save as" grows it and shrinks "New Device" back to 16, which also closes the
        // entry (Accept hidden).
        QApplication::sendEvent(diary->save_as, &enter);
        QCOMPARE(diary->save_as->font().pixelSize(), 20);
        QCOMPARE(diary->new_device->font().pixelSize(), 16);
        QVERIFY(diary->Accept->isHidden());
    }

    // The entry starts with the text "new_device_name". Accept appends the typed name as a third
    // device, chooses it (current_device 3) and closes the entry.
    void new_device_entry_adds_and_chooses_the_device() {
        load_project(2);
        QTest::mouseClick(diary->new_device, Qt::LeftButton);
        QVERIFY(!diary->Accept->isHidden());
        QCOMPARE(diary->new_device_name->text(), QString("new_device_name"));
        diary->new_device_name->setText("New_1");
        QTest::mouseClick(diary->Accept, Qt::LeftButton);
        QCOMPARE(diary->actual_device->count(), 3);
        QCOMPARE(diary->actual_device->currentText(), QString("New_1"));
        QCOMPARE(t->state.current_device, 3);
        QVERIFY(diary->Accept->isHidden());
    }
};

// QTEST_MAIN builds the application object and runs each private slot of DiaryTest in turn, once
// for each data row where a slot has a _data companion.
QTEST_MAIN(DiaryTest)
#include "tst_diary.moc"
