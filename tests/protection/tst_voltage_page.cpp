// The voltage protection page: which parameter each field, radio and label reads and
// writes, the supply-voltage texts, and the busbar texts of "2/2" by device type.
#include "core/fonts.h"
#include "core/model/float_text.h"
#include "core/model/integer_text.h"
#include "protection/voltage_page.h"
#include "tests/support/expected.h"
#include "tests/support/page_test.h"

#include <QFontDatabase>
#include <QLocale>
#include <QRadioButton>
#include <QtTest>

using namespace expected;

namespace {
// Colour of a cleared bit label in these tests: each label is checked against it after being
// toggled off, and it is passed to the radio-pair helper as the cleared colour.
const QColor kGrey(178, 178, 178);
// Label2 on "2/2" for device types 1 to 6. The runs of spaces are the gaps where Edit1 and the
// Label18 link must sit, which the gap scan at the end of the busbar test measures.
const QString kMainsLine = "- Mains voltage Umains12 <               V(10% of the                        ). ";
// Label2 on "2/2" for types 8 and 9. It is also the layout's own text, so rows that show no type
// first expect it too.
const QString kBusbarLine =
    "- Busbar voltage Umains12<             V(                        ) or maximum of busbar voltages";
// Label3 on "2/2" for the busbar types; kBlackout takes its place for the mains types.
const QString kBusbarLine2 = "  Ugen12,Ugen12<             V(                        ).";
// Label3 on "2/2" for the mains types.
const QString kBlackout = "- Digital input MIR700(2):16 is set by a blackout relay.";
// Label6 on "2/2" for the mains types and in the layout as first shown. The busbar types empty it,
// as the "9: busbar" row expects.
const QString kZeroGenerators =
    "nevertheless not forbidden to have the zero generator condition met and the other conditions not.";
}  // namespace

// Tests for TVoltageForm built on the PageTest fixture. The two overrides give the names of the
// windows the page may open and the parameter table every test starts from.
class VoltagePageTest : public PageTest<TVoltageForm> {
    Q_OBJECT
    QStringList stand_ins() const override { return {"RatedForm"}; }
    // Start values of every test unless a test overrides them. Rows 160 and 185 feed the computed
    // fields, and the low byte of 161 selects the "2/2" texts.
    void fill_table() override {
        // Each plain row holds ten times its number. So Par. 19 is 190, Par. 21 is 210, Par. 85 is
        // 850 and Par. 135 is 1350, and later tests rely on these exact values.
        for (int r : {15, 16, 17, 18, 19, 20, 21, 22, 85, 86, 88, 135}) set(r, QString::number(r * 10));
        // Every reaction word starts cleared, so the covers of the blocks start shown and bit
        // checks start from zero.
        for (int r : {108, 109, 110, 111, 139, 146, 149, 150}) set_word(r, "$0000");
        set(160, "400", "100", "1000");
        set(185, "95", "50", "100");
        // The low byte is 1, a mains type, so "2/2" opens with the mains texts unless a test
        // writes 161 again.
        set_word(161, "$0101");
    }
    // Defaults to part 2 because the busbar lines under test live on "2/2".
    QString text_of(const QString& line, int part = 2) { return page->label(line, part)->text(); }

private slots:
    // The layout is laid out in the program's fonts.
    void initTestCase() { register_layout_fonts(); }

