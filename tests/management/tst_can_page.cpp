// The CAN supervision part (3/3) of the internal settings page: the CAN chosen by
// selected_can with its reaction word, the droop, the CAN 4 panel options, the expected
// devices paged by can_page_base, and "Activate", which makes every device of a project
// expect all the others.
#include "core/diary_form.h"
#include "core/model/integer_text.h"
#include "core/model/multi_device.h"
#include "core/model/project.h"
#include "core/model/tracker.h"
#include "management/internal_page.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/page_test.h"

#include <QComboBox>
#include <QDir>
#include <QRadioButton>
#include <QtTest>

using namespace expected;

namespace {
// The four radio buttons, in the order of selected_can 0, 1, 2 and 4. checked() and
// radio_colours() both walk them in this order.
const QStringList kCans = {"can0", "can1", "can2", "can4"};
// Labels for the bits of the high byte of Par. 154, in the order the colour lists of the slots
// below use.
const QStringList kPanelOptions = {"Label15", "Label16", "Label14", "Label23", "Label1", "Label4", "Label6"};

// Lime and silver get short names so the data rows can spell colours as words. Any other colour
// falls back to its hex name.
QString name_of(QColor c) { return c == kLime ? "lime" : c == kSilver ? "grey" : c.name(); }
// Object names of the device labels: devices(1, 16) gives field1 to field16.
QStringList devices(int from, int to) {
    QStringList out;
    for (int k = from; k <= to; ++k) out << "field" + QString::number(k);
    return out;
}
}  // namespace

class CanPageTest : public PageTest<TInternalForm> {
    Q_OBJECT
    void fill_table() override {
        set(159, "30", "0", "100");
        // Bit $0001 is Operating and $0002 is Trip. So CAN 0 starts with Operating lit, CAN 1 with
        // both lit, CAN 2 with neither, and CAN 4 with Operating plus panel bit $1000.
        set_word(151, "$0001");
        set_word(152, "$0003");
        set_word(153, "$0000");
        set_word(154, "$1001");
        set_word(161, "$0101");
        for (int r = 217; r <= 220; ++r) set_word(r, "$0000");
    }
    QStringList colours(const QStringList& labels) const {
        QStringList out;
        for (const QString& n : labels) out << name_of(page->bit(n, 3)->colour());
        return out;
    }
    QStringList checked() const {
        QStringList out;
        for (const QString& n : kCans)
            if (page->find<QRadioButton>(n, 3)->isChecked()) out << n;
        return out;
    }
    QStringList radio_colours() const {
        QStringList out;
        for (const QString& n : kCans)
            out << name_of(page->find<QRadioButton>(n, 3)->palette().color(QPalette::WindowText));
        return out;
    }
    bool droop_shown() const {
        return page->label("DroopLine", 3)->isVisible() && page->field("Edit1", 3)->isVisible() &&
               page->label("DroopHeading", 3)->isVisible() && page->label("DroopSubscripts", 3)->isVisible();
    }
    // Every panel control with what belongs to it, or none of them.
    std::optional<bool> panels_shown() const {
        QList<QWidget*> all = {page->widget("PanelHeading", 3), page->widget("RixText", 3), page->widget("Text6b", 3)};
        for (const QString& n : kPanelOptions) all << page->bit(n, 3) << page->bit(n, 3)->shadow;
        const bool first = all.first()->isVisible();
        for (QWidget* w : all)
            if (w->isVisible() != first) return std::nullopt;
        return first;
    }
    // selected_can is set before the page opens, because the opening reads it to pick the radio
    // button and the word.
    void open_can(int can) {
        t->state.selected_can = can;
        open();
        page->show_part(3);
    }
    // The captions of the sixteen device labels as they are painted.
    QStringList numbers() const {
        QStringList out;
        for (const QString& n : devices(1, 16)) out << page->bit(n, 3)->text();
        return out;
    }

