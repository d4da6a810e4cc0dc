// The comparison of the devices of a project: columns, red numbers, paging, the device
// steps and both menus, and the refresh of each downloaded block.
#include "app/create_windows.h"
#include "core/connection_form.h"
#include "core/model/project.h"
#include "tests/support/controller_simulator.h"
#include "tests/support/fixtures.h"
#include "tests/support/page_test.h"
#include "tools/compare_page.h"

#include <QMenu>
#include <QSettings>
#include <QtTest>

namespace {
// One device file of a project: count parameters as the fixtures make them, with some
// decimal values of its own, and comment lines at the end.
struct DeviceFile {
    QString name;
    QMap<int, QString> values{};
    int count = 512;
    int comments = 0;
    bool unreadable = false;
    QList<int> missing{};  // parameters its file lacks
};

QStringList lines_of(const DeviceFile& d) {
    QStringList lines = fixtures::parameter_lines(d.count);
    for (auto [p, v] : d.values.asKeyValueRange()) lines[p] = QString("%1,%2,1000,0; Parameter %1 [s]").arg(p).arg(v);
    for (int i = 0; i < d.comments; ++i) lines << "; a comment";
    if (d.unreadable) lines[5] = "5,five,1000,0; Parameter 5 [s]";
    return fixtures::without(lines, d.missing);
}

// Names the devices D01 to Dn, padded to two digits. For n = 3 that gives D01, D02 and D03, each
// with the default 512 parameters and no comments.
QList<DeviceFile> named(int n) {
    QList<DeviceFile> out;
    for (int i = 1; i <= n; ++i) out << DeviceFile{QString("D%1").arg(i, 2, 10, QChar('0'))};
    return out;
}

// The background of a number field whose parameter differs between devices.
const QColor kRed(255, 0, 0);
}  // namespace

// Tests the comparison page; compare is a reference to the fixture's page pointer, so it follows
// whatever page the base makes.
class ComparePageTest : public PageTest<Tcompareform> {
    Q_OBJECT
    Tcompareform*& compare = page;
    QStringList stand_ins() const override { return {"Form2"}; }

    void load_project(const QList<DeviceFile>& devices, const QString& folder_name = "plant") {
        const QString folder = t->start.path() + "/" + folder_name;
        QDir(folder).removeRecursively();
        for (const DeviceFile& d : devices) fixtures::write_file(folder, d.name + ".kdx", lines_of(d));
        t->dialogs.files = {folder};
        main->load_project_click();
        t->dialogs.clear();
    }
    // Column 1 of row k holds the parameter number; column 0 holds the shown device as loaded, and
    // columns 2 to 5 hold the four device columns.
    QString number(int k) { return compare->field(k, 1)->text(); }
    // The four device headers; a column with no device reads "".
    QStringList headers() {
        QStringList out;
        for (QLabel* h : compare->dev_name) out << h->text();
        return out;
    }
    // The base colour of row k's number field. It is either kRed or that row's shade.
    QColor ground(int k) { return compare->field(k, 1)->palette().color(QPalette::Base); }
    // The grey a number field has when it is not red. Row k takes entry k - 1, so k runs from 1 to
    // 20; shade(20) is (51, 51, 51), the colour checked on an empty last row.
    static QColor shade(int k) {
        const int g[] = {113, 110, 107, 104, 101, 98, 94, 90, 87, 84, 81, 78, 75, 72, 69, 66, 63, 58, 54, 51};
        return QColor(g[k - 1], g[k - 1], g[k - 1]);
    }
    void down_to_the_end() {
        // The cap of 700 clicks ends the loop even if Down never gets disabled.
        for (int i = 0; i < 700 && compare->BT_Down->isEnabled(); ++i) compare->BT_DownClick();
    }
    // Looks an item up by its object name, not its text. A missing item stops the whole run
    // through qFatal, so the function never returns null.
    QAction* item(QMenu* menu, const QString& id) {
        for (QAction* a : menu->actions())
            if (a->objectName() == id) return a;
        qFatal("no item %s", qPrintable(id));
    }
    QStringList item_texts(QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions()) out << a->text();
        return out;
    }
    // Every device's current values and the table, to show that nothing was stored.
    QStringList everything() {
        // The value slot of every device row and the whole grid1 table, taken before and after
        // typing and compared.
        QStringList out;
        for (int d = 1; d <= project_device_count(t->state); ++d)
            for (int r = 1; r <= kLastRow; ++r) out << t->state.device_tables[d].slot(r, kValue);
        for (int r = 1; r <= kLastRow; ++r)
            for (int c = kNumber; c <= kDescription; ++c) out << t->state.grid1.cell(c, r);
        return out;
    }