    // The page holds exactly one sub page, the Frame81 of "2/2", and opening it raises no dialog.
    void opens_with_its_parts() {
        open();
        QCOMPARE(page->sub_pages.size(), 1);
        QCOMPARE(page->sub_pages[0]->objectName(), QString("Frame81"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // The tooltips are compared literally, so the different punctuation of the two titles ("Par:"
    // and "Par.:") is part of what is expected.
    void titles_name_their_parameters_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("59") << "OverVoltage ANSI 59"
                            << "Par: 19;20;21;22;110;111";
        QTest::newRow("27") << "UnderVoltage ANSI 27"
                            << "Par.:  15;16;17;18;108;109";
    }
    // No open() here: only the labels of the built layout are read. When two labels share the
    // title, the last one found wins, and the test fails if none matches.
    void titles_name_their_parameters() {
        QFETCH(QString, title);
        QFETCH(QString, tooltip);
        QLabel* found = nullptr;
        // Only direct children of the canvas are searched, so a matching label inside a nested
        // frame such as the "2/2" part is not found.
        for (QLabel* l : page->canvas()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            if (l->text() == title) found = l;
        QVERIFY(found);
        QCOMPARE(found->toolTip(), tooltip);
    }

    // Typing held to the field's length; the decimal check and the limit check of its
    // own parameter, and only that parameter changes.
    void fields_store_into_their_parameter_data() {
        QTest::addColumn<QString>("radio");  // empty: the first set
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("other");  // the other set's parameter; 0: none
        QTest::addColumn<int>("length");
        // The same Edit1 writes Par. 19 under Standard and Par. 21 under Prealarm. The other
        // column names the parameter that must stay untouched.
        QTest::newRow("59 threshold, Standard") << "" << 1 << "Edit1" << 19 << 21 << 3;
        QTest::newRow("59 threshold, Prealarm") << "RadioButton2" << 1 << "Edit1" << 21 << 19 << 3;
        QTest::newRow("59 delay, Standard") << "" << 1 << "Edit3" << 20 << 22 << 5;
        QTest::newRow("59 delay, Prealarm") << "RadioButton2" << 1 << "Edit3" << 22 << 20 << 5;
        QTest::newRow("27 threshold, Standard") << "" << 1 << "Edit4" << 15 << 17 << 3;
        QTest::newRow("27 threshold, Prealarm") << "RadioButton4" << 1 << "Edit4" << 17 << 15 << 3;
        QTest::newRow("27 delay, Standard") << "" << 1 << "Edit6" << 16 << 18 << 5;
        QTest::newRow("27 delay, Prealarm") << "RadioButton4" << 1 << "Edit6" << 18 << 16 << 5;
        // Fields on "2/2" have no second set, so other is 0 and no radio is chosen.
        QTest::newRow("Vgen12") << "" << 2 << "Edit3" << 85 << 0 << 4;
        QTest::newRow("Vgen23") << "" << 2 << "Edit4" << 86 << 0 << 4;
        QTest::newRow("Vgen13") << "" << 2 << "Edit5" << 88 << 0 << 4;
        QTest::newRow("Vmains12") << "" << 2 << "Edit6" << 135 << 0 << 4;
    }
    void fields_store_into_their_parameter() { field_stores_into_its_parameter(fetched_own_field()); }

    // A delay that is no number is refused when the entry ends, naming the parameter of the
    // set shown.
    void a_delay_that_is_no_number_is_put_back_data() {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::newRow("59, Standard") << ""
                                      << "Edit3" << 20;
        QTest::newRow("27, Prealarm") << "RadioButton4"
                                      << "Edit6" << 18;
    }
    // Types "2-5" into the delay field of the set shown and expects the conversion error naming
    // that set's row: 20 for the 59 Standard set, 18 for the 27 Prealarm set. The row itself must
    // keep its value.
    void a_delay_that_is_no_number_is_put_back() {
        QFETCH(QString, radio);
        QFETCH(QString, field);
        QFETCH(int, row);
        open();
        // The radio is chosen before typing so that the field is bound to the Prealarm parameter
        // when the entry ends.
        if (!radio.isEmpty()) choose(radio);
        type_unsaved(page->field(field), "2-5", integer_text::conversion_error(row, "2-5"), {row});
    }

    // A click on the page's radio or a reaction label ends the entry of the 59 threshold (Par.
    // 19: 190); the box its end shows takes the click's release, and the click still
    // chooses or toggles once the box has closed.
    void a_click_that_ends_an_entry_still_clicks_data() {
        // The box column is the one dialog text expected when the entry ends; an empty box means
        // no dialog. "1x" gives kInvalid, "1-2" gives the conversion error of Par. 19, and "150"
        // is accepted.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("box");
        QTest::newRow("refused, the Prealarm radio") << "1x"
                                                     << "RadioButton2" << kInvalid;
        QTest::newRow("refused, Operating") << "1x"
                                            << "Label26" << kInvalid;
        QTest::newRow("no number, Operating") << "1-2"
                                              << "Label26" << integer_text::conversion_error(19, "1-2");
        QTest::newRow("taken, the Prealarm radio") << "150"
                                                   << "RadioButton2"
                                                   << "";
    }
    // Clicks into Edit1 and types with a delay, then clicks a control whose press ends the entry.
    // The test then checks three things: the box, what Par. 19 holds, and that the control still
    // acted once the box was gone.
    void a_click_that_ends_an_entry_still_clicks() {
        QFETCH(QString, typed);
        QFETCH(QString, control);
        QFETCH(QString, box);
        open();
        // Typing and ending the entry need real keyboard focus, so the test waits until the page
        // is the active window.
        QVERIFY(QTest::qWaitForWindowActive(page));
        FieldEdit* f = page->field("Edit1");
        QTest::mouseClick(f, Qt::LeftButton);
        keys(f, typed, kKeyDelay);
        auto* radio = qobject_cast<QRadioButton*>(widget(control));
        // Radios get an explicit point 6 pixels from the left at mid height; other controls use
        // the helper's default point.
        click_ending_the_entry(widget(control), radio ? std::optional(QPoint(6, radio->height() / 2)) : std::nullopt);
        QCOMPARE(t->dialogs.texts(), box.isEmpty() ? QStringList{} : QStringList{box});
        // A refused entry leaves Par. 19 at 190 from fill_table; an accepted one stores the typed
        // text as is.
        QCOMPARE(cell(19), box.isEmpty() ? typed : QString("190"));
        if (radio) {
            QVERIFY(radio->isChecked());
            // After the Prealarm radio, Edit1 shows Par. 21, which fill_table set to 210, so the
            // field really switched sets after the box.
            QCOMPARE(f->text(), QString("210"));
        } else {
            // Label26 is "Operating" of ANSI 59, which is bit 0 of word 110, so the cleared word
            // becomes $0001.
            QCOMPARE(cell(110), QString("$0001"));
        }
    }

    // Each row gives a radio pair with the fields it rebinds, the parameters of each set, the
    // block's cover, the reaction word of each set, and two label names. The WOB pair rebinds no
    // field.
    void radio_pairs_switch_fields_hints_and_block_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QList<int>>("standard");
        QTest::addColumn<QList<int>>("prealarm");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<int>("word1");
        QTest::addColumn<int>("word2");
        QTest::addColumn<QString>("busbar_block");
        QTest::addColumn<QString>("deexcitation");
        QTest::newRow("ANSI 59") << "RadioButton1"
                                 << "RadioButton2" << QStringList{"Edit1", "Edit3"} << QList<int>{19, 20}
                                 << QList<int>{21, 22} << "Shape1" << 110 << 111 << "Label31"
                                 << "Label62";
        QTest::newRow("ANSI 27") << "RadioButton3"
                                 << "RadioButton4" << QStringList{"Edit4", "Edit6"} << QList<int>{15, 16}
                                 << QList<int>{17, 18} << "Shape2" << 108 << 109 << "Label16"
                                 << "Label39";
        QTest::newRow("WOB") << "RadioButton5"
                             << "RadioButton6" << QStringList{} << QList<int>{} << QList<int>{} << "Shape3" << 149
                             << 150 << "Label54"
                             << "Label66";
    }
    void radio_pairs_switch_fields_hints_and_block() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QStringList, fields);
        QFETCH(QList<int>, standard);
        QFETCH(QList<int>, prealarm);
        QFETCH(QString, cover);
        QFETCH(int, word1);
        QFETCH(int, word2);
        QFETCH(QString, busbar_block);
        QFETCH(QString, deexcitation);
        // Everything on the first part, handed with the cleared colour to the shared radio-pair
        // check.
        radio_pair_switches_fields_hints_and_block(
            {1, first, second, fields, standard, prealarm, cover, word1, word2, busbar_block, deexcitation, kGrey});
    }