    // A project: each entry is "NAME row=value ..." over rows 1..221 ("rows=N" for fewer),
    // with parameter 5 = 10 x its place and the expected-device words $0000.
    std::unique_ptr<QTemporaryDir> plant;
    TDiaryform* diary = nullptr;
    // Writes one .kdx file per entry into a fresh temporary folder, then loads it as a project.
    void load(const QStringList& entries) {
        plant = std::make_unique<QTemporaryDir>();
        for (int i = 0; i < entries.size(); ++i) {
            QStringList words = entries[i].split(' ', Qt::SkipEmptyParts);
            const QString name = words.takeFirst();
            // Par. 5 holds 10 times the device's place in the list. ends_on() uses it to tell,
            // from the grid, which device is shown.
            QMap<int, QString> values{{5, QString::number((i + 1) * 10)}};
            // Rows 217 to 220 default to $0000 and can be overridden by the entry.
            for (int r = 217; r <= 220; ++r) values[r] = "$0000";
            int rows = 221;
            for (const QString& w : words) {
                if (w.startsWith("rows="))
                    rows = w.mid(5).toInt();
                else
                    values[w.section('=', 0, 0).toInt()] = w.section('=', 1);
            }
            QStringList lines = fixtures::parameter_lines(rows);
            for (auto it = values.cbegin(); it != values.cend(); ++it) {
                // A value beyond the file's last row is dropped, so "rows=200" leaves out rows 217
                // to 220 entirely.
                if (it.key() > rows) continue;
                // Hex texts and Par. 161, even when decimal, get $FFFF and $0000 as limits; other
                // rows get 1000 and 0.
                const bool word = it.value().startsWith('$') || it.key() == 161;
                lines[it.key()] = QString("%1,%2,%3,%4; Parameter %1")
                                      .arg(it.key())
                                      .arg(it.value(), word ? "$FFFF" : "1000", word ? "$0000" : "0");
            }
            fixtures::write_file(plant->path(), name + ".kdx", lines);
        }
        diary = t->make<TDiaryform>();
        QVERIFY(load_project(t->state, plant->path()));
        diary->show_project_layout();
        // The load's timer and boxes are cleared so they do not count in the slots that follow.
        t->state.Timer3.stop();
        t->dialogs.clear();
    }
    // The diary's chooser, as the user picks a device.
    void choose_device(int d) { diary->actual_device->setCurrentIndex(d - 1); }
    // Rebuilds each "device:row=value" text from the device's stored value. Comparing the result
    // to its input therefore checks every value at once.
    QStringList held(const QStringList& wanted) const {
        QStringList out;
        for (const QString& w : wanted) {
            const int d = w.section(':', 0, 0).toInt();
            const int row = w.section(':', 1).section('=', 0, 0).toInt();
            out << QString("%1:%2=%3").arg(d).arg(row).arg(device_value(t->state, d, row));
        }
        return out;
    }
    // The shown device must agree in every place that tracks it: grid, current, chosen, the
    // diary's selection, and Par. 5 in the grid being 10 times d.
    void ends_on(int d) {
        QCOMPARE(t->state.grid_device, d);
        QCOMPARE(t->state.current_device, d);
        QCOMPARE(t->state.chosen_device, d);
        QCOMPARE(diary->selected_device_number(), d);
        QCOMPARE(t->state.grid1.cell(kValue, 5), QString::number(d * 10));
    }

private slots:
    // The CAN of selected_can with its reaction word and the blocks that belong to it.
    void shows_the_can_of_selected_can_data() {
        QTest::addColumn<int>("can");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("reactions");  // Operating, Trip
        QTest::addColumn<bool>("droop");
        QTest::addColumn<bool>("panels");
        const QString g = "grey", l = "lime";
        // The chosen radio turns lime and the others grey. Operating and Trip show the bits of
        // that CAN's word. The droop belongs to CANs 1 and 2, the panel options to CAN 4 only.
        QTest::newRow("CAN 0") << 0 << "can0" << QStringList{l, g, g, g} << QStringList{l, g} << false << false;
        QTest::newRow("CAN 1") << 1 << "can1" << QStringList{g, l, g, g} << QStringList{l, l} << true << false;
        QTest::newRow("CAN 2") << 2 << "can2" << QStringList{g, g, l, g} << QStringList{g, g} << true << false;
        QTest::newRow("CAN 4") << 4 << "can4" << QStringList{g, g, g, l} << QStringList{l, g} << false << true;
    }
    void shows_the_can_of_selected_can() {
        QFETCH(int, can);
        QFETCH(QString, radio);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, reactions);
        QFETCH(bool, droop);
        QFETCH(bool, panels);
        QVERIFY(checked().isEmpty());  // none as laid out
        open_can(can);
        QCOMPARE(checked(), QStringList{radio});
        QCOMPARE(radio_colours(), captions);
        QCOMPARE(colours({"Label34", "Label7"}), reactions);
        // The cover over Shape37 is shown exactly when Operating is grey.
        QCOMPARE(page->block("Shape37", 3)->cover()->isVisible(), reactions.first() == "grey");
        QCOMPARE(droop_shown(), droop);
        QCOMPARE(panels_shown(), std::optional<bool>(panels));
        QCOMPARE(page->field("Edit1", 3)->text(), QString("30"));
        QCOMPARE(page->field("Edit1", 3)->toolTip(), QString("Min.0 / Max. 100"));
        QCOMPARE(t->state.selected_can, can);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    void choosing_a_can_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<int>("can");
        QTest::addColumn<bool>("droop");
        QTest::addColumn<bool>("panels");
        // Each row starts on a different CAN, so every one of them is left at least once.
        QTest::newRow("CAN 4 after CAN 1") << 1 << "can4" << 4 << false << true;
        QTest::newRow("CAN 2 after CAN 0") << 0 << "can2" << 2 << true << false;
        QTest::newRow("CAN 0 after CAN 4") << 4 << "can0" << 0 << false << false;
        QTest::newRow("CAN 1 after CAN 2") << 2 << "can1" << 1 << true << false;
    }
    void choosing_a_can() {
        QFETCH(int, from);
        QFETCH(QString, radio);
        QFETCH(int, can);
        QFETCH(bool, droop);
        QFETCH(bool, panels);
        open_can(from);
        choose(radio, 3);
        QCOMPARE(t->state.selected_can, can);
        QCOMPARE(checked(), QStringList{radio});
        QCOMPARE(droop_shown(), droop);
        QCOMPARE(panels_shown(), std::optional<bool>(panels));
        // "RIX COB-Id 01" shows bit 0x1000 of Par. 154.
        QCOMPARE(name_of(page->bit("Label23", 3)->colour()), QString("lime"));
        // The page opened again shows the CAN chosen last.
        page->hide();
        open();
        QCOMPARE(checked(), QStringList{radio});
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    void reactions_go_to_the_word_of_the_can_data() {
        QTest::addColumn<int>("can");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("stored");
        // Trip on CAN 0 sets $0002, so $0001 becomes $0003.
        QTest::newRow("CAN 0, Trip") << 0 << "Label7" << 151 << "$0003";
        // A lime label clears its bit: Operating on CAN 1 takes $0001 out of $0003.
        QTest::newRow("CAN 1, Operating clears") << 1 << "Label34" << 152 << "$0002";
        QTest::newRow("CAN 2, Operating sets") << 2 << "Label34" << 153 << "$0001";
        // Local Quit sets $0010, and the panel bit $1000 in the same word survives.
        QTest::newRow("CAN 4, Local Quit keeps the panel options") << 4 << "Label8" << 154 << "$1011";
        // BusBarBlock is bit $0080 of Par. 154.
        QTest::newRow("CAN 4, BusBarBlock") << 4 << "Label31" << 154 << "$1081";
    }
    void reactions_go_to_the_word_of_the_can() {
        QFETCH(int, can);
        QFETCH(QString, label);
        QFETCH(int, row);
        QFETCH(QString, stored);
        open_can(can);
        // The four reaction words are taken before the click, so a write to a wrong word shows.
        const QStringList others = {cell(151), cell(152), cell(153), cell(154)};
        click(page->bit(label, 3));
        QCOMPARE(cell(row), stored);
        for (int r = 151; r <= 154; ++r)
            if (r != row) QCOMPARE(cell(r), others[r - 151]);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // The high byte of Par. 154, one label per bit; bit 0x0800 has none and is kept.
    void panel_options_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("stored");
        // Starting from $0801, each label adds one bit to the high byte: $0100, $0200, $0400,
        // $1000, $2000, $4000 and $8000 in turn. The $0800 stays throughout.
        QTest::newRow("COB-Id 3") << "Label15"
                                  << "$0801"
                                  << "$0901";
        QTest::newRow("COB-Id 4") << "Label16"
                                  << "$0801"
                                  << "$0A01";
        QTest::newRow("COB-Id 5") << "Label14"
                                  << "$0801"
                                  << "$0C01";
        QTest::newRow("RIX COB-Id 01") << "Label23"
                                       << "$0801"
                                       << "$1801";
        QTest::newRow("redundant $183/$193") << "Label1"
                                             << "$0801"
                                             << "$2801";
        QTest::newRow("redundant $184/$194") << "Label4"
                                             << "$0801"
                                             << "$4801";
        QTest::newRow("no panel interlock") << "Label6"
                                            << "$0801"
                                            << "$8801";
        // A lit label clears its bit: $FFFF loses $8000 and becomes $7FFF.
        QTest::newRow("no panel interlock cleared") << "Label6"
                                                    << "$FFFF"
                                                    << "$7FFF";
    }
    void panel_options() {
        QFETCH(QString, label);
        QFETCH(QString, word);
        QFETCH(QString, stored);
        set_word(154, word);
        open_can(4);
        click(page->bit(label, 3));
        QCOMPARE(cell(154), stored);
        QVERIFY(t->dialogs.texts().isEmpty());
        const QStringList captions = {page->bit("Label15", 3)->text(), page->bit("Label14", 3)->text(),
                                      page->bit("Label23", 3)->text(), page->bit("Label6", 3)->text()};
        QCOMPARE(captions,
                 (QStringList{"         COB-Id 3", "        COB-Id 5", "  RIX COB-Id 01", "No panel interlock"}));
        QCOMPARE(page->label("Text6b", 3)->text(), QString("and need TAKE&RELEASE-buttons."));
    }

    // Every fill paints all seven options from the word as it stands, by a radio click as
    // by the page's opening.
    void the_panel_options_follow_the_word_on_every_fill() {
        set_word(154, "$0000");
        open_can(1);
        // The word is written into the grid behind the page, so only a fill can show it. $E100
        // lights Label15 ($0100), Label1, Label4 and Label6.
        t->state.grid1.set_cell(kValue, 154, "$E100");
        choose("can4", 3);
        QCOMPARE(colours(kPanelOptions), (QStringList{"lime", "grey", "grey", "grey", "lime", "lime", "lime"}));
        choose("can1", 3);
        // $1400 lights only Label14 ($0400) and Label23 ($1000). It is shown through refresh()
        // instead of a radio click.
        t->state.grid1.set_cell(kValue, 154, "$1400");
        page->refresh();
        QCOMPARE(colours(kPanelOptions), (QStringList{"grey", "grey", "lime", "lime", "grey", "grey", "grey"}));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Stored with the hex flag: no limit check; a text that is no number, or a sign, is
    // refused when the entry ends, and the droop is as before.
    void the_droop_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("a value") << "45"
                                 << "45" << QStringList{};
        // The maximum of 100 is not checked, so 150 is stored without a word.
        QTest::newRow("above its maximum, no warning") << "150"
                                                       << "150" << QStringList{};
        QTest::newRow("negative") << "-5"
                                  << "30" << QStringList{"Parameter -5: This value is invalid"};
        // A hex text is kept as hex, in capitals.
        QTest::newRow("hexadecimal") << "$1f"
                                     << "$1F" << QStringList{};
        QTest::newRow("no number") << "1x"
                                   << "30" << QStringList{"Parameter 1x: This value is invalid"};
    }
    void the_droop() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QStringList, messages);
        open_can(2);
        type("Edit1", typed, 3);
        QCOMPARE(cell(159), stored);
        QCOMPARE(t->dialogs.texts(), messages);
    }

    // Sixteen numbers from can_page_base, painted from the word of that base.
    void device_labels_by_base_data() {
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("painted");  // 1, 2, 15, 16
        QTest::addColumn<bool>("last_clicks");
        const QString g = "grey", l = "lime";
        // Base 1 reads Par. 220, 17 reads 219, 33 reads 218 and 49 reads 217. Bit k-1 of the word
        // lights field k, so $8001 lights fields 1 and 16.
        QTest::newRow("base 1") << 1 << 220 << "$8001"
                                << "1"
                                << "16" << QStringList{l, g, g, l} << true;
        QTest::newRow("base 17") << 17 << 219 << "$0002"
                                 << "17"
                                 << "32" << QStringList{g, l, g, g} << true;
        QTest::newRow("base 33") << 33 << 218 << "$4000"
                                 << "33"
                                 << "48" << QStringList{g, g, l, g} << true;
        // At base 49 the last label would be device 64. It and its shadow take no click, so the
        // word stays $8000.
        QTest::newRow("base 49: device 64 takes no click") << 49 << 217 << "$8000"
                                                           << "49"
                                                           << "64" << QStringList{g, g, g, l} << false;
    }
    void device_labels_by_base() {
        QFETCH(int, base);
        QFETCH(int, row);
        QFETCH(QString, word);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QStringList, painted);
        QFETCH(bool, last_clicks);
        set_word(row, word);
        t->state.can_page_base = base;
        open_can(0);
        QCOMPARE(page->bit("field1", 3)->text(), first);
        QCOMPARE(page->bit("field16", 3)->text(), last);
        // The shadow carries the same caption under the name "b" plus the label's name.
        QCOMPARE(page->bit("field16", 3)->shadow->text(), last);
        QCOMPARE(page->bit("field16", 3)->shadow->objectName(), QString("bfield16"));
        QCOMPARE(colours({"field1", "field2", "field15", "field16"}), painted);
        click(page->bit("field16", 3));
        // A click that works always changes the word, since it toggles one bit.
        QCOMPARE(cell(row) != word, last_clicks);
        if (!last_clicks) {
            click(page->bit("field16", 3)->shadow);
            QCOMPARE(cell(row), word);
        }
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    void up_and_down_data() {
        QTest::addColumn<int>("base");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("after");
        // The base moves in steps of 16 between 1 and 49, and stops at either end.
        QTest::newRow("Up from 1") << 1 << "BT_Up" << 17;
        QTest::newRow("Up from 33") << 33 << "BT_Up" << 49;
        QTest::newRow("Up on 49 does nothing") << 49 << "BT_Up" << 49;
        QTest::newRow("Down from 49") << 49 << "BT_Down" << 33;
        QTest::newRow("Down on 1 does nothing") << 1 << "BT_Down" << 1;
    }
    void up_and_down() {
        QFETCH(int, base);
        QFETCH(QString, button);
        QFETCH(int, after);
        // One bit per word, so each page lights exactly one device. Base 1 lights 1, base 17
        // lights 18, base 33 lights 35 and base 49 lights 52, which is after + (after - 1) / 16.
        set_word(220, "$0001");
        set_word(219, "$0002");
        set_word(218, "$0004");
        set_word(217, "$0008");
        t->state.can_page_base = base;
        open_can(0);
        click(button, 3);
        QCOMPARE(t->state.can_page_base, after);
        QCOMPARE(page->bit("field1", 3)->text(), QString::number(after));
        QStringList lime;
        for (const QString& n : devices(1, 16))
            if (page->bit(n, 3)->colour() == kLime) lime << page->bit(n, 3)->text();
        QCOMPARE(lime, QStringList{QString::number(after + (after - 1) / 16)});
        QCOMPARE(page->bit("field16", 3)->isEnabled(), after != 49);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // A device label sets or clears its bit by its colour, every other bit kept.
    void a_device_label_sets_or_clears_its_bit_data() {
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("colour");
        QTest::newRow("clearing device 1") << 1 << 220 << "$FFFF"
                                           << "field1"
                                           << "$FFFE"
                                           << "grey";
        // Field 6 is bit $0020, so $FFFF becomes $FFDF.
        QTest::newRow("clearing device 6") << 1 << 220 << "$FFFF"
                                           << "field6"
                                           << "$FFDF"
                                           << "grey";
        // Device 19 on the page from 17 is field3, bit $0004 of Par. 219.
        QTest::newRow("setting device 19") << 17 << 219 << "$0000"
                                           << "field3"
                                           << "$0004"
                                           << "lime";
        // Device 63 is field15 at base 49: bit $4000 is added to the $0001 already there.
        QTest::newRow("setting device 63") << 49 << 217 << "$0001"
                                           << "field15"
                                           << "$4001"
                                           << "lime";
        // A click on a shadow acts like one on its label. The colour is then read from the label,
        // with the leading "b" dropped.
        QTest::newRow("by its shadow") << 33 << 218 << "$0000"
                                       << "bfield8"
                                       << "$0080"
                                       << "lime";
    }
    void a_device_label_sets_or_clears_its_bit() {
        QFETCH(int, base);
        QFETCH(int, row);
        QFETCH(QString, word);
        QFETCH(QString, label);
        QFETCH(QString, stored);
        QFETCH(QString, colour);
        set_word(row, word);
        t->state.can_page_base = base;
        open_can(0);
        click(label, 3);
        QCOMPARE(cell(row), stored);
        const QString own = label.startsWith('b') ? label.mid(1) : label;
        QCOMPARE(name_of(page->bit(own, 3)->colour()), colour);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // A word that cannot be read: one conversion message, nothing stored, every label as
    // it was.
    void an_unreadable_word_leaves_every_label_data() {
        QTest::addColumn<QString>("word");
        QTest::newRow("no number") << "$0G05";
        QTest::newRow("empty") << "";
    }
    void an_unreadable_word_leaves_every_label() {
        QFETCH(QString, word);
        set_word(220, "$0005");
        open_can(0);
        const QStringList before = colours(devices(1, 16));
        // Written behind the page after it opened, so the click is the first to read the bad word.
        t->state.grid1.set_cell(kValue, 220, word);
        click(page->bit("field1", 3));
        QCOMPARE(t->dialogs.texts(), QStringList{integer_text::conversion_error(220, word)});
        QCOMPARE(cell(220), word);
        QCOMPARE(colours(devices(1, 16)), before);
    }

    void activate_stands_in_a_project_only() {
        open_can(0);
        // Outside a project these are hidden; after project_mode and a refresh all four show.
        for (const QString& n : {"Label44", "Shape3", "Label54", "ActivateLine"})
            QVERIFY(page->widget(n, 3)->isHidden());
        t->state.project_mode = true;
        page->refresh();
        for (const QString& n : {"Label44", "Shape3", "Label54", "ActivateLine"})
            QVERIFY(page->widget(n, 3)->isVisible());
        QCOMPARE(page->label("Label44", 3)->text(), QString("        Activate"));
    }

    // Grey as laid out, silver after its first second; lime for a second after a click.
    void activate_lights_up_for_a_second() {
        auto colour = [this] { return page->label("Label44", 3)->palette().color(QPalette::WindowText); };
        // It starts at mid grey and turns silver within its first second without any click.
        QCOMPARE(colour(), QColor(128, 128, 128));
        QTRY_COMPARE_WITH_TIMEOUT(colour(), kSilver, 1500);
        load({"D1 161=$0101", "D2 161=$0201"});
        open_can(0);
        click("Label44", 3);
        QCOMPARE(colour(), kLime);
        // The lime lasts as long as Timer1 runs. Timer1 stops once the colour is silver again.
        QVERIFY(page->Timer1.isActive());
        QTRY_COMPARE_WITH_TIMEOUT(colour(), kSilver, 1500);
        QVERIFY(!page->Timer1.isActive());
    }

    // Every device's words get exactly the bits of the others' numbers, taken from each
    // Par. 161 as it stands; each change is booked to its device, the shown device comes
    // back.
    void activate_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("typed");  // "device:row=value" typed before, on that device
        QTest::addColumn<int>("shown");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("diary");
        QTest::addColumn<QString>("refusal");
        auto line = [](const QString& d, int row, const QString& from, const QString& to) {
            return QString("%1: Par. %2 changed. From %3 to %4").arg(d).arg(row).arg(from, to);
        };
        const QString z = "$0000";
        // Numbers 1, 2 and 20 ($14). Device 1 gets 2 as bit $0002 of Par. 220 and 20 as bit $0008
        // of Par. 219 (20 - 17 = 3). Device 3 gets 1 and 2, which is $0003. Words that stay $0000
        // write no diary line.
        QTest::newRow("three devices numbered 1, 2 and 20")
            << QStringList{"D1 161=$0101", "D2 161=$0201", "D3 161=$1401"} << "" << 2
            << QStringList{"1:220=$0002", "1:219=$0008", "2:220=$0001", "2:219=$0008", "3:220=$0003", "3:219=$0000"}
            << QStringList{line("D1", 219, z, "$0008"), line("D1", 220, z, "$0002"), line("D2", 219, z, "$0008"),
                           line("D2", 220, z, "$0001"), line("D3", 220, z, "$0003")}
            << "";
        // 16 as a decimal number (4097 = $1001); device 5 renumbered from 49 to 50 on the page
        // before; the bits of every word's first and last device.
        QTest::newRow("numbers 1, 16, 17, 48 and one renumbered")
            << QStringList{"D1 161=$0101", "D2 161=4097", "D3 161=$1101", "D4 161=$3001", "D5 161=$3101"}
            << "5:161=$3201" << 3
            << QStringList{"1:217=$0002", "1:218=$8000", "1:219=$0001", "1:220=$8000", "2:217=$0002",
                           "2:218=$8000", "2:219=$0001", "2:220=$0001", "3:217=$0002", "3:218=$8000",
                           "3:219=$0000", "3:220=$8001", "4:217=$0002", "4:218=$0000", "4:219=$0001",
                           "4:220=$8001", "5:217=$0000", "5:218=$8000", "5:219=$0001", "5:220=$8001"}
            << QStringList{line("D1", 217, z, "$0002"), line("D1", 218, z, "$8000"), line("D1", 219, z, "$0001"),
                           line("D1", 220, z, "$8000"), line("D2", 217, z, "$0002"), line("D2", 218, z, "$8000"),
                           line("D2", 219, z, "$0001"), line("D2", 220, z, "$0001"), line("D3", 217, z, "$0002"),
                           line("D3", 218, z, "$8000"), line("D3", 220, z, "$8001"), line("D4", 217, z, "$0002"),
                           line("D4", 219, z, "$0001"), line("D4", 220, z, "$8001"), line("D5", 218, z, "$8000"),
                           line("D5", 219, z, "$0001"), line("D5", 220, z, "$8001")}
            << "";
        // Bits already set stay; numbers 0 and 64 name no bit that could be taken out again.
        QTest::newRow("bits kept, numbers 0 and 64 set nothing")
            << QStringList{"D1 161=$0101 220=$0100", "D2 161=$4001", "D3 161=$0001"} << "" << 1
            << QStringList{"1:220=$0100", "1:217=$0000", "2:220=$0001", "2:217=$0000", "3:220=$0001"}
            << QStringList{line("D2", 220, z, "$0001"), line("D3", 220, z, "$0001")} << "";
        // Refused: nothing is written in any device.
        QTest::newRow("a device whose file ends before the words")
            << QStringList{"D1 161=$0101", "D2 161=$0201 rows=200", "D3 161=$0301"} << "" << 1
            << QStringList{"1:220=$0000", "3:220=$0000"} << QStringList{}
            << "Device: D2\rParameter 217 is not in the device's file.\rNo device was changed.";
        // The typed $0G01 is stored on device 3 before the click. The whole Activate is then
        // refused before anything is written.
        QTest::newRow("a number that cannot be read")
            << QStringList{"D1 161=$0101", "D2 161=$0201", "D3 161=$0301"} << "3:161=$0G01" << 2
            << QStringList{"1:220=$0000", "2:220=$0000", "3:220=$0000"} << QStringList{}
            << "Device: D3\rParameter 161: '$0G01' is not a valid integer value\rNo device was changed.";
        // A file that holds a number that is no integer is refused by the load; its device
        // stays in the project with nothing read.
        QTest::newRow("a device whose file could not be read")
            << QStringList{"D1 161=$0101", "D2 161=$0G01", "D3 161=$0301"} << "" << 1
            << QStringList{"1:220=$0000", "3:220=$0000"} << QStringList{}
            << "Device: D2\rParameter 161 cannot be read: the device's file could not be read.\rNo device was "
               "changed.";
    }
    void activate() {
        QFETCH(QStringList, entries);
        QFETCH(QString, typed);
        QFETCH(int, shown);
        QFETCH(QStringList, words);
        QFETCH(QStringList, diary);
        QFETCH(QString, refusal);
        load(entries);
        open_can(0);
        if (!typed.isEmpty()) {
            choose_device(typed.section(':', 0, 0).toInt());
            const QString what = typed.section(':', 1);
            // Stored on the device just chosen, as if the user had typed it on the page.
            t->state.store_parameter_value(what.section('=', 1), what.section('=', 0, 0).toInt(), true);
        }
        choose_device(shown);
        // From here on every change is booked in the diary. The count taken after it marks where
        // Activate's own lines begin.
        track_parameter_changes(t->state);
        t->state.Timer3.stop();
        t->dialogs.clear();
        const qsizetype lines = t->state.diary.size();

        click("Label44", 3);

        QCOMPARE(t->dialogs.texts(), refusal.isEmpty() ? QStringList{} : QStringList{refusal});
        QCOMPARE(t->state.diary.mid(lines), diary);
        ends_on(shown);
        QCOMPARE(held(words), words);
        // The page shows the shown device's words again.
        const auto word = integer_text::parse(t->state.grid1.cell(kValue, 220));
        QVERIFY(word);
        // Field k is lime exactly when bit k-1 of the shown device's Par. 220 is set.
        for (int k = 1; k <= 16; ++k)
            QCOMPARE(page->bit("field" + QString::number(k), 3)->colour() == kLime, bool(*word & (1 << (k - 1))));
    }

    // The sample plant with its expected-device words emptied: "Activate" gives each of its
    // devices the words the plant is delivered with.
    void activate_on_the_sample_plant() {
        const QDir sample(fixtures::sample_dir() + "/plant");
        QStringList entries;
        QStringList delivered;
        // Files are read in name order. Each entry keeps only Par. 161, so load() fills rows 217
        // to 220 with $0000, and the words as delivered are kept aside for the comparison.
        for (const QString& file : sample.entryList({"*.kdx"}, QDir::Files, QDir::Name)) {
            QStringList lines = fixtures::read_lines(sample.filePath(file));
            QString entry = file.section('.', 0, 0);
            for (const QString& l : lines) {
                const int n = l.section(',', 0, 0).toInt();
                if (n == 161) entry += " 161=" + l.section(',', 1, 1);
                if (n >= 217 && n <= 220)
                    delivered << QString("%1:%2=%3").arg(entries.size() + 1).arg(n).arg(l.section(',', 1, 1));
            }
            entries << entry;
        }
        // The sample plant has seven devices.
        QCOMPARE(entries.size(), 7);
        load(entries);
        open_can(0);
        choose_device(4);
        click("Label44", 3);
        QVERIFY(t->dialogs.texts().isEmpty());
        QCOMPARE(held(delivered), delivered);
        // Each of the seven devices books one change of Par. 220.
        QCOMPARE(t->state.diary.filter("Par. 220").size(), 7);
        ends_on(4);
    }
};

QTEST_MAIN(CanPageTest)
#include "tst_can_page.moc"
