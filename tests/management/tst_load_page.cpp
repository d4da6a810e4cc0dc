// The power and load page: which parameter each field, radio and label of its three parts
// reads and writes, its mirrors, the load limit in percent, its links, and a small set.
#include "core/main_form.h"
#include "core/model/float_text.h"
#include "core/model/integer_text.h"
#include "management/load_page.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/page_test.h"

#include <QtTest>

using namespace expected;

namespace {
// Exercises the power and load page over the parameter table from fill_table. The tests check
// which row each field of the three parts reads and stores into. They check how the Standard and
// Prealarm radios move fields and reaction labels onto other rows, and how the bits of the
// reaction words are painted and toggled. They also check which fields repeat another, how Par.
// 198 is shown in percent, and where the links lead. Finally, they check how a set of 192
// parameters turns missing rows into read-only "n.a." fields. kUnderload and kReverse list each
// block's eight reaction labels in bit order, from bit 0 (Operating) to bit 7 (BusBarBlock).
const QStringList kUnderload = {"Label26", "Label27", "Label32", "Label33", "Label28", "Label29", "Label30", "Label31"};
const QStringList kReverse = {"Label37", "Label38", "Label53", "Label54", "Label39", "Label40", "Label51", "Label52"};
// The decimal parameters of the page, each with the value ten times its number.
const int kRows[] = {23, 25, 27,  29,  31,  32,  33,  34,  59,  60,  61,  62, 68,
                     92, 93, 164, 170, 171, 172, 173, 174, 175, 192, 216, 230};
}  // namespace