    // Each label its bit of its word, the high byte kept; "Operating" moves the cover;
    // the shadows carry the click except two of the ANSI 47 block.
    void reaction_blocks_toggle_their_bits_data() {
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("shadows");
        QTest::addColumn<QStringList>("silent");
        // Labels and shadows pair by index: label i toggles bit i of the word, and labels[0] is
        // "Operating", whose bit moves the cover.
        QTest::newRow("ANSI 59") << 1 << "Shape1" << 110 << QStringList{"Label26", "Label27", "Label62", "Label33",
                                                                        "Label61", "Label29", "Label30", "Label31"}
                                 << QStringList{"Label10", "Label4", "Label3", "Label9",
                                                "Label5",  "Label6", "Label8", "Label7"}
                                 << QStringList{};
        QTest::newRow("ANSI 27") << 1 << "Shape2" << 108 << QStringList{"Label11", "Label12", "Label39", "Label34",
                                                                        "Label38", "Label14", "Label15", "Label16"}
                                 << QStringList{"Label20", "Label17", "Label13", "Label23",
                                                "Label18", "Label19", "Label22", "Label21"}
                                 << QStringList{};
        QTest::newRow("WOB 1") << 1 << "Shape3" << 149 << QStringList{"Label49", "Label50", "Label66", "Label57",
                                                                      "Label65", "Label52", "Label53", "Label54"}
                               << QStringList{"Label36", "Label25", "Label24", "Label42",
                                              "Label28", "Label32", "Label41", "Label37"}
                               << QStringList{};
        QTest::newRow("ANSI 47") << 1 << "Shape4" << 146 << QStringList{"Label75", "Label76", "Label84", "Label80",
                                                                        "Label83", "Label77", "Label78", "Label79"}
                                 << QStringList{"Label48", "Label56", "Label43", "Label47",
                                                "Label51", "Label44", "Label46", "Label45"}
                                 << QStringList{"Label56", "Label45"};
        // The channel-failure block on "2/2" reuses the label names of the ANSI 59 block. The
        // lookups are made within part 2, so the names do not clash.
        QTest::newRow("channel failure") << 2 << "Shape1" << 139
                                         << QStringList{"Label26", "Label27", "Label62", "Label33",
                                                        "Label61", "Label29", "Label30", "Label31"}
                                         << QStringList{"Label8", "Label10", "Label11", "Label15",
                                                        "Label9", "Label12", "Label14", "Label13"}
                                         << QStringList{};
    }
    // Trace from $1200. "Operating" sets bit 0, giving $1201, and hides the cover. Each label i
    // then gives 0x1201 | 1 << i (for i = 3 that is $1209), and its shadow clears the bit again.
    // Finally the shadow of "Operating" restores $1200 and the cover.
    void reaction_blocks_toggle_their_bits() {
        QFETCH(int, part);
        QFETCH(QString, cover);
        QFETCH(int, row);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, shadows);
        QFETCH(QStringList, silent);
        // A set high byte shows whether a toggle rewrites the whole word instead of keeping the
        // other bits.
        set_word(row, "$1200");
        open();
        page->show_part(part);
        auto* hatch = page->find<HatchCover>(cover, part);
        QVERIFY(hatch && hatch->isVisible());
        BitToggleLabel* operating = page->bit(labels[0], part);
        QVERIFY(operating);
        QTest::mouseClick(operating, Qt::LeftButton);
        QCOMPARE(cell(row), QString("$1201"));
        QVERIFY(!hatch->isVisible());
        for (int i = 1; i < 8; ++i) {
            BitToggleLabel* l = page->bit(labels[i], part);
            QVERIFY2(l, qPrintable(labels[i]));
            QCOMPARE(l->shadow, page->find<ClickLabel>(shadows[i], part));
            QTest::mouseClick(l, Qt::LeftButton);
            // The shift binds tighter than the OR, so this is 0x1201 | (1 << i).
            QCOMPARE(cell(row), integer_text::word_text(0x1201 | 1 << i));
            QCOMPARE(l->colour(), kLime);
            QTest::mouseClick(l->shadow, Qt::LeftButton);
            // A silent shadow must leave the bit set. The label itself is then clicked to clear
            // it, so the common checks below still hold.
            if (silent.contains(shadows[i])) {
                QCOMPARE(cell(row), integer_text::word_text(0x1201 | 1 << i));
                QTest::mouseClick(l, Qt::LeftButton);
            }
            QCOMPARE(cell(row), QString("$1201"));
            QCOMPARE(l->colour(), kGrey);
        }
        // The shadow of "Operating" does carry its click, and clearing bit 0 shows the cover
        // again.
        QTest::mouseClick(operating->shadow, Qt::LeftButton);
        QCOMPARE(cell(row), QString("$1200"));
        QVERIFY(hatch->isVisible());
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // WOB1 shows the two supply lines with Edit7 and the Label70 link placed in their gaps. WOB2
    // empties the first line, replaces the second and hides both widgets. Returning to WOB1 brings
    // them back, and the release value is only recomputed on refresh.
    void supply_texts_follow_the_alarm() {
        open();
        const QString wob1 = "The Voltage-WOB1 alarm is only active if lowest generator voltage is greater ";
        const QString release =
            "than            V (                                                    ).Several action can be defined:";
        QCOMPARE(text_of("SupplyText1", 1), wob1);
        QCOMPARE(text_of("SupplyText2", 1), release);
        QVERIFY(page->field("Edit7")->isVisible());
        QVERIFY(page->widget("Label70")->isVisible());
        set(185, "50", "50", "100");  // a radio click does not compute it again
        choose("RadioButton6");
        QCOMPARE(text_of("SupplyText1", 1), QString());
        QCOMPARE(
            text_of("SupplyText2", 1),
            QString(
                "The Voltage-WOB2 alarm arises, if supply voltage is lower than 18 V.Several action can be defined:"));
        QVERIFY(page->field("Edit7")->isHidden());
        QVERIFY(page->widget("Label70")->isHidden());
        // With WOB2 chosen, the "Operating" label of the WOB block writes bit 0 of word 150 and
        // leaves word 149 alone.
        QTest::mouseClick(page->bit("Label49"), Qt::LeftButton);
        QCOMPARE(cell(150), QString("$0001"));
        QCOMPARE(cell(149), QString("$0000"));
        choose("RadioButton5");
        QCOMPARE(text_of("SupplyText1", 1), wob1);
        QVERIFY(page->field("Edit7")->isVisible());
        // Still the value computed at open: 400 × 95 / 100 = 380.
        QCOMPARE(page->field("Edit7")->text(), QString("380"));
        page->refresh();
        // Refresh recomputes it with Par. 185 now at 50: 400 × 50 / 100 = 200.
        QCOMPARE(page->field("Edit7")->text(), QString("200"));
        // The field and the link stand in the gaps of their caption.
        QLabel* caption = page->label("SupplyText2");
        // Edit7 must start after "than" and end before "than" plus its run of spaces and "V".
        // Label70 must end before the text up to ").S".
        const QFontMetrics fm(caption->font());
        const int than = caption->x() + fm.horizontalAdvance("than");
        QVERIFY(page->field("Edit7")->x() >= than);
        QVERIFY(page->field("Edit7")->geometry().right() < caption->x() + fm.horizontalAdvance("than            V"));
        QVERIFY(page->widget("Label70")->geometry().right() <
                caption->x() + fm.horizontalAdvance(release.left(release.indexOf(").S"))));
    }

