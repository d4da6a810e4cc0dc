// The parameter list: rows, typing, paging and its links.
#include "core/diary_form.h"
#include "core/html_page.h"
#include "core/model/integer_text.h"
#include "core/model/parameter_file.h"
#include "core/model/tracker.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/page_test.h"
#include "tools/paralist.h"

#include <QComboBox>
#include <QtTest>

using namespace expected;

namespace {}

// Tests of the Tparalist page built on PageTest; list is a reference to the base's page pointer,
// so it always names the same page object the base fixture holds.
class ParalistTest : public PageTest<Tparalist> {
    Q_OBJECT
    Tparalist*& list = page;
    // Replaces the base hook's table with 100 parameters from the fixture; slots that need another
    // size call load or load_parameters themselves before opening the list.
    void fill_table() override { load_parameters(100); }

    // Writes lines as G1.kdx into the start folder, queues that path as the file dialog's answer,
    // loads it through main, then clears the dialog record so nothing recorded while loading
    // reaches the test's own checks of dialogs.texts().
    void load(const QStringList& lines) {
        t->dialogs.files = {fixtures::write_file(t->start.path(), "G1.kdx", lines)};
        main->load_file();
        t->dialogs.clear();
    }
    // A set of count parameters whose limits are 0..1000.
    void load_parameters(int count) { load(fixtures::parameter_lines(count)); }
    // Takes a visible row 1 to 20, not a parameter number: after go_to(91), value(10) is the field
    // of parameter 100.
    FieldEdit* value(int k) { return list->field(k, 2); }
    // Column 0 of visible row k holds the parameter number; it is empty for rows past the table's
    // end.
    QString number(int k) { return list->field(k, 0)->text(); }
    // Pages one row per click until first_row equals first; first must be reachable by Down, at
    // most row_count - 20, because Down stops at the last full window.
    void go_to(int first) {
        while (list->first_row() < first) list->BT_DownClick();
        while (list->first_row() > first) list->BT_UpClick();
    }

private slots:
    // On opening, the list shows rows 1 to 20 and records itself as the actual page; the checks
    // pin field texts, object names, shading and sizes.
    void opens_on_parameters_1_to_20() {
        main->list_click();
        QVERIFY(list->isVisible());
        QCOMPARE(number(1), QString("1"));
        QCOMPARE(number(20), QString("20"));
        QVERIFY(!list->BT_Up->isEnabled());
        QVERIFY(list->BT_Down->isEnabled());
        QCOMPARE(t->state.actual_page_form.data(), list);
        // Column 2 is the value field, column 5 the comment with its unit.
        QCOMPARE(list->field(10, 2)->text(), QString("$000A"));
        QCOMPARE(list->field(3, 5)->text(), QString(" Parameter 3 [s]"));
        // A field reached through findChild by its object name must be the same widget field(row,
        // column) returns.
        QCOMPARE(list->findChild<FieldEdit*>("Edit117"), list->field(20, 2));
        QCOMPARE(list->findChild<FieldEdit*>("spalte1"), list->field(1, 0));
        QCOMPARE(list->findChild<FieldEdit*>("Edit120"), list->field(20, 5));
        // Row shading is compared to exact colours: row 1's number cell is lighter than row 20's.
        QCOMPARE(list->field(1, 0)->palette().color(QPalette::Base), QColor(113, 113, 113));
        QCOMPARE(list->field(20, 0)->palette().color(QPalette::Base), QColor(51, 51, 51));
        QCOMPARE(list->field(1, 5)->width(), 700);
        QVERIFY(list->field(1, 5)->geometry().right() < list->canvas()->width());  // whole on the page
    }

