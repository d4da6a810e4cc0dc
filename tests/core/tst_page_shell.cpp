// The page shell, the navigation frame and the gradient.
#include "core/menu_left_form.h"
#include "core/screen.h"
#include "tests/support/page_test.h"

#include <QScrollBar>
#include <QtTest>

namespace {
// The pointer passing over the frame's background picture.
void hover_background(TMenu_left_form* menu) {
    // A move with no button held, at a point on the background picture, is what the tests use to
    // make the frame drop any hover enlargement and to re-read whether Overview may be clicked.
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 45), QPointF(100, 45), Qt::NoButton, {}, {});
    QApplication::sendEvent(menu->Image1, &move);
}

// Gives each visible entry as its trimmed caption, "@" and its y position, top to bottom, so a
// test checks both which entries show and where they sit; an all-hidden menu gives an empty list.
QStringList shown_entries(TMenu_left_form* menu) {
    QList<ClickLabel*> labels;
    for (const auto& e : TMenu_left_form::entries())
        if (!menu->entry(e.caption)->isHidden()) labels.append(menu->entry(e.caption));
    // Sorting by y gives screen order, which is the order the expected first and last strings
    // describe.
    std::sort(labels.begin(), labels.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    QStringList out;
    for (auto* l : labels) out << l->text().trimmed() + "@" + QString::number(l->y());
    return out;
}
}  // namespace