    // Rated is the text of Par. 160 shown in Edit2 and Edit5. Release, in Edit7, is 160 × 185 /
    // 100, and tenth, in Edit1 of "2/2", is a tenth of 160. For example, 690 × 93 / 100 = 641.7
    // and 690 / 10 = 69.
    void computed_values_data() {
        QTest::addColumn<QString>("p160");
        QTest::addColumn<QString>("p185");
        QTest::addColumn<QString>("rated");
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("tenth");
        QTest::addColumn<QStringList>("messages");
        // The decimal point comes from the system locale, so 641.7 is expected as "641,7" where
        // the locale uses a comma.
        const QString dp = QLocale::system().decimalPoint();
        QTest::newRow("400 and 95") << "400"
                                    << "95"
                                    << "400"
                                    << "380"
                                    << "40" << QStringList{};
        QTest::newRow("690 and 93") << "690"
                                    << "93"
                                    << "690"
                                    << "641" + dp + "7"
                                    << "69" << QStringList{};
        // A bad operand empties its value alone, and "2/2" keeps the text of 160 it showed
        // first; the rest of the activation still runs.
        QTest::newRow("185 empty") << "400"
                                   << ""
                                   << "400"
                                   << ""
                                   << "40"
                                   << QStringList{integer_text::about_parameter(185, float_text::conversion_error(""))};
        // A bad 160 is still shown as typed in the rated fields, and "2/2" keeps that same text.
        // The release field empties, and one message names Par. 160.
        QTest::newRow("160 not a number")
            << "4x0"
            << "95"
            << "4x0"
            << ""
            << "4x0" << QStringList{integer_text::about_parameter(160, float_text::conversion_error("4x0"))};
    }
    // Besides the computed values, the test checks that the rest of the activation ran: the
    // computed fields are read-only, the ANSI 47 cover is hidden, Edit6 of "2/2" shows 1350, and
    // Par. 160 keeps what was written.
    void computed_values() {
        QFETCH(QString, p160);
        QFETCH(QString, p185);
        QFETCH(QString, rated);
        QFETCH(QString, release);
        QFETCH(QString, tenth);
        QFETCH(QStringList, messages);
        set(160, p160, "100", "1000");
        set(185, p185, "50", "100");
        // Bit 0 of word 146 is "Operating" of ANSI 47, so the Shape4 cover must be hidden even
        // when an operand is bad.
        set_word(146, "$0001");
        open();
        QCOMPARE(page->field("Edit2")->text(), rated);
        QCOMPARE(page->field("Edit5")->text(), rated);
        QCOMPARE(page->field("Edit7")->text(), release);
        QCOMPARE(page->field("Edit1", 2)->text(), tenth);
        QCOMPARE(t->dialogs.texts(), messages);
        QVERIFY(page->field("Edit7")->isReadOnly());
        QVERIFY(page->field("Edit1", 2)->isReadOnly());
        QVERIFY(page->block("Shape4")->cover()->isHidden());
        QCOMPARE(page->field("Edit6", 2)->text(), QString("1350"));
        QCOMPARE(cell(160), p160);
    }