    // Typed at a person's speed into "Par.New" of parameter 15 (15, limits 0 to 1000): each
    // key reaches the field and nothing is said until Enter ends the entry; then one box
    // speaks of the text it ends with. A refused entry leaves 15 as it was.
    void typing_stores_each_keystroke_data() {
        // Each row gives the typed text, the table cell after Enter, the boxes shown and the field
        // text left behind.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("shown");
        // The limit warning names the parameter twice, once with its comment and unit, and quotes
        // the limits 0...1000.
        const QString over = "Parameter 15  Parameter 15 [s] outside from the limits (0...1000).";
        QTest::newRow("12, checked at the end") << "12"
                                                << "12" << QStringList{} << "12";
        QTest::newRow("out of limits warns once at the end") << "1234"
                                                             << "1234" << QStringList{over} << "1234";
        QTest::newRow("letters refused") << "7a"
                                         << "15" << QStringList{kInvalid} << "15";
        QTest::newRow("a letter between digits refused") << "1x5"
                                                         << "15" << QStringList{kInvalid} << "15";
        QTest::newRow("a dollar after digits refused") << "3$"
                                                       << "15" << QStringList{kInvalid} << "15";
        // $7d0 is 2000, over 1000, so it warns; the cell holds the hex in capitals while the field
        // keeps the lowercase as typed.
        QTest::newRow("a dollar value checked as its number") << "$7d0"
                                                              << "$7D0" << QStringList{over} << "$7d0";
        QTest::newRow("a dollar value within the limits") << "$00ff"
                                                          << "$00FF" << QStringList{} << "$00ff";
        // The field takes at most five characters, so 123456 becomes 12345, still over the limit.
        QTest::newRow("only five characters typed") << "123456"
                                                    << "12345" << QStringList{over} << "12345";
    }
    void typing_stores_each_keystroke() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QStringList, messages);
        QFETCH(QString, shown);
        main->list_click();
        t->dialogs.clear();
        keys(value(15), typed, kKeyDelay);
        // left(5) follows the five-character limit; for every shorter text it is the whole text.
        QCOMPARE(value(15)->text(), typed.left(5));  // every key reached the field
        // Nothing is shown while typing: checks wait for the end of the entry.
        QVERIFY(t->dialogs.texts().isEmpty());
        QTest::keyClick(value(15), Qt::Key_Return);
        // cell takes a parameter number and reads the table, not the field.
        QCOMPARE(cell(15), stored);
        QCOMPARE(t->dialogs.texts(), messages);
        QCOMPARE(value(15)->text(), shown);
    }

    // A text the save would not write is refused when the entry ends, naming the
    // parameter: the conversion error in a decimal row, the invalid-value report in a bit
    // word (137 to 139 as the file gives them).
    void text_the_save_would_not_write_is_put_back_data() {
        // row is the parameter number; the test pages so that this parameter sits on visible row
        // 6, whatever it is.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("box");
        // Minus signs in the wrong place or alone fail the integer conversion, and the box is the
        // conversion error for parameter 6.
        for (const char* typed : {"1-2", "5-", "--", "-"})
            QTest::addRow("%s into a decimal", typed) << 6 << typed << integer_text::conversion_error(6, typed);
        QTest::newRow("a decimal emptied") << 6 << "" << integer_text::conversion_error(6, "");
        // In a bit word the box names the typed text; only an emptied field names the parameter
        // number, 137.
        QTest::newRow("3$ into a bit word") << 137 << "3$"
                                            << "Parameter 3$: This value is invalid";
        QTest::newRow("$ into a bit word") << 138 << "$"
                                           << "Parameter $: This value is invalid";
        QTest::newRow("$$ into a bit word") << 139 << "$$"
                                            << "Parameter $$: This value is invalid";
        QTest::newRow("a bit word emptied") << 137 << ""
                                            << "Parameter 137: This value is invalid";
    }
    void text_the_save_would_not_write_is_put_back() {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, box);
        QStringList lines = fixtures::parameter_lines(200);
        // Parameters 137 to 139 become bit words whose value is their own number in four hex
        // digits; 137 gives "137,$0089,$FFFF,$0000; Bits 137".
        for (int n = 137; n <= 139; ++n)
            lines[n] = QString("%1,$%2,$FFFF,$0000; Bits %1").arg(n).arg(n, 4, 16, QChar('0'));
        load(lines);
        main->list_click();
        // With row - 5 as first row, visible row 6 shows parameter row: for 137 the first row is
        // 132.
        go_to(row - 5);
        type_unsaved(value(6), typed, box, {row});
        // The refusal must not page the list: row 6 still shows the same parameter.
        QCOMPARE(number(6), QString::number(row));
    }

    // Typed over a value already outside its limits (stored with its one warning), a text
    // that is refused says only its refusal: putting the value back is no new entry.
    void a_refusal_over_a_value_outside_its_limits_says_only_itself_data() {
        // Return and Tab both end an entry and must behave alike.
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Tab") << int(Qt::Key_Tab);
    }
    void a_refusal_over_a_value_outside_its_limits_says_only_itself() {
        QFETCH(int, key);
        main->list_click();
        // The window must be active before the click, or the field would not take focus and the
        // keys would go nowhere.
        QVERIFY(QTest::qWaitForWindowActive(list));
        const QString over = "Parameter 15  Parameter 15 [s] outside from the limits (0...1000).";
        // The first pass stores 1234 with its one warning; the second types 1x over it, which is
        // refused.
        for (const QString& text : {"1234", "1x"}) {
            QTest::mouseClick(value(15), Qt::LeftButton);
            QVERIFY(value(15)->hasFocus());
            keys(value(15), text, kKeyDelay);
            QTest::keyClick(value(15), Qt::Key(key));
            // The ending key leaves the field out of its entry state in both passes.
            QVERIFY(!value(15)->entry());
            // Over 1234, the refused 1x shows only kInvalid; putting 1234 back does not warn about
            // its limits again.
            QCOMPARE(t->dialogs.texts(), QStringList{text == "1x" ? kInvalid : over});
            QCOMPARE(cell(15), QString("1234"));
            QCOMPARE(value(15)->text(), QString("1234"));
            // Cleared per pass, so each check sees only the boxes of its own text.
            t->dialogs.clear();
        }
    }

    // A click on "Down" or "Home" ends the entry being typed; the box that says what the
    // entry has to say takes the click's release, and the command runs once it has closed.
    void a_click_that_ends_an_entry_runs_its_command_data() {
        // command is the object name of the widget clicked; Label3 is the Home label, BT_Down the
        // Down button.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("stored");
        const QString over = "Parameter 15  Parameter 15 [s] outside from the limits (0...1000).";
        QTest::newRow("refused, Down") << "7x"
                                       << "BT_Down" << QStringList{kInvalid} << "15";
        // "Down" shows the value in the row above, which warns again as any fill does.
        QTest::newRow("outside its limits, Down") << "1234"
                                                  << "BT_Down" << QStringList{over, over} << "1234";
        // A refused entry before Home shows its box, and Home still runs once the box has closed.
        QTest::newRow("refused, Home") << "7x"
                                       << "Label3" << QStringList{kInvalid} << "15";
        QTest::newRow("taken without a box, Down") << "12"
                                                   << "BT_Down" << QStringList{} << "12";
    }
    void a_click_that_ends_an_entry_runs_its_command() {
        QFETCH(QString, typed);
        QFETCH(QString, command);
        QFETCH(QStringList, boxes);
        QFETCH(QString, stored);
        main->list_click();
        // Waits for the window to be active so the click gives the value field its focus.
        QVERIFY(QTest::qWaitForWindowActive(list));
        QTest::mouseClick(value(15), Qt::LeftButton);
        keys(value(15), typed, kKeyDelay);
        click_ending_the_entry(widget(command));
        QCOMPARE(t->dialogs.texts(), boxes);
        QCOMPARE(cell(15), stored);
        // After Down the first row is 2, so parameter 15 sits on visible row 14 and must show the
        // stored text.
        if (command == "BT_Down") {
            QCOMPARE(number(1), QString("2"));
            QCOMPARE(value(14)->text(), stored);
        } else {
            // Home hides the list and shows the main window.
            QVERIFY(list->isHidden());
            QVERIFY(main->isVisible());
        }
    }

    // Paging on ends the entry: the warning speaks of the parameter typed into; then "Down"
    // fills the value into the row above and warns again, as it does for any value.
    void the_limit_warning_waits_for_the_end_of_the_entry() {
        main->list_click();
        QStringList seen;
        // seen records the table cell after each change of the field, proving each keystroke is
        // stored at once.
        QObject::connect(value(15), &FieldEdit::changed, [&] { seen << cell(15); });
        // Selecting all first lets the first key replace 15, so the cell goes 1, 15, 150, 1500.
        value(15)->selectAll();
        QTest::keyClicks(value(15), "1500");
        QCOMPARE(seen, (QStringList{"1", "15", "150", "1500"}));
        QVERIFY(t->dialogs.texts().isEmpty());
        list->BT_DownClick();
        const QString over = "Parameter 15  Parameter 15 [s] outside from the limits (0...1000).";
        // One warning ends the entry, the second comes from the refill that Down does with 1500
        // shown on row 14.
        QCOMPARE(t->dialogs.texts(), (QStringList{over, over}));
        // Visible row 15 now shows parameter 16, while the table still holds 1500 for parameter
        // 15.
        QCOMPARE(number(15), QString("16"));
        QCOMPARE(cell(15), QString("1500"));
    }

    void hex_keystrokes_pass_through_the_hex_path() {
        main->list_click();
        // Cleared before connecting, so the clear's own change is not in seen; the first entry is
        // the cell when "$" is typed.
        value(15)->clear();
        QStringList seen;
        QObject::connect(value(15), &FieldEdit::changed, [&] { seen << cell(15); });
        QTest::keyClicks(value(15), "$00ff");
        // A lone "$" is no number yet: 15 keeps its value until the digits come.
        QCOMPARE(seen, (QStringList{"", "$0", "$00", "$00F", "$00FF"}));
    }

    // A fill of six characters passes the five-character limit that typing keeps.
    void a_fill_is_not_cut_by_the_maximum_length() {
        t->state.grid1.set_cell(kValue, 4, "-32768");
        main->list_click();
        QCOMPARE(value(4)->text(), QString("-32768"));
        QCOMPARE(cell(4), QString("-32768"));
    }

    // With 100 parameters, row_count 101 puts the last window at r - 20 = 81, whose row 20 shows
    // parameter 100 = r - 1.
    void down_stops_at_the_last_window() {
        main->list_click();
        const int r = t->state.row_count;  // 101
        go_to(r - 21);
        QCOMPARE(list->first_row(), r - 21);
        list->BT_DownClick();
        QCOMPARE(list->first_row(), r - 20);
        QCOMPARE(number(20), QString::number(r - 1));
        // A second Down leaves the first row at r - 20 and disables itself.
        list->BT_DownClick();
        QCOMPARE(list->first_row(), r - 20);
        QVERIFY(!list->BT_Down->isEnabled());
    }

    // The wheel moves five rows and may pass the last full window: from r - 21 = 80 it goes to 85,
    // where row 16 shows parameter 100.
    void wheel_down_can_show_empty_rows_past_the_end() {
        main->list_click();
        const int r = t->state.row_count;
        go_to(r - 21);
        list->FormMouseWheelDown();
        QCOMPARE(list->first_row(), r - 16);
        QCOMPARE(number(16), QString::number(r - 1));
        // Rows 17 to 20 lie past the end and are empty in all six columns.
        QCOMPARE(number(17), QString());
        for (int c = 0; c < 6; ++c) QVERIFY(list->field(20, c)->text().isEmpty());
        // No further wheel step once the last parameter is on row 16.
        list->FormMouseWheelDown();
        QCOMPARE(list->first_row(), r - 16);
        QVERIFY(!list->BT_Down->isEnabled());
    }

    // The wheel goes up five rows unless that would pass row 1, then one row: 7 gives 2, then 1;
    // 10 gives 5, then 4, 3, 2, 1.
    void wheel_up_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<QList<int>>("steps");
        QTest::newRow("from 7") << 7 << QList<int>{2, 1, 1};
        QTest::newRow("from 10") << 10 << QList<int>{5, 4, 3, 2, 1, 1};
        QTest::newRow("from 30") << 30 << QList<int>{25, 20};
    }
    void wheel_up() {
        QFETCH(int, from);
        QFETCH(QList<int>, steps);
        main->list_click();
        go_to(from);
        for (int expected : steps) {
            list->FormMouseWheelUp();
            QCOMPARE(list->first_row(), expected);
        }
        // Up stays enabled unless the last step ended at row 1.
        QCOMPARE(list->BT_Up->isEnabled(), steps.last() != 1);
    }

    // From row 3 two Up clicks reach row 1 and disable Up.
    void up_disables_itself_at_parameter_1() {
        main->list_click();
        go_to(3);
        QVERIFY(list->BT_Up->isEnabled());
        list->BT_UpClick();
        list->BT_UpClick();
        QCOMPARE(list->first_row(), 1);
        QVERIFY(!list->BT_Up->isEnabled());
    }

    void paging_never_goes_below_the_first_row() {
        // The file has no parameters 1 and 2, and their number cells are emptied too; paging up
        // must still stop at row 1.
        load({"; no parameter 1 or 2", "3,3,9,0;a", "4,4,9,0;b", "5,5,9,0;c"});
        t->state.grid1.set_cell(kNumber, 1, "");
        t->state.grid1.set_cell(kNumber, 2, "");
        main->list_click();
        for (int i = 0; i < 4; ++i) {
            list->BT_UpClick();
            list->FormMouseWheelUp();
            QVERIFY(list->first_row() >= 1);
        }
        QCOMPARE(list->first_row(), 1);
    }

    // Values outside 0..1000 placed on parameters 21 and 22, just below the first page.
    void scrolling_warns_with_down_not_with_the_wheel() {
        t->state.grid1.set_cell(kValue, 21, "5000");  // out of 0..1000, not yet shown
        t->state.grid1.set_cell(kValue, 22, "6000");
        main->list_click();
        // The list shows what the table holds; the field of row 21 is filled when it comes into view.
        list->FormMouseWheelDown();
        QVERIFY(t->dialogs.texts(Dialogs::Kind::Warning).isEmpty());
        list->FormMouseWheelUp();
        t->dialogs.clear();
        // Down from row 1 shows parameters 2 to 21 and warns only for 21; 22 stays out of view.
        list->BT_DownClick();
        QCOMPARE(t->dialogs.texts(Dialogs::Kind::Warning),
                 QStringList{"Parameter 21  Parameter 21 [s] outside from the limits (0...1000)."});
        // The limit check is not left skipped after the wheel steps.
        QVERIFY(!t->state.skip_limit_check);
    }

    // Activation refills the fields and warns only where a field's text changes: 2000 for
    // parameter 5 warns once, and a second activation adds nothing.
    void activation_restores_only_changed_texts() {
        main->list_click();
        t->dialogs.clear();
        t->state.grid1.set_cell(kValue, 5, "2000");  // as a device switch would
        list->form_activate();
        QCOMPARE(t->dialogs.texts(Dialogs::Kind::Warning).size(), 1);
        list->form_activate();
        QCOMPARE(t->dialogs.texts(Dialogs::Kind::Warning).size(), 1);
    }

    // main->open leaves the list hidden; refilling it updates column 1 but keeps main as the
    // actual page.
    void refill_of_a_hidden_list_does_not_make_it_the_active_page() {
        main->open();
        t->state.grid1.set_cell(kLoaded, 3, "read");
        list->refill_rows();
        QCOMPARE(t->state.actual_page_form.data(), main);
        QCOMPARE(list->field(3, 1)->text(), QString("read"));
        QVERIFY(!list->isVisible());
    }

    // Only a value starting with $ opens the bit editor; opened is the value passed, -1 when it
    // was not opened.
    void double_click_opens_the_bit_editor_for_hex_only_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("opened");
        QTest::newRow("$0005") << "$0005" << 5;
        QTest::newRow("decimal") << "100" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void double_click_opens_the_bit_editor_for_hex_only() {
        QFETCH(QString, text);
        QFETCH(int, opened);
        int got = -1;
        QString number_seen;
        // Replaces the bit editor with a recorder of the value and the parameter number passed to
        // it.
        list->open_bit_mask = [&](int v, const QString& n) {
            got = v;
            number_seen = n;
        };
        main->list_click();
        value(7)->fill(text);
        QTest::mouseDClick(value(7), Qt::LeftButton);
        QCOMPARE(got, opened);
        if (opened >= 0) QCOMPARE(number_seen, QString("7"));
    }

    // $12G is not valid hex: the double click shows the conversion error and does not open the bit
    // editor.
    void double_click_on_bad_hex_shows_the_conversion_error() {
        bool opened = false;
        list->open_bit_mask = [&](int, const QString&) { opened = true; };
        main->list_click();
        value(7)->fill("$12G");
        t->dialogs.clear();
        QTest::mouseDClick(value(7), Qt::LeftButton);
        QVERIFY(!opened);
        QCOMPARE(t->dialogs.texts(), QStringList{"'$12G' is not a valid integer value"});
    }

    // Help comes from PARA_HTM/parameter<N>.htm under the start folder: parameter 7 has a page,
    // parameter 8 none and gets a box.
    void number_click_opens_help_where_a_page_exists() {
        auto* help = t->make<THTML_Page>();
        fixtures::write_file(t->start.path() + "/PARA_HTM", "parameter7.htm", {"<html><body>Seven</body></html>"});
        main->list_click();
        QTest::mouseClick(list->field(7, 0), Qt::LeftButton);
        QVERIFY(help->isVisible());
        QVERIFY(help->Browser->toPlainText().contains("Seven"));
        help->hide();
        QTest::mouseClick(list->field(8, 0), Qt::LeftButton);
        QVERIFY(!help->isVisible());
        QCOMPARE(t->dialogs.texts(), QStringList{"No help available"});
    }

    // Clicks on a comment cell open one parameter page; on an empty row past the end, clicks on
    // comment or number open nothing and show no box.
    void empty_rows_link_nowhere() {
        int pages = 0;
        list->open_parameter_page = [&](const QString&) { ++pages; };
        load_parameters(200);  // a valid source enables the comment links
        main->list_click();
        QTest::mouseClick(list->field(4, 5), Qt::LeftButton);
        QCOMPARE(pages, 1);
        go_to(t->state.row_count - 21);
        list->FormMouseWheelDown();
        QTest::mouseClick(list->field(20, 5), Qt::LeftButton);
        QTest::mouseClick(list->field(20, 0), Qt::LeftButton);
        QCOMPARE(pages, 1);
        QVERIFY(t->dialogs.shown.isEmpty());
    }

    // The comment fields' enabled state follows the loaded file: 100 parameters leave them
    // disabled, 200 enable them.
    void comment_links_follow_the_source() {
        QVERIFY(!list->field(1, 5)->isEnabled());  // the fixture of 100 parameters is not a valid source
        load_parameters(200);
        QVERIFY(list->field(1, 5)->isEnabled());
    }

    // Label3 works as Home: a click hides the list and shows the main window.
    void home_shows_the_main_window() {
        main->list_click();
        QVERIFY(!main->isVisible());
        QTest::mouseClick(list->Label3, Qt::LeftButton);
        QVERIFY(!list->isVisible());
        QVERIFY(main->isVisible());
    }

    // After a smaller file the list never shows nothing but empty rows: a first row past
    // the new table's end comes back to its last page; one inside it stays.
    void a_first_row_past_a_smaller_table_comes_back_data() {
        // left_at is the first row before Home, loaded the new table's size, first the row
        // expected after reopening; 120 over 100 parameters gives 81, the last full page.
        QTest::addColumn<int>("left_at");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<int>("first");
        QTest::newRow("past the end: the last page") << 120 << 100 << 81;
        QTest::newRow("past a table of 10: row 1") << 120 << 10 << 1;
        QTest::newRow("on the last row: kept") << 100 << 100 << 100;
        QTest::newRow("inside: kept") << 60 << 100 << 60;
    }
    void a_first_row_past_a_smaller_table_comes_back() {
        QFETCH(int, left_at);
        QFETCH(int, loaded);
        QFETCH(int, first);
        load_parameters(150);
        main->list_click();
        go_to(left_at);
        QCOMPARE(list->first_row(), left_at);
        QTest::mouseClick(list->Label3, Qt::LeftButton);  // "Home"
        load_parameters(loaded);
        main->list_click();
        QCOMPARE(list->first_row(), first);
        QCOMPARE(number(1), QString::number(first));
        // Row k is empty exactly when its parameter first + k - 1 is past loaded: with first 100
        // of 100, rows 2 to 20 are empty.
        for (int k = 1; k <= 20; ++k) QCOMPARE(number(k).isEmpty(), first + k - 1 > loaded);
        QCOMPARE(list->BT_Up->isEnabled(), first != 1);
        // load clears the record, so an empty list means reopening showed no box.
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // A file without its line for parameter 100 loads without a word. Its row shows the
    // number and "n.a.", nothing loaded and no limits, and takes no typing: nothing is
    // stored, booked or saved, and the save writes the file's rows as they were.
    void a_row_the_file_lacks_shows_na_and_takes_no_typing() {
        // The line for parameter 100 is removed, leaving 99 and 101 around a gap.
        const QStringList lines = fixtures::without(fixtures::parameter_lines(200), {100});
        t->dialogs.files = {fixtures::write_file(t->start.path(), "G1.kdx", lines)};
        main->load_file();
        QVERIFY2(t->dialogs.texts().isEmpty(), qPrintable(t->dialogs.texts().join(" | ")));
        main->list_click();
        // First row 91 puts parameter 100 on visible row 10, between 99 and 101.
        go_to(91);
        QCOMPARE(number(10), QString("100"));
        QStringList row;
        for (int c = 1; c < 6; ++c) row << list->field(10, c)->text();
        QCOMPARE(row, (QStringList{"", "n.a.", "", "", ""}));
        QVERIFY(value(10)->isReadOnly());
        QCOMPARE(value(9)->text(), QString("99"));
        QVERIFY(!value(11)->isReadOnly());
        // The read-only field ignores the keys; Enter leaves n.a. and stores nothing.
        keys(value(10), "55", kKeyDelay);
        QTest::keyClick(value(10), Qt::Key_Return);
        QCOMPARE(value(10)->text(), QString("n.a."));
        track_parameter_changes(t->state);
        // The diary holds one line, so no change to parameter 100 is recorded.
        QCOMPARE(t->state.diary.size(), 1);  // its date line only
        QVERIFY2(t->dialogs.texts().isEmpty(), qPrintable(t->dialogs.texts().join(" | ")));
        const QString saved = t->start.path() + "/saved.kdx";
        QVERIFY(save_parameter_file(t->state, saved));
        QStringList written;  // the file's rows as a save writes them: hexadecimal in capitals
        // A save writes each data line with its part before ';' in capitals, so $00ff becomes
        // $00FF and the comment stays as given.
        for (const QString& l : lines.mid(1)) written << l.section(';', 0, 0).toUpper() + ";" + l.section(';', 1);
        QCOMPARE(fixtures::read_lines(saved), written);
        // The wheel brings it into view as well.
        list->FormMouseWheelDown();
        list->FormMouseWheelUp();
        QCOMPARE(value(10)->text(), QString("n.a."));
    }

    // In a project each device shows the rows its own file lacks: through the chooser, and
    // a device made with "Accept device" from one with a missing row.
    void each_device_shows_the_rows_its_file_lacks() {
        // G1 lacks parameter 100, G2 lacks 101; the project folder is queued as the chooser's
        // answer.
        const QString folder = t->start.path() + "/plant";
        fixtures::write_file(folder, "G1.kdx", fixtures::without(fixtures::parameter_lines(200), {100}));
        fixtures::write_file(folder, "G2.kdx", fixtures::without(fixtures::parameter_lines(200), {101}));
        auto* diary = t->make<TDiaryform>();
        t->dialogs.files = {folder};
        main->load_project_click();
        main->list_click();
        go_to(91);
        // Visible rows 10 and 11 show parameters 100 and 101.
        auto shown = [&] { return QStringList{value(10)->text(), value(11)->text()}; };
        QCOMPARE(shown(), (QStringList{"n.a.", "101"}));
        diary->actual_device->setCurrentIndex(1);
        QCOMPARE(shown(), (QStringList{"$0064", "n.a."}));
        // Typing on the second device stores $0037 for its own parameter 100 and must not reach
        // the first device.
        type(value(10), "$0037");
        QCOMPARE(cell(100), QString("$0037"));
        diary->actual_device->setCurrentIndex(0);
        QCOMPARE(shown(), (QStringList{"n.a.", "101"}));
        // The device made from the first one has parameter 100 missing as well, shows n.a. and
        // stays read-only.
        diary->new_device_click();
        diary->new_device_name->setText("New_1");
        diary->accept_click();
        QCOMPARE(t->state.current_device, 3);
        QCOMPARE(shown(), (QStringList{"n.a.", "101"}));
        diary->actual_device->setCurrentIndex(1);
        QCOMPARE(shown(), (QStringList{"$0037", "n.a."}));
        diary->actual_device->setCurrentIndex(2);
        QCOMPARE(shown(), (QStringList{"n.a.", "101"}));
        QVERIFY(value(10)->isReadOnly());
    }

    // Loading another file and reactivating keeps first row 9 while it lies inside the new table.
    void keeps_its_first_row_across_loads() {
        main->list_click();
        go_to(9);
        load_parameters(150);
        list->form_activate();
        QCOMPARE(list->first_row(), 9);
        QCOMPARE(number(1), QString("9"));
    }
};

QTEST_MAIN(ParalistTest)
#include "tst_paralist.moc"