private slots:
    // With more devices than columns, only the four lowest are shown; with fewer, the remaining
    // headers stay empty.
    void opens_on_the_lowest_selected_devices_data() {
        QTest::addColumn<int>("devices");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("1") << 1 << QStringList{"D01", "", "", ""};
        QTest::newRow("2") << 2 << QStringList{"D01", "D02", "", ""};
        QTest::newRow("3: an empty fourth column") << 3 << QStringList{"D01", "D02", "D03", ""};
        QTest::newRow("4") << 4 << QStringList{"D01", "D02", "D03", "D04"};
        QTest::newRow("23") << 23 << QStringList{"D01", "D02", "D03", "D04"};
    }
    void opens_on_the_lowest_selected_devices() {
        QFETCH(int, devices);
        QFETCH(QStringList, shown);
        QList<DeviceFile> files = named(devices);
        // Device i gets 300 + i for parameter 3, so the third device shows 302; the first keeps
        // 300.
        for (int i = 0; i < devices; ++i) files[i].values = {{3, QString::number(300 + i)}};
        files[0].values[3] = "300";
        load_project(files);
        main->compare_click();
        QVERIFY(compare->isVisible());
        QCOMPARE(t->state.actual_page_form.data(), compare);
        QCOMPARE(headers(), shown);
        QCOMPARE(number(1), QString("1"));
        QCOMPARE(number(20), QString("20"));
        // Checks the fields' object names against the (row, column) layout: row 1 column 0 is
        // "spalte1", row 20 column 5 is "Edit120".
        QCOMPARE(compare->findChild<FieldEdit*>("spalte1"), compare->field(1, 0));
        QCOMPARE(compare->findChild<FieldEdit*>("Edit120"), compare->field(20, 5));
        QCOMPARE(compare->field(3, 0)->text(), QString("300"));  // the shown device as loaded
        for (int i = 0; i < 4; ++i)
            QCOMPARE(compare->field(3, 2 + i)->text(), i < devices ? QString::number(300 + i) : QString());
        // On opening, the page is at the top row and at the first device; ">" is enabled only if a
        // second device exists.
        QVERIFY(!compare->BT_Up->isEnabled());
        QVERIFY(compare->BT_Down->isEnabled());
        QVERIFY(!compare->previous_device->isEnabled());
        QCOMPARE(compare->next_device->isEnabled(), devices > 1);
        for (ClickLabel* w : compare->warnings) {
            QVERIFY(w->isVisible());
            // Each warning label must end inside the page's width.
            QVERIFY2(w->geometry().right() < compare->width(), qPrintable(w->text()));  // read whole
        }
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Red where any device of the project differs from the shown device's value as loaded,
    // shown among the four columns or not. A device whose file lacks the parameter shows
    // "n.a." for it and differs in nothing.
    void a_number_is_red_where_any_device_differs_data() {
        QTest::addColumn<QStringList>("values");  // of parameter 7 in D01..D05
        QTest::addColumn<QString>("typed");       // into D01 since loading
        QTest::addColumn<bool>("unreadable_fifth");
        QTest::addColumn<int>("lacking");  // the device whose file lacks parameter 7; 0 none
        QTest::addColumn<bool>("red");
        const QStringList same{"7", "7", "7", "7", "7"};
        QTest::newRow("all the same") << same << "" << false << 0 << false;
        // The fifth device differs although only D01 to D04 are in columns.
        QTest::newRow("the fifth, not shown") << QStringList{"7", "7", "7", "7", "8"} << "" << false << 0 << true;
        QTest::newRow("the second, shown") << QStringList{"7", "6", "7", "7", "7"} << "" << false << 0 << true;
        // The value typed into D01 after loading is compared with D01's value as loaded, so 9
        // against 7 is red and 7 against 7 is not.
        QTest::newRow("the shown device edited") << same << "9" << false << 0 << true;
        QTest::newRow("the shown device edited back") << same << "7" << false << 0 << false;
        // The unreadable line is parameter 5, so parameter 7 is still compared normally.
        QTest::newRow("a device that could not be read") << same << "" << true << 0 << false;
        QTest::newRow("the second lacks it") << same << "" << false << 2 << false;
        QTest::newRow("the fifth lacks it, not shown") << same << "" << false << 5 << false;
        QTest::newRow("the second lacks it, the third differs")
            << QStringList{"7", "7", "6", "7", "7"} << "" << false << 2 << true;
        QTest::newRow("the shown device lacks it") << same << "" << false << 1 << false;
    }
    void a_number_is_red_where_any_device_differs() {
        QFETCH(QStringList, values);
        QFETCH(QString, typed);
        QFETCH(bool, unreadable_fifth);
        QFETCH(int, lacking);
        QFETCH(bool, red);
        QList<DeviceFile> files = named(5);
        for (int i = 0; i < 5; ++i) files[i].values = {{7, values[i]}};
        files[4].unreadable = unreadable_fifth;
        if (lacking > 0) files[lacking - 1].missing = {7};
        load_project(files);
        // Changes the current value of parameter 7 on the current device, D01. Column 0 keeps the
        // loaded value it is compared with.
        if (!typed.isEmpty()) t->state.store_parameter_value(typed, 7, false);
        main->compare_click();
        QCOMPARE(ground(7), red ? kRed : shade(7));
        QCOMPARE(ground(8), shade(8));
        QCOMPARE(compare->field(7, 0)->text(), lacking == 1 ? QString() : values[0]);
        for (int i = 0; i < 4; ++i) {
            const QString shown = compare->field(7, 2 + i)->text();
            // The first device column shows D01's current value, so the typed value where there is
            // one.
            const QString value = i == 0 && !typed.isEmpty() ? typed : values[i];
            QCOMPARE(shown, i + 1 == lacking ? QString("n.a.") : value);
        }
        // Over "n.a." the first device column takes no typing; elsewhere it does, as ever.
        QCOMPARE(compare->field(7, 2)->isReadOnly(), lacking == 1);
        // Row 8's first device column stays open to typing whatever the row above it does.
        QVERIFY(!compare->field(8, 2)->isReadOnly());
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Rows past the shown device's parameters are no parameters: no red from another
    // device's longer file seen before, nor from comment lines that lengthen the table.
    void no_red_past_the_last_parameter() {
        // G1 has 512 parameters. G2 has 192 parameters and 40 comment lines, which makes 233 rows:
        // the same count-plus-one as G1's 513 rows, plus 40.
        load_project({{"G1"}, {"G2", {}, 192, 40}});
        main->compare_click();
        down_to_the_end();
        // At the end, row 19 shows G1's last row 513, so row 18 shows parameter 512.
        QCOMPARE(number(19), QString("513"));
        // G2's file has no parameter 512: nothing to compare.
        QCOMPARE(compare->field(18, 3)->text(), QString("n.a."));
        QCOMPARE(ground(18), shade(18));
        switch_device(t->state, 2);  // as the diary's chooser does
        // Selects G2 as both the chosen and the current device, so that the page compares against
        // G2's table.
        t->state.chosen_device = t->state.current_device = 2;
        QCOMPARE(t->state.row_count, 233);
        compare->form_activate();  // still at the first row of G1's end: rows as far as G2's
        // The top row left at G1's end lies past G2's 233 rows, so the page shows G2's last 17
        // rows: 217 to 233.
        QCOMPARE(number(1), QString("217"));
        QCOMPARE(number(17), QString("233"));
        for (int k = 1; k <= 17; ++k) QVERIFY2(ground(k) != kRed, qPrintable(number(k)));
    }

    void down_and_up_stop_at_the_ends() {
        load_project(named(2));
        main->compare_click();
        // Down and Up move one row at a time.
        compare->BT_DownClick();
        QCOMPARE(number(1), QString("2"));
        QVERIFY(compare->BT_Up->isEnabled());
        compare->BT_UpClick();
        QCOMPARE(number(1), QString("1"));
        QVERIFY(!compare->BT_Up->isEnabled());
        down_to_the_end();
        // Rows 18 to 20 empty once past the table's last row, which is 513.
        QCOMPARE(number(1), QString("495"));
        QCOMPARE(number(19), QString("513"));
        for (int c = 0; c < 6; ++c) QVERIFY(compare->field(20, c)->text().isEmpty());
        // An empty row keeps its shade and is never red.
        QCOMPARE(ground(20), QColor(51, 51, 51));
        QVERIFY(!compare->BT_Down->isEnabled());
        compare->BT_UpClick();  // row 20 is empty: only the wheel moves up again
        QCOMPARE(number(1), QString("495"));
        QVERIFY(!compare->BT_Up->isEnabled());
        // The wheel moves five rows, so 495 becomes 490.
        compare->FormMouseWheelUp();
        QCOMPARE(number(1), QString("490"));
    }

    void the_wheel_passes_the_end_by_up_to_four() {
        load_project(named(2));
        main->compare_click();
        while (number(1).toInt() < 494) compare->BT_DownClick();
        compare->FormMouseWheelDown();
        // From 494 the wheel moves the top row to 499. What is shown stops at 497, where row 17
        // shows 513, so the kept top row runs ahead of the shown one.
        QCOMPARE(compare->compare_top_row, 499);
        QCOMPARE(number(1), QString("497"));
        QCOMPARE(number(17), QString("513"));
        QVERIFY(number(18).isEmpty());
        compare->FormMouseWheelDown();
        // The second wheel step brings the kept top row back to 497, the shown one.
        QCOMPARE(compare->compare_top_row, 497);
        QVERIFY(!compare->BT_Down->isEnabled());
        QList<int> up;
        for (int i = 0; i < 3; ++i) {
            compare->FormMouseWheelUp();
            up << number(1).toInt();
        }
        // Each wheel step up moves five rows from 497.
        QCOMPARE(up, (QList<int>{492, 487, 482}));
    }

    // However short or long the table, no row reaches before parameter 1 or past 600.
    void short_and_long_tables_stay_in_their_rows_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("comments");
        // first_at_end is the number in row 1 after scrolling to the end; last_shown is the
        // highest number on the page.
        QTest::addColumn<int>("first_at_end");
        QTest::addColumn<int>("last_shown");
        QTest::newRow("9 parameters") << 9 << 0 << 1 << 10;
        QTest::newRow("16 parameters") << 16 << 0 << 1 << 17;
        // 17 parameters make 18 rows, one more than the 17 rows the page shows at the end, so row
        // 1 shows 2.
        QTest::newRow("17 parameters") << 17 << 0 << 2 << 18;
        QTest::newRow("600 parameters") << 600 << 0 << 584 << 600;
        QTest::newRow("600 parameters and 50 comment lines") << 600 << 50 << 584 << 600;
        // 500 parameters and 150 comment lines make more than 600 rows, yet the page still ends at
        // 600, with 584 on top.
        QTest::newRow("500 parameters and 150 comment lines") << 500 << 150 << 584 << 600;
    }
    void short_and_long_tables_stay_in_their_rows() {
        QFETCH(int, count);
        QFETCH(int, comments);
        QFETCH(int, first_at_end);
        QFETCH(int, last_shown);
        load_project({{"G1", {}, count, comments}, {"G2", {}, count, comments}});
        main->compare_click();
        // Mixes wheel steps and Down clicks so that both ways of moving are held at the end.
        for (int i = 0; i < 200; ++i) {
            compare->FormMouseWheelDown();
            compare->BT_DownClick();
        }
        QCOMPARE(number(1), QString::number(first_at_end));
        int last = 0;
        // Empty rows read 0 through toInt, so only filled rows count toward the highest number.
        for (int k = 1; k <= 20; ++k) last = std::max(last, number(k).toInt());
        QCOMPARE(last, last_shown);
        for (int i = 0; i < 200; ++i) {
            compare->FormMouseWheelUp();
            compare->BT_UpClick();
        }
        QCOMPARE(number(1), QString("1"));
        // However often Up and the wheel are used, the kept top row stays at 1 or above.
        QVERIFY(compare->compare_top_row >= 1);
    }

    void next_and_previous_over_the_selected_devices_data() {
        QTest::addColumn<int>("devices");
        QTest::addColumn<QStringList>("deselected");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("previous_enabled");
        QTest::addColumn<bool>("next_enabled");
        QTest::newRow("2 and 3 of 5 left out")
            << 5 << QStringList{"D02", "D03"} << "" << QStringList{"D01", "D04", "D05", ""} << false << true;
        // A step skips the devices left out: from D01 one ">" lands on D04.
        QTest::newRow("> from 1 goes to 4")
            << 5 << QStringList{"D02", "D03"} << ">" << QStringList{"D04", "D05", "", ""} << true << true;
        QTest::newRow("> to the last") << 5 << QStringList{"D02", "D03"} << "> >" << QStringList{"D05", "", "", ""}
                                       << true << false;
        QTest::newRow("> past the last moves nothing")
            << 5 << QStringList{"D02", "D03"} << "> > >" << QStringList{"D05", "", "", ""} << true << false;
        QTest::newRow("< back to 1") << 5 << QStringList{"D02", "D03"} << "> > < <"
                                     << QStringList{"D01", "D04", "D05", ""} << false << true;
        QTest::newRow("< at the first moves nothing")
            << 5 << QStringList{} << "<" << QStringList{"D01", "D02", "D03", "D04"} << false << true;
        QTest::newRow("the first left out")
            << 5 << QStringList{"D01"} << "" << QStringList{"D02", "D03", "D04", "D05"} << false << true;
        // ">" stops once the first column shows the last selected device, so no step leaves the
        // first column empty.
        QTest::newRow("4 and 5 left out: no step to an empty column")
            << 5 << QStringList{"D04", "D05"} << "> >" << QStringList{"D03", "", "", ""} << true << false;
        // 24 ">" steps over 23 devices; the last step moves nothing, as in the row "> past the
        // last moves nothing".
        QTest::newRow("23 devices, to the last") << 23 << QStringList{} << QString("> ").repeated(24).trimmed()
                                                 << QStringList{"D23", "", "", ""} << true << false;
    }
    void next_and_previous_over_the_selected_devices() {
        QFETCH(int, devices);
        QFETCH(QStringList, deselected);
        QFETCH(QString, steps);
        QFETCH(QStringList, shown);
        QFETCH(bool, previous_enabled);
        QFETCH(bool, next_enabled);
        load_project(named(devices));
        main->compare_click();
        // Opens the selection menu. Each "sel_" plus a device name toggles that device, and
        // "sel_end" is OK, which refills the page from the lowest selected device.
        compare->Label8MouseDown();
        for (const QString& name : deselected) item(compare->PopupMenu2, "sel_" + name)->trigger();
        item(compare->PopupMenu2, "sel_end")->trigger();
        // Steps are split on spaces; ">" clicks next and "<" clicks previous.
        for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
            if (step == ">") QTest::mouseClick(compare->next_device, Qt::LeftButton);
            if (step == "<") QTest::mouseClick(compare->previous_device, Qt::LeftButton);
        }
        QCOMPARE(headers(), shown);
        QCOMPARE(compare->previous_device->isEnabled(), previous_enabled);
        QCOMPARE(compare->next_device->isEnabled(), next_enabled);
    }

    // ">" disabled at the last device is enabled again when the page opens again on the first.
    void reopening_steps_on_from_the_first_device() {
        load_project(named(2));
        main->compare_click();
        QTest::mouseClick(compare->next_device, Qt::LeftButton);
        QVERIFY(!compare->next_device->isEnabled());
        // Label3 leaves the page for the main window.
        QTest::mouseClick(compare->Label3, Qt::LeftButton);
        QVERIFY(!compare->isVisible());
        QVERIFY(main->isVisible());
        main->compare_click();
        QCOMPARE(headers(), (QStringList{"D01", "D02", "", ""}));
        QVERIFY(compare->next_device->isEnabled());
    }

    void the_selection_menu() {
        load_project({{"G-1"}, {"G2"}, {"G3"}});
        main->compare_click();
        QTest::mousePress(compare->Label8, Qt::LeftButton);
        QMenu* menu = compare->PopupMenu2;
        QVERIFY(menu->isVisible());
        // The menu lists, in order, the item for all devices, one item per device, then CANCEL and
        // OK.
        QCOMPARE(item_texts(menu), (QStringList{"Select all", "G-1", "G2", "G3", "CANCEL", "OK"}));
        QStringList ids;
        for (QAction* a : menu->actions()) ids << a->objectName();
        // An object name is "sel_" plus the device name with '-' turned into '_', so "G-1" becomes
        // "sel_G_1".
        QCOMPARE(ids, (QStringList{"sel_all", "sel_G_1", "sel_G2", "sel_G3", "sel_cancel", "sel_end"}));
        for (const char* id : {"sel_G_1", "sel_G2", "sel_G3"}) QVERIFY(item(menu, id)->isChecked());

        item(menu, "sel_G2")->trigger();  // a device item toggles its device, the menu comes again
        QVERIFY(!item(menu, "sel_G2")->isChecked());
        QVERIFY(!compare->device_selected[2]);
        QVERIFY(menu->isVisible());
        item(menu, "sel_all")->trigger();  // "Select all": every device, then it reads "Deselect all"
        for (int d = 1; d <= 3; ++d) QVERIFY(compare->device_selected[d]);
        QCOMPARE(item(menu, "sel_all")->text(), QString("Deselect all"));
        item(menu, "sel_all")->trigger();
        for (int d = 1; d <= 3; ++d) QVERIFY(!compare->device_selected[d]);
        QCOMPARE(item(menu, "sel_all")->text(), QString("Select all"));
        // With no device selected, first_selected_device is one past the project's three devices;
        // selecting G3 alone makes it 3.
        QCOMPARE(compare->first_selected_device, 4);  // no device of the project is
        item(menu, "sel_G3")->trigger();
        QCOMPARE(compare->first_selected_device, 3);
        QVERIFY(menu->isVisible());

        // "OK": the page again from the lowest selected device.
        item(menu, "sel_end")->trigger();
        QCOMPARE(headers(), (QStringList{"G3", "", "", ""}));
        QCOMPARE(compare->compare_device, 3);
    }

    void cancel_restores_the_devices_but_not_the_first_item() {
        load_project({{"G1"}, {"G2"}, {"G3"}});
        main->compare_click();
        compare->Label8MouseDown();
        QMenu* menu = compare->PopupMenu2;
        item(menu, "sel_G1")->trigger();
        // After G1 is left out, "Select all" selects all three, the next trigger deselects them,
        // and the third selects them again.
        item(menu, "sel_all")->trigger();
        item(menu, "sel_all")->trigger();
        item(menu, "sel_all")->trigger();  // the "all" flag now clear
        const QStringList headers_before = headers();
        item(menu, "sel_cancel")->trigger();
        // The menu has 3 device items plus 3 others, 6 items, and 6 - 2 = 4.
        QCOMPARE(t->dialogs.texts(), QStringList{"4"});  // the items less two
        // Cancel restores the selection the menu opened with: all three devices.
        for (int d = 1; d <= 3; ++d) QVERIFY(compare->device_selected[d]);
        QCOMPARE(headers(), headers_before);  // not refilled
        compare->Label8MouseDown();
        // The first item keeps the text its last toggle gave it, because Cancel does not reset it.
        QCOMPARE(menu->actions().first()->text(), QString("Deselect all"));
    }

    // The navigation menu follows every project load; an item shows its device, selected
    // or not.
    void the_navigation_menu() {
        // Wires the windows so that the navigation menu is rebuilt on each project load.
        connect_windows(t->app);
        load_project({{"A-1"}, {"B2"}, {"C3"}, {"D4"}, {"E5"}});
        QMenu* menu = compare->PopupMenu1;
        QCOMPARE(item_texts(menu), (QStringList{"A-1", "B2", "C3", "D4", "E5"}));
        // The item's object name turns '-' into '_', while its text keeps the device name.
        QCOMPARE(item(menu, "A_1")->text(), QString("A-1"));
        main->compare_click();
        compare->Label8MouseDown();
        // C3 is left out and OK is chosen, so the selection no longer holds C3.
        item(compare->PopupMenu2, "sel_C3")->trigger();
        item(compare->PopupMenu2, "sel_end")->trigger();

        item(menu, "C3")->trigger();
        // The navigation item still shows C3, followed by the selected devices after it.
        QCOMPARE(headers(), (QStringList{"C3", "D4", "E5", ""}));
        QVERIFY(compare->previous_device->isEnabled());
        QVERIFY(compare->next_device->isEnabled());
        item(menu, "E5")->trigger();
        QVERIFY(!compare->next_device->isEnabled());
        item(menu, "A_1")->trigger();
        QVERIFY(!compare->previous_device->isEnabled());
        // Going back to A-1 fills the columns from the selection, which skips C3.
        QCOMPARE(headers(), (QStringList{"A-1", "B2", "D4", "E5"}));

        // A right click opens the navigation menu on Label6 and on a warning, but not on the
        // previous-device label.
        QTest::mousePress(compare->Label6, Qt::RightButton);
        QVERIFY(menu->isVisible());
        menu->hide();
        QTest::mousePress(compare->warnings[1], Qt::RightButton);
        QVERIFY(menu->isVisible());
        menu->hide();
        QTest::mousePress(compare->previous_device, Qt::RightButton);
        QVERIFY(!menu->isVisible());

        // A second project, in its own folder, replaces the menu's items entirely.
        load_project({{"X1"}, {"X2"}}, "other");
        QCOMPARE(item_texts(menu), (QStringList{"X1", "X2"}));
    }

    void typing_into_the_first_device_column_stores_nothing() {
        load_project(named(3));
        main->compare_click();
        const QStringList before = everything();
        // Edit3 is the first device column of row 1, field(1, 2).
        type("Edit3", "99999");
        QCOMPARE(compare->field(1, 2)->text(), QString("99999"));
        // The typed value reaches neither any device's table nor grid1.
        QCOMPARE(everything(), before);
        QVERIFY(t->dialogs.texts().isEmpty());
        // The second device column takes no typing.
        QVERIFY(compare->field(1, 3)->isReadOnly());
        compare->BT_DownClick();
        compare->BT_UpClick();
        // Moving down and back up refills the row from the stored value, and the typed 99999 is
        // gone.
        QCOMPARE(compare->field(1, 2)->text(), QString("1"));
    }

    void outside_a_project_nothing_is_compared() {
        // A single file loaded through load_file, not a project: the page has no devices to
        // compare.
        t->dialogs.files = {fixtures::write_file(t->start.path(), "G1.kdx", fixtures::parameter_lines(512))};
        main->load_file();
        compare->open();
        for (int k = 1; k <= 20; ++k)
            for (int c = 0; c < 6; ++c) QVERIFY(compare->field(k, c)->text().isEmpty());
        QCOMPARE(headers(), (QStringList{"", "", "", ""}));
        for (ClickLabel* b : {compare->BT_Up, compare->BT_Down, compare->previous_device, compare->next_device})
            QVERIFY(!b->isEnabled());
        // With nothing to compare, the wheel moves nothing either.
        compare->FormMouseWheelDown();
        compare->FormMouseWheelUp();
        QVERIFY(number(1).isEmpty());
    }

    // Each block a download reads refreshes the shown comparison with the column just read;
    // it switches no device, keeps the tracker's baseline and timer as they were, and a
    // hidden comparison is left alone.
    void a_download_refreshes_the_shown_page_only_data() {
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown") << true;
        QTest::newRow("hidden") << false;
    }
    void a_download_refreshes_the_shown_page_only() {
        QFETCH(bool, shown);
        ControllerSimulator sim;
        QVERIFY(sim.ok());
        // Points COM1 at the simulator's port in the ini file the program reads its ports from.
        QSettings(t->start.path() + "/tarvelo.ini", QSettings::IniFormat).setValue("ports/COM1", sim.port_path());
        // Parameter k reads k when k is a multiple of 10, else 1000 - k; parameter 3, for example,
        // reads 997.
        sim.fill(0x0C00, 512, [](int k) { return k % 10 == 0 ? k : 1000 - k; });
        auto* form1 = t->make<TForm1>();
        connect_windows(t->app);
        load_project(named(2));
        compare->open();
        // In the hidden case the page is left for the main window before the download.
        if (!shown) QTest::mouseClick(compare->Label3, Qt::LeftButton);  // "Home"
        QObject* page_before = t->state.actual_page_form.data();
        // A value typed a moment ago that the tracker has not booked yet.
        t->state.Timer3.stop();
        t->state.store_parameter_value("44", 4, false);
        QStringList values_before;
        for (int r = 1; r <= kLastRow; ++r)
            for (int c = kValue; c <= kDescription; ++c) values_before << t->state.grid1.cell(c, r);
        const QString device_2_before = t->state.device_tables[2].slot(3, kValue);

        KelLink& link = form1->link();
        link.choose_port("COM 1");
        // Answers no to the question that follows the download, so the read values are not taken
        // into grid1's values.
        t->dialogs.answers = {false};  // the read values are not taken over
        QSignalSpy refreshed(&link, &KelLink::pages_refresh_requested);
        link.open_or_close();
        // Waits up to 3 seconds for the connection and up to 15 seconds for the download to end.
        QVERIFY(QTest::qWaitFor([&] { return t->state.link.device_connected; }, 3000));
        QVERIFY(QTest::qWaitFor([&] { return !link.downloading(); }, 15000));
        // At least one refresh for each block: 512 / 16 = 32.
        QVERIFY(refreshed.size() >= 512 / 16);

        QStringList values_after;
        for (int r = 1; r <= kLastRow; ++r)
            for (int c = kValue; c <= kDescription; ++c) values_after << t->state.grid1.cell(c, r);
        QCOMPARE(values_after, values_before);
        // The grid still belongs to device 1, since no device was switched.
        QCOMPARE(t->state.grid_device, 1);
        QCOMPARE(t->state.grid2.at(4), QString("4"));  // the baseline: the typed 44 still to book
        QVERIFY(!t->state.Timer3.isActive());
        QCOMPARE(t->state.device_tables[2].slot(3, kValue), device_2_before);
        QCOMPARE(t->state.actual_page_form.data(), page_before);
        QCOMPARE(compare->isVisible(), shown);
        // The loaded column of row 3 holds what was read: 1000 - 3 = 997.
        QCOMPARE(t->state.grid1.cell(kLoaded, 3), QString("997"));
        // The reference shows what was read only where the page is shown.
        QCOMPARE(compare->field(3, 0)->text(), shown ? QString("997") : QString("3"));
        // Red only when shown, since the read 997 then stands against D02's 3.
        QCOMPARE(ground(3) == kRed, shown);
        // Disconnects the link so the simulator is not left connected after the test.
        link.disconnect_link();
    }
};

QTEST_MAIN(ComparePageTest)
#include "tst_compare_page.moc"