    // Types 1 to 6 give the mains texts, 8 and 9 the busbar texts; any other type, or a
    // value that names none, keeps what was shown last (at first: the layout's).
    void busbar_texts_follow_the_device_type_data() {
        QTest::addColumn<QStringList>("values");  // of 161, each shown in turn
        QTest::addColumn<QString>("line2");
        QTest::addColumn<QString>("line3");
        QTest::addColumn<QString>("line6");
        // Expected x of Edit1 and of the Label18 link on "2/2": 288 and 494 for mains, 293 and 384
        // for busbar. The layout as first shown puts the field at the mains position and the link
        // at the busbar one.
        QTest::addColumn<int>("edit_x");
        QTest::addColumn<int>("link_x");
        QTest::addColumn<QStringList>("messages");
        // The type is the low byte: $0101 gives 1, $0906 gives 6 and $0309 gives 9.
        QTest::newRow("1: mains") << QStringList{"$0101"} << kMainsLine << kBlackout << kZeroGenerators << 288 << 494
                                  << QStringList{};
        QTest::newRow("6: mains") << QStringList{"$0906"} << kMainsLine << kBlackout << kZeroGenerators << 288 << 494
                                  << QStringList{};
        QTest::newRow("9: busbar") << QStringList{"$0309"} << kBusbarLine << kBusbarLine2 << "" << 293 << 384
                                   << QStringList{};
        QTest::newRow("8 after 1: busbar")
            << QStringList{"$0101", "$0208"} << kBusbarLine << kBusbarLine2 << "" << 293 << 384 << QStringList{};
        // The low byte 10 names neither group, so the busbar texts of the 9 before it stay.
        QTest::newRow("10 after 9: unchanged")
            << QStringList{"$0309", "$030A"} << kBusbarLine << kBusbarLine2 << "" << 293 << 384 << QStringList{};
        QTest::newRow("7 after 2: unchanged") << QStringList{"$0102", "$0107"} << kMainsLine << kBlackout
                                              << kZeroGenerators << 288 << 494 << QStringList{};
        // Types 0 and $10 (16) shown first leave the layout's texts, including kZeroGenerators in
        // Label6.
        QTest::newRow("0 first: as laid out")
            << QStringList{"$0100"} << kBusbarLine << kBusbarLine2 << kZeroGenerators << 288 << 384 << QStringList{};
        QTest::newRow("above 14 first: as laid out")
            << QStringList{"$0110"} << kBusbarLine << kBusbarLine2 << kZeroGenerators << 288 << 384 << QStringList{};
        // The low byte of the whole value: a short or decimal text is read as a number.
        QTest::newRow("$9: busbar") << QStringList{"$9"} << kBusbarLine << kBusbarLine2 << "" << 293 << 384
                                    << QStringList{};
        // Decimal 257 is 0x101, whose low byte 1 is a mains type.
        QTest::newRow("decimal 257: mains")
            << QStringList{"257"} << kMainsLine << kBlackout << kZeroGenerators << 288 << 494 << QStringList{};
        // An unreadable value raises the conversion error naming 161 and keeps the mains texts of
        // the value before it.
        QTest::newRow("unreadable after 1: unchanged")
            << QStringList{"$0101", "$01G9"} << kMainsLine << kBlackout << kZeroGenerators << 288 << 494
            << QStringList{integer_text::conversion_error(161, "$01G9")};
        QTest::newRow("empty first: as laid out") << QStringList{""} << kBusbarLine << kBusbarLine2 << kZeroGenerators
                                                  << 288 << 384 << QStringList{integer_text::conversion_error(161, "")};
    }
    // Sets bit 0 of word 139 so the channel-failure cover on "2/2" is hidden. It then shows each
    // value of 161 in turn and checks the texts, the widget positions, and that the rest of "2/2"
    // still fills.
    void busbar_texts_follow_the_device_type() {
        QFETCH(QStringList, values);
        QFETCH(QString, line2);
        QFETCH(QString, line3);
        QFETCH(QString, line6);
        QFETCH(int, edit_x);
        QFETCH(int, link_x);
        QFETCH(QStringList, messages);
        set_word(139, "$0001");
        for (const QString& v : values) {
            // Dialogs are cleared before each value, so only the messages of the last value are
            // compared.
            t->dialogs.clear();
            set_word(161, v);
            // The first value opens the page; later ones refresh it, so what the previous value
            // showed can carry over.
            page->isVisible() ? page->refresh() : open();
        }
        QCOMPARE(t->dialogs.texts(), messages);
        QCOMPARE(text_of("Label1"),
                 QString("Three conditions are used to determine, whether the main busbar is free of voltage:"));
        QCOMPARE(text_of("Label2"), line2);
        QCOMPARE(text_of("Label3"), line3);
        QCOMPARE(text_of("Label6"), line6);
        FieldEdit* edit = page->field("Edit1", 2);
        QWidget* link = page->widget("Label18", 2);
        QCOMPARE(edit->x(), edit_x);
        QCOMPARE(link->x(), link_x);
        // Edit1 of "2/2" shows a tenth of Par. 160 (400 / 10 = 40) whatever the type.
        QCOMPARE(edit->text(), QString("40"));
        // Showing the texts does not write 161 back.
        QCOMPARE(cell(161), values.last());
        // The rest of "2/2" fills whatever the type.
        QVERIFY(page->block("Shape1", 2)->cover()->isHidden());
        QCOMPARE(page->field("Edit3", 2)->text(), QString("850"));
        // Field and link stand in the first and second gap of their line, clear of its words.
        if (!QFontDatabase::families().contains("Tahoma")) QSKIP("the free Tahoma is not installed");
        QLabel* caption = page->label("Label2", 2);
        const QFontMetrics fm(caption->font());
        QList<QPair<int, int>> gaps;
        const QString text = caption->text();
        // Each run of at least five spaces becomes a pixel span. It starts at the caption's x plus
        // the width of the text before the run and ends at the width through the run. The scan
        // resumes at j, the first character after the run.
        for (int i = text.indexOf("     "); i >= 0; i = text.indexOf("     ", i)) {
            int j = i;
            while (j < text.size() && text[j] == ' ') ++j;
            gaps.append(
                {caption->x() + fm.horizontalAdvance(text.left(i)), caption->x() + fm.horizontalAdvance(text.left(j))});
            i = j;
        }
        QVERIFY(gaps.size() >= 2);
        QVERIFY(edit->x() >= gaps[0].first && edit->geometry().right() <= gaps[0].second);
        QVERIFY(link->x() >= gaps[1].first && link->geometry().right() <= gaps[1].second);
    }