// Fixture for TLoadform. stand_ins names the three pages the links are expected to show;
// links_open_their_page looks them up with t->windows.find.
class LoadPageTest : public PageTest<TLoadform> {
    Q_OBJECT
    QStringList stand_ins() const override { return {"RatedForm", "PMSForm", "FrequencyForm"}; }
    void fill_table() override {
        // Each decimal row gets ten times its number, for example 590 for 59, all under the
        // maximum 5000. A value seen in a field therefore names its row, and opening raises no
        // warning.
        for (int r : kRows) set_limited(r, QString::number(r * 10));
        // 198 at 855 is shown on 3/3 as 85.5 percent.
        set_limited(198, "855");
        // All four reaction words start with only Operating set. Both blocks therefore show
        // Operating lit, and the word of the set not in use can be checked for $0001.
        for (int r : {116, 117, 130, 131}) set_word(r, "$0001");
    }
    // The name " Par N" makes the limit warning read "Parameter N  Par N outside from the limits
    // ...". The maximum defaults to 5000, the minimum is always 0.
    void set_limited(int row, const QString& value, int max = 5000) {
        set(row, value, "0", QString::number(max), QString(" Par %1").arg(row));
    }
    // Gives the expected tooltip from the row's current minimum and maximum cells, for example
    // "Min.0 / Max. 5000" after the fill.
    QString hint(int row) const {
        return QString("Min.%1 / Max. %2").arg(t->state.grid1.cell(kMinimum, row), t->state.grid1.cell(kMaximum, row));
    }
    // Lime and silver become short words; any other colour keeps its name, so a failure shows it.
    QStringList colours(const QStringList& labels) const {
        QStringList out;
        for (const QString& l : labels) {
            const QColor c = page->bit(l)->colour();
            out << (c == kLime ? "lime" : c == kSilver ? "grey" : c.name());
        }
        return out;
    }
    // Expected decimal texts are written with a point, which is switched to a comma when the
    // system locale uses one.
    static QString decimal(QString s) { return QLocale::system().decimalPoint() == "," ? s.replace('.', ',') : s; }

private slots:
    // The activation fills all three parts, whichever is shown, each field from its row,
    // with its hint where it has one.
    void opens_with_every_part_filled_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("hinted");
        QTest::newRow("underload limit") << "Edit2" << 1 << 59 << true;
        QTest::newRow("underload rated power") << "Edit3" << 1 << 164 << false;
        QTest::newRow("underload delay") << "Edit1" << 1 << 60 << true;
        QTest::newRow("stop condition delay") << "Edit4" << 1 << 68 << false;
        QTest::newRow("topload") << "Edit9" << 1 << 175 << true;
        QTest::newRow("load limit") << "Edit10" << 1 << 198 << true;
        QTest::newRow("apparent load limit") << "Edit8" << 1 << 216 << false;
        QTest::newRow("reverse power limit") << "Edit5" << 1 << 31 << true;
        QTest::newRow("reverse rated power") << "Edit6" << 1 << 164 << false;
        QTest::newRow("reverse delay") << "Edit7" << 1 << 32 << true;
        QTest::newRow("synchronising amplification") << "Edit4" << 2 << 192 << true;
        QTest::newRow("underfrequency") << "Edit3" << 2 << 23 << false;
        QTest::newRow("overfrequency") << "Edit5" << 2 << 27 << false;
        QTest::newRow("underfrequency prealarm") << "Edit7" << 2 << 25 << false;
        QTest::newRow("overfrequency prealarm") << "Edit6" << 2 << 29 << false;
        QTest::newRow("power deviations") << "Edit2" << 2 << 170 << true;
        QTest::newRow("frequency deviations") << "Edit1" << 2 << 171 << true;
        QTest::newRow("deadband left") << "Edit8" << 2 << 172 << true;
        // Both deadband fields read 172, and both carry its hint.
        QTest::newRow("deadband right") << "Edit9" << 2 << 172 << true;
        QTest::newRow("pulse length") << "Edit10" << 2 << 173 << true;
        QTest::newRow("pulse interval") << "Edit11" << 2 << 174 << true;
        // Edit12 repeats the pulse length of Edit10 without a hint.
        QTest::newRow("pulse length again") << "Edit12" << 2 << 173 << false;
        QTest::newRow("sharing ramp") << "Edit1" << 3 << 93 << false;
        QTest::newRow("reduction lower limit") << "Edit3" << 3 << 92 << false;
        QTest::newRow("reduction rate") << "Edit8" << 3 << 230 << false;
        // Edit11 on 3/3 repeats the sharing ramp shown in Edit1.
        QTest::newRow("sharing ramp again") << "Edit11" << 3 << 93 << false;
    }
    void opens_with_every_part_filled() {
        QFETCH(QString, field);
        QFETCH(int, part);
        QFETCH(int, row);
        QFETCH(bool, hinted);
        open();
        // Only part 1 is shown, yet the fields of parts 2 and 3 must already be filled.
        QCOMPARE(page->shown_part(), 1);
        QCOMPARE(page->field(field, part)->text(), cell(row));
        // Fields without a hint, such as the rated power, have an empty tooltip.
        QCOMPARE(page->field(field, part)->toolTip(), hinted ? hint(row) : QString());
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    void fields_store_into_the_row_of_their_radio_data() {
        QTest::addColumn<QString>("radio");  // empty: the Standard sets
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("untouched");
        // Without a radio click, the Standard rows 59, 60, 31 and 32 are used. untouched names a
        // row the typing must leave as it was, here the row of the other set.
        QTest::newRow("underload limit, Standard") << ""
                                                   << "Edit2" << 1 << 59 << 61;
        // RadioButton2 moves the underload fields to 61 and 62; RadioButton4 moves the reverse
        // power fields to 33 and 34.
        QTest::newRow("underload limit, Prealarm") << "RadioButton2"
                                                   << "Edit2" << 1 << 61 << 59;
        QTest::newRow("underload delay, Standard") << ""
                                                   << "Edit1" << 1 << 60 << 62;
        QTest::newRow("underload delay, Prealarm") << "RadioButton2"
                                                   << "Edit1" << 1 << 62 << 60;
        QTest::newRow("reverse limit, Standard") << ""
                                                 << "Edit5" << 1 << 31 << 33;
        QTest::newRow("reverse limit, Prealarm") << "RadioButton4"
                                                 << "Edit5" << 1 << 33 << 31;
        QTest::newRow("reverse delay, Standard") << ""
                                                 << "Edit7" << 1 << 32 << 34;
        QTest::newRow("reverse delay, Prealarm") << "RadioButton4"
                                                 << "Edit7" << 1 << 34 << 32;
        QTest::newRow("topload") << ""
                                 << "Edit9" << 1 << 175 << 198;
        QTest::newRow("load limit") << ""
                                    << "Edit10" << 1 << 198 << 175;
        QTest::newRow("apparent load limit") << ""
                                             << "Edit8" << 1 << 216 << 230;
        QTest::newRow("synchronising amplification") << ""
                                                     << "Edit4" << 2 << 192 << 170;
        QTest::newRow("power deviations") << ""
                                          << "Edit2" << 2 << 170 << 171;
        QTest::newRow("frequency deviations") << ""
                                              << "Edit1" << 2 << 171 << 170;
        QTest::newRow("pulse interval") << ""
                                        << "Edit11" << 2 << 174 << 173;
        QTest::newRow("reduction lower limit") << ""
                                               << "Edit3" << 3 << 92 << 93;
        QTest::newRow("reduction rate") << ""
                                        << "Edit8" << 3 << 230 << 216;
    }
    void fields_store_into_the_row_of_their_radio() {
        QFETCH(QString, radio);
        QFETCH(QString, field);
        QFETCH(int, part);
        QFETCH(int, row);
        QFETCH(int, untouched);
        open();
        if (!radio.isEmpty()) choose(radio);
        // After the radio click the field already shows the row of the chosen set.
        QCOMPARE(page->field(field, part)->text(), cell(row));
        const QString before = cell(untouched);
        // Lowering the maximum to 100 lets 99 pass without a message and makes 105 draw a warning;
        // the store keeps 105 anyway.
        t->state.grid1.set_cell(kMaximum, row, "100");
        type(field, "99", part);
        QCOMPARE(cell(row), QString("99"));
        QCOMPARE(cell(untouched), before);
        QVERIFY(t->dialogs.texts().isEmpty());
        type(field, "105", part);
        QCOMPARE(cell(row), QString("105"));
        // The warning quotes the row with its " Par N" name and the lowered limit.
        QCOMPARE(t->dialogs.texts(),
                 QStringList{QString("Parameter %1  Par %1 outside from the limits (0...100).").arg(row)});
        t->dialogs.clear();
        // Refused when the entry ends: the value as before it, shown again; putting it back
        // says nothing more.
        type(field, "7x", part);
        // The refused text leaves 105 in place and brings only the invalid-input message.
        QCOMPARE(cell(row), QString("105"));
        QCOMPARE(t->dialogs.texts(), QStringList{kInvalid});
    }

    // A radio click shows the chosen set: its values, their hints, and the rated power again.
    void a_radio_click_shows_its_set() {
        // The Prealarm rows get their own maxima, 400 and 900, so the tooltips show which set is
        // being read.
        set_limited(33, "330", 400);
        set_limited(34, "340", 900);
        open();
        // The rated power changes after opening; the radio click must read it again into Edit6.
        set_limited(164, "2000", 30000);
        choose("RadioButton4");
        QCOMPARE(page->field("Edit5")->text(), QString("330"));
        QCOMPARE(page->field("Edit7")->text(), QString("340"));
        QCOMPARE(page->field("Edit5")->toolTip(), QString("Min.0 / Max. 400"));
        QCOMPARE(page->field("Edit7")->toolTip(), QString("Min.0 / Max. 900"));
        QCOMPARE(page->field("Edit6")->text(), QString("2000"));
        // With Prealarm chosen, typing stores into 34, while 32 keeps 320 from the fill.
        type("Edit7", "150");
        QCOMPARE(cell(34), QString("150"));
        QCOMPARE(cell(32), QString("320"));
        // Opened again, the page shows the set chosen last.
        click("Home");
        open();
        QCOMPARE(page->field("Edit7")->toolTip(), QString("Min.0 / Max. 900"));
        QCOMPARE(page->field("Edit7")->text(), QString("150"));
    }

    void reaction_labels_toggle_their_bit_data() {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("untouched");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("stored");
        // Each label toggles its bit of the word of the set shown, for example bit 0 for
        // Operating: $0001 gives $0000.
        QTest::newRow("underload Operating") << ""
                                             << "Label26" << 130 << 131 << "$0001"
                                             << "$0000";
        QTest::newRow("underload Trip") << ""
                                        << "Label27" << 130 << 131 << "$0001"
                                        << "$0003";
        QTest::newRow("underload Deexcitation") << ""
                                                << "Label32" << 130 << 131 << "$0001"
                                                << "$0005";
        // With RadioButton2 the underload labels toggle bits of 131 and leave 130 at $0001.
        QTest::newRow("underload Engine Stop, Prealarm") << "RadioButton2"
                                                         << "Label33" << 131 << 130 << "$0001"
                                                         << "$0009";
        QTest::newRow("underload Local Quit") << ""
                                              << "Label28" << 130 << 131 << "$0001"
                                              << "$0011";
        QTest::newRow("underload Start Passing") << ""
                                                 << "Label29" << 130 << 131 << "$0001"
                                                 << "$0021";
        QTest::newRow("underload Block, Prealarm") << "RadioButton2"
                                                   << "Label30" << 131 << 130 << "$0001"
                                                   << "$0041";
        // Bit 7 is set and the high byte $7F kept: $7F01 gives $7F81.
        QTest::newRow("underload BusBarBlock, high byte kept") << ""
                                                               << "Label31" << 130 << 131 << "$7F01"
                                                               << "$7F81";
        // With RadioButton4 the reverse power labels work on 117; Operating clears its bit 0.
        QTest::newRow("reverse Operating, Prealarm") << "RadioButton4"
                                                     << "Label37" << 117 << 116 << "$0001"
                                                     << "$0000";
        QTest::newRow("reverse Trip") << ""
                                      << "Label38" << 116 << 117 << "$0001"
                                      << "$0003";
        // A lit bit is cleared: $0005, with bit 2 set, gives $0001.
        QTest::newRow("reverse Deexcitation lit, Prealarm") << "RadioButton4"
                                                            << "Label53" << 117 << 116 << "$0005"
                                                            << "$0001";
        QTest::newRow("reverse Engine Stop") << ""
                                             << "Label54" << 116 << 117 << "$0001"
                                             << "$0009";
        QTest::newRow("reverse Local Quit") << ""
                                            << "Label39" << 116 << 117 << "$0001"
                                            << "$0011";
        QTest::newRow("reverse Start Passing") << ""
                                               << "Label40" << 116 << 117 << "$0001"
                                               << "$0021";
        QTest::newRow("reverse Block") << ""
                                       << "Label51" << 116 << 117 << "$0001"
                                       << "$0041";
        QTest::newRow("reverse BusBarBlock, Prealarm") << "RadioButton4"
                                                       << "Label52" << 117 << 116 << "$0101"
                                                       << "$0181";
    }
    void reaction_labels_toggle_their_bit() {
        QFETCH(QString, radio);
        QFETCH(QString, label);
        QFETCH(int, row);
        QFETCH(int, untouched);
        QFETCH(QString, word);
        QFETCH(QString, stored);
        set_word(row, word);
        open();
        if (!radio.isEmpty()) choose(radio);
        click(page->bit(label));
        QCOMPARE(cell(row), stored);
        // The word of the other set stays at the $0001 of the fill.
        QCOMPARE(cell(untouched), QString("$0001"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    void operating_moves_its_cover_data() {
        QTest::addColumn<QString>("cover");
        QTest::addColumn<QString>("operating");
        QTest::addColumn<QString>("trip");
        QTest::addColumn<int>("row");
        QTest::newRow("underload") << "Shape7"
                                   << "Label26"
                                   << "Label27" << 130;
        QTest::newRow("reverse power") << "Shape18"
                                       << "Label37"
                                       << "Label38" << 116;
    }
    void operating_moves_its_cover() {
        QFETCH(QString, cover);
        QFETCH(QString, operating);
        QFETCH(QString, trip);
        QFETCH(int, row);
        // With Operating clear the cover of the block is shown.
        set_word(row, "$0000");
        open();
        QVERIFY(!page->block(cover)->cover()->isHidden());
        // Clicked through the window while the cover is shown, the Trip label changes nothing and
        // the word stays $0000.
        click_through_window(page->bit(trip));
        QCOMPARE(cell(row), QString("$0000"));
        // Operating lies outside the cover: setting bit 0 gives $0001 and hides the cover.
        click_through_window(page->bit(operating));
        QCOMPARE(cell(row), QString("$0001"));
        QVERIFY(page->block(cover)->cover()->isHidden());
        // The shadows carry no click.
        click(page->bit(trip)->shadow);
        QCOMPARE(cell(row), QString("$0001"));
    }

    void captions_of_the_reactions() {
        open();
        QStringList underload, reverse;
        for (const QString& l : kUnderload) underload << page->bit(l)->text();
        for (const QString& l : kReverse) reverse << page->bit(l)->text();
        // Captions keep the leading spaces of the layout, which differ between the two blocks.
        QCOMPARE(underload, (QStringList{"               Operating", "   Trip", " Deexcitation", "Engine Stop",
                                         " Local Quit", "          Start Passing", "    Block", "  BusBarBlock"}));
        QCOMPARE(reverse, (QStringList{"               Operating", " Trip", "Deexcitation", "Engine Stop", "Local Quit",
                                       "Start Passing", " Block", "BusBarBlock"}));
        // Each "Operating" box has its own grey.
        QCOMPARE(page->block("Shape7")->grab().toImage().pixelColor(14, 24), QColor(96, 96, 96));
        QCOMPARE(page->block("Shape18")->grab().toImage().pixelColor(14, 24), QColor(54, 54, 54));
    }

    // Mirrors show what their field shows after each change; the edit stores once.
    void mirrors_follow_their_field_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("mirror");
        QTest::addColumn<int>("row");
        // Both deadband fields store into 172, and each repeats the other.
        QTest::newRow("deadband left to right") << "Edit8" << 2 << "Edit9" << 172;
        QTest::newRow("deadband right to left") << "Edit9" << 2 << "Edit8" << 172;
        QTest::newRow("pulse length") << "Edit10" << 2 << "Edit12" << 173;
        QTest::newRow("sharing ramp") << "Edit1" << 3 << "Edit11" << 93;
    }
    void mirrors_follow_their_field() {
        QFETCH(QString, field);
        QFETCH(int, part);
        QFETCH(QString, mirror);
        QFETCH(int, row);
        open();
        // The maximum is lowered to 100 so that the second entry, 150, draws the warning.
        t->state.grid1.set_cell(kMaximum, row, "100");
        type(field, "12", part);
        QCOMPARE(cell(row), QString("12"));
        QCOMPARE(page->field(mirror, part)->text(), QString("12"));
        type(field, "150", part);
        QCOMPARE(page->field(mirror, part)->text(), QString("150"));
        QCOMPARE(t->dialogs.texts().size(), 1);  // one warning, not one per mirror
    }

    void the_load_limit_in_percent_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        // The row holds tenths of a percent: 855 shows as 85.5, 1000 as 100 without decimals, and
        // -5 as -0.5.
        QTest::newRow("855") << "855"
                             << "85.5";
        QTest::newRow("1000") << "1000"
                              << "100";
        QTest::newRow("0") << "0"
                           << "0";
        QTest::newRow("negative") << "-5"
                                  << "-0.5";
    }
    void the_load_limit_in_percent() {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        set_limited(198, value);
        open();
        // decimal() adapts the expected point to the locale, as the page formats the value.
        QCOMPARE(page->field("Edit2", 3)->text(), decimal(shown));
        QVERIFY(page->field("Edit2", 3)->isReadOnly());
    }

    // A load limit that cannot be read empties only its computed field, with one message:
    // the rest of the three parts is filled and both blocks are painted.
    void an_unreadable_load_limit_empties_only_its_field_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("empty") << ""
                               << QStringList{integer_text::about_parameter(198, float_text::conversion_error(""))};
        // The load limit field of "1/3" shows the same cell: the store refuses it and the
        // limit check cannot read the value it kept.
        QTest::newRow("not a number") << "8x5"
                                      << QStringList{
                                             integer_text::about_parameter(198, float_text::conversion_error("8x5")),
                                             kInvalid, integer_text::conversion_error("8x5")};
    }
    void an_unreadable_load_limit_empties_only_its_field() {
        QFETCH(QString, value);
        QFETCH(QStringList, messages);
        open();
        // A first opening with 855 shows 85.5, so the empty field below comes from the new value
        // alone.
        QCOMPARE(page->field("Edit2", 3)->text(), QString("85.5").replace('.', QLocale::system().decimalPoint()));
        click("Home");
        // The rows are changed after going Home, so the next open() fills the page again from
        // them. The unreadable limit is paired with 130 lighting Operating and Trip, and with 171
        // at 42.
        set_limited(198, value);
        set_word(130, "$0003");
        set_word(116, "$0000");
        set_limited(171, "42");
        open();
        // Only the percent field is empty. The other fields and both blocks must still be filled:
        // 130's $0003 lights bits 0 and 1, and 116's $0000 leaves the cover of Shape18 shown.
        QCOMPARE(page->field("Edit2", 3)->text(), QString());
        QCOMPARE(t->dialogs.texts(), messages);
        QCOMPARE(page->field("Edit1", 2)->text(), QString("42"));
        QCOMPARE(page->field("Edit11", 3)->text(), cell(93));
        QCOMPARE(page->field("Edit7")->text(), cell(32));
        QCOMPARE(colours(kUnderload), (QStringList{"lime", "lime", "grey", "grey", "grey", "grey", "grey", "grey"}));
        QCOMPARE(colours(kReverse), QStringList(8, "grey"));
        QVERIFY(!page->block("Shape18")->cover()->isHidden());
    }

    // A set of 192 parameters: the reduction rate shows "n.a." and takes no typing, and so
    // do the apparent load limit, which has no gate, the load limit, whose rows the set
    // does not have, and the value computed from it; no label keeps the layout's red.
    void a_small_set() {
        // load_file of 192 parameters gives a row_count of 193, so 193 here stands for that set.
        // 198 is emptied because such a set has no load limit.
        t->state.row_count = 193;
        set_limited(198, "");
        open();
        FieldEdit* rate = page->field("Edit8", 3);
        QCOMPARE(rate->text(), QString("n.a."));
        QCOMPARE(rate->toolTip(), QString());
        QVERIFY(rate->isReadOnly());
        // Keys reach the read-only field but change neither its text nor 230, which keeps 2300.
        QTest::keyClicks(rate, "12");
        QCOMPARE(rate->text(), QString("n.a."));
        QCOMPARE(cell(230), QString("2300"));
        // Edit8 (216) and Edit10 (198) of 1/3 show the same n.a. state: no tooltip and no typing.
        for (const char* name : {"Edit8", "Edit10"}) {
            FieldEdit* f = page->field(name);
            QCOMPARE(f->text(), QString("n.a."));
            QCOMPARE(f->toolTip(), QString());
            QVERIFY(f->isReadOnly());
        }
        QCOMPARE(page->field("Edit2", 3)->text(), QString("n.a."));
        // Both blocks are painted from the $0001 of the fill, so only Operating is lit.
        QCOMPARE(colours(kUnderload), (QStringList{"lime", "grey", "grey", "grey", "grey", "grey", "grey", "grey"}));
        QCOMPARE(colours(kReverse), (QStringList{"lime", "grey", "grey", "grey", "grey", "grey", "grey", "grey"}));
        t->dialogs.clear();
        // Typing into the read-only apparent load limit stores nothing: 216 keeps 2160 and no
        // message appears.
        type("Edit8", "1999");
        QCOMPARE(cell(216), QString("2160"));
        QVERIFY(t->dialogs.texts().isEmpty());
        // The extended set opens the gate again.
        t->state.row_count = 513;
        click("Home");
        open();
        // rate is the same widget as before. After reopening it shows 230's value of 2300 and
        // takes typing again, still without a tooltip.
        QCOMPARE(rate->text(), QString("2300"));
        QVERIFY(!rate->isReadOnly());
        QCOMPARE(rate->toolTip(), QString());
        QCOMPARE(page->field("Edit8")->text(), QString("2160"));
        QVERIFY(!page->field("Edit8")->isReadOnly());
    }

    // A file of 192 parameters, loaded as the user loads it: the load limit and the rows
    // beyond the set are missing. The field computed from the load limit shows "n.a.",
    // without a message; the rest of the three parts is filled and both blocks are painted
    // from the file.
    void a_file_of_192_parameters() {
        // The fixture lines are indexed by row number. The two reaction words are rewritten so
        // that the blocks show a known pattern: 130 with Operating and Trip lit, 116 with nothing
        // lit.
        QStringList lines = fixtures::parameter_lines(192);
        lines[130] = "130,$0003,$FFFF,$0000; Underload reactions";
        lines[116] = "116,$0000,$FFFF,$0000; Reverse power reactions";
        t->dialogs.files = {fixtures::write_file(t->start.path(), "S192.kdx", lines)};
        main->load_file();
        QCOMPARE(t->state.row_count, 193);
        // Messages from the load are cleared, so only those of the opening are checked.
        t->dialogs.clear();
        open();
        QCOMPARE(page->field("Edit2", 3)->text(), QString("n.a."));
        // If any message appears, QVERIFY2 prints them all joined with " | ".
        QVERIFY2(t->dialogs.texts().isEmpty(), qPrintable(t->dialogs.texts().join(" | ")));
        QCOMPARE(page->field("Edit8", 3)->text(), QString("n.a."));
        QVERIFY(page->field("Edit8", 3)->isReadOnly());
        // The apparent load limit the file lacks: what is typed there would be lost on saving.
        FieldEdit* apparent = page->field("Edit8");
        QCOMPARE(apparent->text(), QString("n.a."));
        QVERIFY(apparent->isReadOnly());
        // The read-only field refuses the typing: nothing reaches 216, which the file never
        // filled.
        type(apparent, "77");
        QCOMPARE(apparent->text(), QString("n.a."));
        QCOMPARE(cell(216), QString());
        // The other fields show the values the fixture wrote, each equal to its row number.
        QCOMPARE(page->field("Edit1", 2)->text(), QString("171"));
        QCOMPARE(page->field("Edit12", 2)->text(), QString("173"));
        QCOMPARE(page->field("Edit11", 3)->text(), QString("93"));
        QCOMPARE(page->field("Edit7")->text(), QString("32"));
        QCOMPARE(colours(kUnderload), (QStringList{"lime", "lime", "grey", "grey", "grey", "grey", "grey", "grey"}));
        QCOMPARE(colours(kReverse), QStringList(8, "grey"));
        QVERIFY(!page->block("Shape18")->cover()->isHidden());
        QVERIFY(page->block("Shape7")->cover()->isHidden());
    }

    // The read-only stop delay stores what it shows, with the limit warning.
    void the_stop_condition_delay_is_stored_again_when_shown() {
        // 6000 is twice the maximum 3000, so the opening alone stores the value again and warns
        // once.
        set_limited(68, "6000", 3000);
        open();
        QCOMPARE(page->field("Edit4")->text(), QString("6000"));
        QVERIFY(page->field("Edit4")->isReadOnly());
        QCOMPARE(t->dialogs.texts(), QStringList{"Parameter 68  Par 68 outside from the limits (0...3000)."});
    }

    void links_open_their_page_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("target");
        // Each link shows its caption and opens the named page, hiding both this page and the main
        // window.
        QTest::newRow("rated power, underload") << "Label41" << 1 << "Rated Power"
                                                << "RatedForm";
        QTest::newRow("rated power, reverse power") << "Label43" << 1 << "Rated Power"
                                                    << "RatedForm";
        QTest::newRow("stop condition delay") << "Label42" << 1 << "Stop Condition Delay"
                                              << "PMSForm";
        QTest::newRow("underfrequency") << "Label20" << 2 << "Underfrequency :"
                                        << "FrequencyForm";
        QTest::newRow("overfrequency") << "Label21" << 2 << "Overfrequency:"
                                       << "FrequencyForm";
        QTest::newRow("underfrequency prealarm") << "Label22" << 2 << "Underfrequency PREALARM: "
                                                 << "FrequencyForm";
        QTest::newRow("overfrequency prealarm") << "Label23" << 2 << "Overfrequency PREALARM:"
                                                << "FrequencyForm";
    }
    void links_open_their_page() {
        QFETCH(QString, link);
        QFETCH(int, part);
        QFETCH(QString, caption);
        QFETCH(QString, target);
        open();
        // The links of 2/3 are reached through Next first.
        if (part == 2) click("Next");
        QCOMPARE(page->find<LinkLabel>(link, part)->text(), caption);
        click(link, part);
        QVERIFY(t->windows.find(target)->isVisible());
        QVERIFY(!page->isVisible());
        QVERIFY(!main->isVisible());
        // The frequency links leave the page on "1/3" for its next opening.
        open();
        QCOMPARE(page->shown_part(), 1);
    }

    void load_limit_shows_the_first_part() {
        open();
        click("Next");
        // The Next of 2/3 leads to 3/3.
        click("Next", 2);
        QCOMPARE(page->shown_part(), 3);
        QCOMPARE(page->find<LinkLabel>("Label21", 3)->text(), QString("Load Limit"));
        // Label21 of 3/3 goes back to 1/3, keeps the page open and hides 2/3.
        click("Label21", 3);
        QCOMPARE(page->shown_part(), 1);
        QVERIFY(page->sub_page(2)->isHidden());
        QVERIFY(page->isVisible());
    }

    // "Next" of "2/3" shows "3/3" on BG.bmp; the page opens again where it was left.
    void the_third_part_takes_its_background_from_next() {
        // BG.bmp is written at 40 by 30 pixels. The test expects its blue at (1,1) in Image1 of
        // 3/3 only once 3/3 is shown.
        write_picture("BG.bmp", {40, 30});
        open();
        click("Next");
        // While 2/3 is shown, the background of 3/3 is not yet the written picture.
        QVERIFY(page->label("Image1", 3)->pixmap().toImage().pixelColor(1, 1) != QColor(Qt::blue));
        click("Next", 2);
        QVERIFY(page->sub_page(2)->isHidden());
        QCOMPARE(page->shown_part(), 3);
        QCOMPARE(page->label("Image1", 3)->pixmap().toImage().pixelColor(1, 1), QColor(Qt::blue));
        // After Home the page reopens on 3/3, and Previous from there leads to 2/3.
        click("Home", 3);
        open();
        QCOMPARE(page->shown_part(), 3);
        click("Previous", 3);
        QCOMPARE(page->shown_part(), 2);
    }
};

QTEST_MAIN(LoadPageTest)
#include "tst_load_page.moc"
