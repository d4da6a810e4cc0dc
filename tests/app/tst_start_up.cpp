// Start-up: every window once, in the fixed order, and the windows bound to the link.
#include "app/create_windows.h"
#include "core/connection_form.h"
#include "core/diary_form.h"
#include "core/main_form.h"
#include "core/memo_guard.h"
#include "core/menu_left_form.h"
#include "core/page_def.h"
#include "core/screen.h"
#include "devices/devicetype_page.h"
#include "management/internal_page.h"
#include "tests/support/fixtures.h"
#include "tests/support/stand_ins.h"
#include "tests/support/test_app.h"
#include "tools/paralist.h"

#include <QtTest>

class StartUpTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> t;

    template <class T>
    T* window(const char* name) {
        return t->windows.get<T>(name);
    }
    void load() {
        t->dialogs.files = {fixtures::write_file(t->start.path(), "G1.kdx", fixtures::parameter_lines(512))};
        window<TMainForm>("MainForm")->load_file();
        t->dialogs.clear();
    }

private slots:
    void init() {
        set_screen_override(1200);
        t = std::make_unique<TestApp>();
        create_windows(t->app);
    }
    void cleanup() {
        qDeleteAll(t->windows.all());
        t.reset();
        set_screen_override(0);
    }

    void windows_are_created_once_in_the_fixed_order() {
        QStringList names;
        for (Form* w : t->windows.all()) names << w->form_name();
        // Every window of the program, each once, in the fixed order.
        QStringList expected;
        for (const KnownWindow& k : known_windows()) expected << k.form_name;
        QCOMPARE(names, expected);
        QCOMPARE(names.size(), 39);
        QCOMPARE(names.first(), QString("MainForm"));
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        QCOMPARE(window<TMainForm>("MainForm")->windowTitle(), QString("Tarvelo"));
        QCOMPARE(window<Form>("VoltageForm")->size(), QSize(1280, 995));  // the main window's size
    }

    // What each window says about itself is what the program's description gives it, and
    // the windows come in the order of that description.
    void every_window_says_what_it_is() {
        int last = -1;
        for (Form* w : t->windows.all()) {
            const KnownWindow* known = known_window(w->form_name());
            QVERIFY2(known, qPrintable(w->form_name()));
            QCOMPARE(describe(w->traits()), describe(known->traits));
            const int at = int(known - known_windows().data());
            QVERIFY2(at > last, qPrintable(w->form_name()));
            last = at;
        }
    }

    // Every entry a window declares is one of the frame's captions, and no two pages share
    // one but the device pages' "Busbar number".
    void declared_entries_are_entries_of_the_frame() {
        QStringList captions;
        for (const auto& e : TMenu_left_form::entries()) captions << e.caption;
        QStringList seen;
        for (const KnownWindow& w : known_windows()) {
            const QString entry = w.traits.menu_entry;
            if (entry.isEmpty()) continue;
            QVERIFY2(captions.contains(entry), qPrintable(entry));
            if (!w.traits.device_page) {
                QVERIFY2(!seen.contains(entry), qPrintable(entry));
                seen << entry;
            }
        }
        QCOMPARE(seen.size() + 1, captions.size());  // "Busbar number" opens the device pages
    }

    // Start-up leaves the table pages' controls unbuilt; the first showing or the first
    // question for a control builds them, and only once, so nothing stands or stores twice.
    void pages_build_their_controls_once_when_first_needed() {
        load();
        QList<TablePage*> pages;
        for (Form* w : t->windows.all())
            if (auto* p = qobject_cast<TablePage*>(w)) pages << p;
        QVERIFY(pages.size() > 20);
        for (TablePage* p : pages) {
            QVERIFY2(!p->built(), qPrintable(p->form_name()));
            QVERIFY2(p->findChildren<FieldEdit*>().isEmpty(), qPrintable(p->form_name()));
        }
        auto* frequency = window<TablePage>("FrequencyForm");
        QVERIFY(frequency->field("Edit1"));  // asked before it was ever shown
        QVERIFY(frequency->built());
        for (TablePage* p : pages) {
            p->open();
            const qsizetype controls = p->findChildren<QWidget*>().size();
            QVERIFY2(controls > 10, qPrintable(p->form_name()));
            p->hide();
            p->open();
            QCOMPARE(p->findChildren<QWidget*>().size(), controls);
            p->hide();
        }
    }

    // The memo guards of the two pages with a memo are made when the page is first shown,
    // in time for its activation to start them; the main window's stops them.
    void a_memo_guard_made_at_the_first_showing_runs_from_it_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("power management") << "PMSForm";
        QTest::newRow("emergency generator") << "EMGeneratorForm";
    }
    void a_memo_guard_made_at_the_first_showing_runs_from_it() {
        QFETCH(QString, name);
        load();
        auto* page = window<PageForm>(qPrintable(name));
        QVERIFY(!page->memo_guard);
        page->open();
        QVERIFY(page->memo_guard);
        QVERIFY(page->memo_guard->running());
        window<TMainForm>("MainForm")->open();
        QVERIFY(!page->memo_guard->running());
    }

    // The device-type page sets the title and picks the picture of the transformer-group
    // page, which may not have been shown yet: its first showing shows them.
    void a_type_chosen_before_the_group_page_was_shown_picks_its_picture() {
        load();
        window<TDevicetypeform>("Devicetypeform")->choose_type(13);  // "    Motor"
        auto* group = window<TablePage>("EditGroup");
        group->open();
        QStringList shown;
        for (const char* name : {"Image2", "Image3", "Image4"})
            if (!group->findChild<QWidget*>(name)->isHidden()) shown << name;
        QCOMPARE(shown, QStringList{"Image3"});
        QCOMPARE(group->label("Label9")->text(), QString("Motor"));
    }

    // "Activate" of the CAN part turns silver 1 s after start-up, also on a page first
    // shown later.
    void a_page_built_late_takes_the_colour_its_timer_gave() {
        auto* internal = window<TInternalForm>("InternalForm");
        QTRY_VERIFY_WITH_TIMEOUT(!internal->Timer1.isActive(), 3000);
        QVERIFY(!internal->built());
        internal->build_now();
        QCOMPARE(internal->label("Label44", 3)->palette().color(QPalette::WindowText), QColor(192, 192, 192));
    }

    void the_diary_and_the_main_window_follow_the_link() {
        auto* main = window<TMainForm>("MainForm");
        auto* diary = window<TDiaryform>("Diaryform");
        KelLink& link = window<TForm1>("Form1")->link();
        load();
        emit link.connected_changed(true);
        QCOMPARE(diary->windowTitle(), QString("Online"));
        QVERIFY(!main->disconnect_caption.caption->isHidden());
        QVERIFY(main->connect_caption.caption->isHidden());
        emit link.upload_caption_changed("uploading...");
        QCOMPARE(diary->upload->text(), QString("uploading..."));
        emit link.connected_changed(false);
        QCOMPARE(diary->windowTitle(), QString("OFFLINE"));
        QVERIFY(!main->connect_caption.caption->isHidden());
    }

    void upload_and_update_reach_the_link() {
        load();
        auto* diary = window<TDiaryform>("Diaryform");
        QTest::mouseClick(diary->upload, Qt::LeftButton);
        QCOMPARE(t->dialogs.texts(), QStringList{"Open Comport please"});
        t->dialogs.clear();
        QTest::mouseClick(diary->update, Qt::LeftButton);
        QCOMPARE(t->dialogs.texts(), QStringList{"Please select com first and open it"});
    }

    void a_read_block_refills_the_list_without_showing_it() {
        load();
        auto* main = window<TMainForm>("MainForm");
        auto* list = window<Tparalist>("paralist");
        main->open();
        t->state.grid1.set_cell(kLoaded, 2, "read");
        emit window<TForm1>("Form1")->link().pages_refresh_requested();
        QCOMPARE(list->field(2, 1)->text(), QString("read"));
        QCOMPARE(t->state.actual_page_form.data(), main);
        QVERIFY(!list->isVisible());
    }

    void connect_asks_for_the_access_code() {
        load();
        auto* main = window<TMainForm>("MainForm");
        main->show();
        QTest::mouseClick(main->connect_caption.caption, Qt::LeftButton);
        QVERIFY(window<Form>("passwordform")->isVisible());
        QVERIFY(!window<Form>("Form1")->isVisible());
    }
};

QTEST_MAIN(StartUpTest)
#include "tst_start_up.moc"