// The shell on stand-in pages, which have the shell and the traits of their names.
class PageShellTest : public WindowTest {
    Q_OBJECT
    // The shell under test, built as its first showing builds it.
    StandInPage* page_of(const QString& name) {
        // stand_in is taken to return a StandInPage here; build_now builds the shell at once, so
        // the menu, buttons and sub pages exist before any open().
        auto* page = static_cast<StandInPage*>(stand_in(name));
        page->build_now();
        return page;
    }

private slots:
    // Entries sit 60 pixels apart from y 0: with 201 rows 19 remain, the last at 18 × 60 = 1080;
    // from 202 rows all 22 show, the last at 21 × 60 = 1260, and 513 gives the same list as 202.
    void small_parameter_sets_hide_three_entries_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("last");
        QTest::newRow("201") << 201 << "Breakers@0" << 19 << "Voltage@1080";
        QTest::newRow("202") << 202 << "Arc Monitoring@0" << 22 << "Voltage Control@1260";
        QTest::newRow("513") << 513 << "Arc Monitoring@0" << 22 << "Voltage Control@1260";
    }
    void small_parameter_sets_hide_three_entries() {
        QFETCH(int, rows);
        QFETCH(QString, first);
        QFETCH(int, count);
        QFETCH(QString, last);
        // Set before the page is built and opened, so both see this row count.
        t->state.row_count = rows;
        auto* page = page_of("VoltageForm");
        page->open();
        const QStringList entries = shown_entries(page->Menu_left_form1);
        QCOMPARE(entries.size(), count);
        QCOMPARE(entries.first(), first);
        QCOMPARE(entries.last(), last);
        // For the 201 row the top entry has changed to Breakers, and Communication and Voltage
        // Control must not be listed either.
        if (rows < 202) {
            QVERIFY(!entries.join(",").contains("Communication"));
            QVERIFY(!entries.join(",").contains("Voltage Control"));
        }
    }

    // The stored position 12, 34 is where opening places the page; leaving the page writes its
    // position back, so the next page opens where this one was left.
    void activation_records_the_page_and_marks_its_entry() {
        t->state.Paleft = 12;
        t->state.Patop = 34;
        auto* page = page_of("FrequencyForm");
        page->open();
        QCOMPARE(t->state.actual_page_name, QString("FrequencyForm"));
        QCOMPARE(t->state.actual_page_form.data(), page);
        QCOMPARE(page->pos(), QPoint(12, 34));
        QCOMPARE(page->activations, 1);
        // The entry of the page shown is marked yellow at 32 pixels, while other entries stay
        // white.
        ClickLabel* entry = page->Menu_left_form1->entry("Frequency");
        QCOMPARE(entry->palette().color(QPalette::WindowText), QColor(255, 255, 0));
        QCOMPARE(entry->font().pixelSize(), 32);
        QCOMPARE(page->Menu_left_form1->entry("Voltage")->palette().color(QPalette::WindowText), QColor(Qt::white));
        page->move(70, 80);
        page->form_deactivate();
        QCOMPARE(t->state.Paleft, 70);
        QCOMPARE(t->state.Patop, 80);
    }

    // Currentform marks the Busbar number entry, and its Current entry stays white.
    void device_pages_mark_busbar_number() {
        auto* page = page_of("Currentform");
        page->open();
        QCOMPARE(page->Menu_left_form1->entry("Busbar number")->palette().color(QPalette::WindowText),
                 QColor(255, 255, 0));
        QCOMPARE(page->Menu_left_form1->entry("Current")->palette().color(QPalette::WindowText), QColor(Qt::white));
    }

    // Clicking an entry closes the shown page before opening the target, so afterwards the target
    // is shown and the previous page is not.
    void entry_closes_the_shown_page_and_opens_its_target() {
        auto* tie = page_of("Currentform");
        auto* voltage = page_of("VoltageForm");
        tie->open();
        QTest::mouseClick(tie->Menu_left_form1->entry("Voltage"), Qt::LeftButton);
        QVERIFY(!tie->isVisible());
        QVERIFY(voltage->isVisible());
        QVERIFY(main->isVisible());  // closing a page shows the main window beneath
        QCOMPARE(t->state.actual_page_name, QString("VoltageForm"));
    }

    // Index 0 is Arc Monitoring, for which no page was built: the shown page still closes, but
    // actual_page_name keeps the old name since no other page was activated.
    void entry_of_a_page_not_built_opens_nothing() {
        auto* voltage = page_of("VoltageForm");
        voltage->open();
        voltage->Menu_left_form1->entry_click(0);  // "Arc Monitoring"
        QVERIFY(!voltage->isVisible());
        QCOMPARE(t->state.actual_page_name, QString("VoltageForm"));
    }

    // Each wheel(-120) moves one entry, 60 pixels, so five steps put the top entry at −300. The
    // position lives in shared state, so Frequency, opened by entry 7, starts at 5. Two more steps
    // stop at 6, the highest position here, and nine steps back stop at 0.
    void wheel_scroll_carries_over_to_the_next_page() {
        auto* voltage = page_of("VoltageForm");
        auto* frequency = page_of("FrequencyForm");
        voltage->open();
        for (int i = 0; i < 5; ++i) voltage->Menu_left_form1->wheel(-120);
        QCOMPARE(t->state.menu_scroll_position, 5);
        QCOMPARE(voltage->Menu_left_form1->entry("Arc Monitoring")->y(), -300);
        voltage->Menu_left_form1->entry_click(7);  // "Frequency"
        QCOMPARE(frequency->Menu_left_form1->ScrollBar1->value(), 5);
        QCOMPARE(frequency->Menu_left_form1->entry("Arc Monitoring")->y(), -300);
        frequency->Menu_left_form1->wheel(-120);
        frequency->Menu_left_form1->wheel(-120);
        QCOMPARE(t->state.menu_scroll_position, 6);
        for (int i = 0; i < 9; ++i) frequency->Menu_left_form1->wheel(120);
        QCOMPARE(t->state.menu_scroll_position, 0);
    }

    // A wheel turn over the page's canvas, away from the menu, still scrolls the menu one step.
    void wheel_over_the_page_scrolls_the_menu() {
        auto* page = page_of("VoltageForm");
        page->open();
        QWheelEvent wheel(QPointF(600, 400), QPointF(600, 400), {}, QPoint(0, -120), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(page->canvas(), &wheel);
        QCOMPARE(t->state.menu_scroll_position, 1);
    }

    // Outside project mode Overview is disabled and entry_click(13), its index, opens nothing; the
    // second hover after setting project_mode lets the frame pick up the flag before the click.
    void overview_responds_only_in_a_project() {
        auto* page = page_of("VoltageForm");
        auto* overview = page_of("Overviewform");
        page->open();
        TMenu_left_form* menu = page->Menu_left_form1;
        hover_background(menu);
        QVERIFY(!menu->entry("Overview")->isEnabled());
        menu->entry_click(13);
        QVERIFY(!overview->isVisible());
        t->state.project_mode = true;
        hover_background(menu);
        QVERIFY(menu->entry("Overview")->isEnabled());
        QTest::mouseClick(menu->entry("Overview"), Qt::LeftButton);
        QVERIFY(overview->isVisible());
    }

    // Overview is drawn grey (180, 180, 180) while disabled and turns white at 32 pixels when
    // entered; the later move over the picture returns hovered entries to 21 pixels.
    void hover_enlarges_entries_and_the_background_restores_them() {
        auto* page = page_of("VoltageForm");
        page->open();
        TMenu_left_form* menu = page->Menu_left_form1;
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(menu->entry("Rated"), &enter);
        QCOMPARE(menu->entry("Rated")->font().pixelSize(), 32);
        QCOMPARE(menu->entry("Overview")->palette().color(QPalette::WindowText), QColor(180, 180, 180));
        QApplication::sendEvent(menu->entry("Overview"), &enter);
        QCOMPARE(menu->entry("Overview")->font().pixelSize(), 32);
        QCOMPARE(menu->entry("Overview")->palette().color(QPalette::WindowText), QColor(Qt::white));
        hover_background(menu);
        QCOMPARE(menu->entry("Rated")->font().pixelSize(), 21);
        QCOMPARE(menu->entry("Voltage")->font().pixelSize(), 32);  // the page shown now keeps its mark
    }

    // The main window is hidden before each open so that its visibility afterwards comes from the
    // Home button and then from close().
    void home_and_close_show_the_main_window() {
        auto* page = page_of("VoltageForm");
        main->hide();
        page->open();
        QTest::mouseClick(page->home, Qt::LeftButton);
        QVERIFY(!page->isVisible());
        QVERIFY(main->isVisible());
        main->hide();
        page->open();
        page->close();
        QVERIFY(main->isVisible());
    }

    // Loadform has three parts: the page itself is part 1, sub_pages[0] and [1] are parts 2 and 3,
    // placed at x 282 and hidden until reached. Previous is disabled on part 1 and Next on part 3,
    // and each part's own buttons move by one.
    void sub_pages_and_their_counters() {
        auto* page = page_of("Loadform");
        page->open();
        QCOMPARE(page->counter->text(), QString("1/3"));
        QVERIFY(!page->previous->isEnabled());
        QVERIFY(page->next->isEnabled());
        SubPage* two = page->sub_pages[0];
        SubPage* three = page->sub_pages[1];
        QCOMPARE(two->counter->text(), QString("2/3"));
        QCOMPARE(three->counter->text(), QString("3/3"));
        QVERIFY(!three->next->isEnabled());
        QCOMPARE(two->x(), 282);
        QVERIFY(two->isHidden() && three->isHidden());
        QTest::mouseClick(page->next, Qt::LeftButton);
        QCOMPARE(page->shown_part(), 2);
        QTest::mouseClick(two->next, Qt::LeftButton);
        QCOMPARE(page->shown_part(), 3);
        QTest::mouseClick(three->previous, Qt::LeftButton);
        QCOMPARE(page->shown_part(), 2);
        QTest::mouseClick(two->home, Qt::LeftButton);
        QVERIFY(!page->isVisible());
        page->open();
        QCOMPARE(page->shown_part(), 2);  // a page reopens with the part it was left on
        QTest::mouseClick(two->previous, Qt::LeftButton);
        QCOMPARE(page->shown_part(), 1);
    }

    // Counters are set when the page is built, so they are checked without opening it.
    void two_parts_count_1_2() {
        auto* page = page_of("VoltageForm");
        QCOMPARE(page->counter->text(), QString("1/2"));
        QCOMPARE(page->sub_pages[0]->counter->text(), QString("2/2"));
        QVERIFY(!page->sub_pages[0]->next->isEnabled());
    }

    // On a screen lower than the page, the page is as high as the screen, so its scroll
    // range reaches all of it; the background picture reaches the screen's height only on
    // the pages that ask for it.
    void low_screens_scroll_pages_data() {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("stretched");
        // Columns: screen height forced by the override, expected scroll range, page height and
        // picture height of a background_to_screen page. Only the 1050 row has no scroll range,
        // and there that picture stays at 995.
        QTest::newRow("1024") << 1024 << 1280 << 995 << 1024;
        QTest::newRow("768") << 768 << 1280 << 768 << 768;
        QTest::newRow("600") << 600 << 1500 << 600 << 600;
        QTest::newRow("1050") << 1050 << 0 << 995 << 995;
    }
    void low_screens_scroll_pages() {
        QFETCH(int, screen);
        QFETCH(int, range);
        QFETCH(int, height);
        QFETCH(int, stretched);
        // The override comes before page_of, which builds the page, and before TallForm is made.
        set_screen_override(screen);
        auto* page = page_of("SyncroForm");
        QCOMPARE(page->height(), height);
        QCOMPARE(page->scroll_range(), range);
        QCOMPARE(page->vertical_scroll_bar_shown(), range > 0);
        // SyncroForm's picture stays 995 high on every screen in the table.
        QCOMPARE(page->background->height(), 995);
        // Made directly with background_to_screen to compare against SyncroForm, whose picture
        // does not follow the screen.
        auto* tall = t->make<PageForm>(QString("TallForm"), PageForm::Options{.background_to_screen = true});
        QCOMPARE(tall->background->height(), stretched);
        QCOMPARE(tall->height(), height);
    }

    void gradient_bands_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("strips");
        QTest::addColumn<int>("strip_height");
        // Columns: area height, colour depth in bits, expected strip count and strip height.
        // Strips lie back to back from 0, so strip 1 starts at the first strip's height, 4 for 995
        // at 32 bits.
        QTest::newRow("995 at 32 bits") << 995 << 32 << 251 << 4;
        QTest::newRow("995 at 8 bits") << 995 << 8 << 51 << 20;
        QTest::newRow("995 at 4 bits") << 995 << 4 << 5 << 249;
        QTest::newRow("100 high") << 100 << 32 << 101 << 2;
    }
    void gradient_bands() {
        QFETCH(int, height);
        QFETCH(int, depth);
        QFETCH(int, strips);
        QFETCH(int, strip_height);
        const auto s = gradient_strips(height, depth, QColor(120, 120, 120), QColor(20, 20, 20));
        QCOMPARE(s.size(), strips);
        QCOMPARE(s[1].top, strip_height);
        QCOMPARE(s[0].height, strip_height);
        // The first and last strips take the two given colours exactly, and the last strip may run
        // past the requested height but never stop short of it.
        QCOMPARE(s.first().colour, QColor(120, 120, 120));
        QCOMPARE(s.last().colour, QColor(20, 20, 20));
        QVERIFY(s.last().top + s.last().height >= height);
    }
};

// QTEST_MAIN creates a full application object, which the widget pages and the sent mouse and
// wheel events need.
QTEST_MAIN(PageShellTest)
#include "tst_page_shell.moc"