    // "1/2" has no previous and "2/2" has no next. Home hides the page and shows the main window,
    // reopening shows "2/2" again, and previous leaves it.
    void sub_pages_switch_with_their_counters() {
        open();
        SubPage* second = page->sub_pages[0];
        QCOMPARE(page->counter->text(), QString("1/2"));
        QCOMPARE(second->counter->text(), QString("2/2"));
        QVERIFY(!page->previous->isEnabled());
        QVERIFY(!second->next->isEnabled());
        QVERIFY(!second->isVisible());
        QTest::mouseClick(page->next, Qt::LeftButton);
        QVERIFY(second->isVisible());
        QTest::mouseClick(second->home, Qt::LeftButton);
        QVERIFY(!page->isVisible());
        QVERIFY(main->isVisible());
        open();  // the page opens again on "2/2"
        QVERIFY(second->isVisible());
        QTest::mouseClick(second->previous, Qt::LeftButton);
        QVERIFY(!second->isVisible());
    }

    // The opens column says whether the RatedForm window becomes visible. The Label70 caption
    // names Par. 185 but opens nothing.
    void links_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("opens");
        QTest::newRow("59 rated voltage") << "Label71" << 1 << "Rated Voltage" << true;
        QTest::newRow("27 rated voltage") << "Label72" << 1 << "Rated Voltage" << true;
        QTest::newRow("2/2 rated voltage") << "Label18" << 2 << "Rated Voltage" << true;
        QTest::newRow("switch-on release, not built yet") << "Label70" << 1 << "Switch-on Release Par.185" << false;
    }
    void links() {
        QFETCH(QString, link);
        QFETCH(int, part);
        QFETCH(QString, caption);
        QFETCH(bool, opens);
        open();
        page->show_part(part);
        auto* label = page->find<LinkLabel>(link, part);
        QCOMPARE(label->text(), caption);
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(t->windows.find("RatedForm")->isVisible(), opens);
        // A link that opens RatedForm hides the page; one that opens nothing leaves the page
        // shown.
        QCOMPARE(page->isVisible(), !opens);
        // The main window stays hidden in both cases.
        QVERIFY(!main->isVisible());
    }
};

// Generates main() for the test class; the moc include below supplies the Q_OBJECT code the
// private slots need.
QTEST_MAIN(VoltagePageTest)
#include "tst_voltage_page.moc"
