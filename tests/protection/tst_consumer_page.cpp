// The generator protection page: its fields on both parts, the stator word whose high byte
// is the generator count, the three alarm words, the field-failure sets, the rated apparent
// power, and the generator counts that only the larger variant has.
#include "core/model/integer_text.h"
#include "protection/consumer_page.h"
#include "tests/support/expected.h"
#include "tests/support/page_test.h"

#include <QtTest>

using namespace expected;

namespace {
const QColor kGrey(178, 178, 178);
}  // namespace

// Each slot opens a TConsumerForm over the rows fill_table writes; page, t, cell, set, set_word,
// open and click come from PageTest.
class ConsumerPageTest : public PageTest<TConsumerForm> {
    Q_OBJECT
    QStringList stand_ins() const override { return {"RatedForm"}; }
    // set(row, value, min, max) gives a row its text and its limits, and the limits come back as
    // the field hint: row 221 with "0" and "23" shows "Min.0 / Max. 23".
    void fill_table() override {
        set(5, "10", "1", "100");
        set(6, "50", "0", "9999");
        // Rows 55 to 58 get 550, 560, 570 and 580, so every ANSI 40 field shows a value distinct
        // from the other set's field.
        for (int r = 55; r <= 58; ++r) set(r, QString::number(r * 10), "0", "30000");
        set(160, "400", "100", "15000");
        set(163, "1000", "1", "30000");
        set(221, "2", "0", "23");
        set(222, "3", "0", "23");
        // $0281 packs two things: high byte 0x02 is the generator count 2, low byte 0x81 sets bits
        // 0 and 7, so Label26 ("Operating") and Label31 are lime and the stator cover is hidden.
        set_word(103, "$0281");
        // The remaining reaction words start with every bit clear, so their covers show and all
        // their labels are grey.
        for (int r : {128, 129, 136, 140, 158}) set_word(r, "$0000");
    }

private slots:
    void keeps_its_laid_out_size() {
        open();
        // The page keeps the fixed size it was laid out at, and its first sub page is the frame
        // named Frame111.
        QCOMPARE(page->size(), QSize(1272, 980));
        QCOMPARE(page->sub_pages.value(0)->objectName(), QString("Frame111"));
    }

    // sqrt(3) x 160 x 163 / 1000 to the nearest kVA, whichever set shows; never stored.
    void rated_apparent_power_data() {
        QTest::addColumn<QString>("voltage");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("power");
        // Either operand at zero gives a power of 0.
        QTest::newRow("0 V") << "0"
                             << "1000"
                             << "0";
        QTest::newRow("0 A") << "400"
                             << "0"
                             << "0";
        // 1.7320508 x 400 x 1000 / 1000 = 692.8, rounded to 693.
        QTest::newRow("400 V, 1000 A") << "400"
                                       << "1000"
                                       << "693";
        QTest::newRow("690 V, 1000 A") << "690"
                                       << "1000"
                                       << "1195";
        // 440 x 1640 = 721600; times sqrt(3) and divided by 1000 that is 1249.85, which rounds up
        // to 1250.
        QTest::newRow("440 V, 1640 A") << "440"
                                       << "1640"
                                       << "1250";
        // 6600 x 30000 x 1.7320508 / 1000 = 342946.06, so the largest operands still give the full
        // six-digit power with nothing clipped.
        QTest::newRow("6600 V, 30000 A") << "6600"
                                         << "30000"
                                         << "342946";
    }
    // The power must read the same in the Standard set, in the Prealarm set and after a refresh,
    // while both operand cells keep their text and no message appears.
    void rated_apparent_power() {
        QFETCH(QString, voltage);
        QFETCH(QString, current);
        QFETCH(QString, power);
        set(160, voltage, "0", "15000");
        set(163, current, "0", "30000");
        open();
        FieldEdit* shown = page->field("Edit1", 2);
        QCOMPARE(shown->text(), power);
        QVERIFY(shown->isReadOnly());
        choose("RadioButton2", 2);
        QCOMPARE(shown->text(), power);
        page->refresh();  // the Prealarm set checked at the activation
        QCOMPARE(shown->text(), power);
        // The operand rows still hold exactly the text set above, so showing the power wrote
        // nothing back.
        QCOMPARE(cell(160), voltage);
        QCOMPARE(cell(163), current);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // An operand that cannot be read empties the power alone, with one message; the rest
    // of the page shows the new device.
    void an_unreadable_operand_empties_only_the_power_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("value");
        QTest::newRow("voltage not a number") << 160 << "4x0";
        QTest::newRow("voltage empty") << 160 << "";
        QTest::newRow("current not whole") << 163 << "10.5";
    }
    void an_unreadable_operand_empties_only_the_power() {
        QFETCH(int, row);
        QFETCH(QString, value);
        open();
        // With fill_table's 400 V and 1000 A the power first shows 693, so the empty text later
        // comes from the refresh alone.
        QCOMPARE(page->field("Edit1", 2)->text(), QString("693"));
        set(row, value);
        set(5, "12", "1", "100");
        set(56, "777", "0", "30000");
        // Other rows change along with the bad one (row 5 to 12, row 56 to 777, bit 0 of word 140)
        // so the checks below prove the refresh still loaded them.
        set_word(140, "$0001");
        page->refresh();
        // Exactly one message: the conversion error for that row and that text.
        QCOMPARE(t->dialogs.texts(), QStringList{integer_text::conversion_error(row, value)});
        QCOMPARE(page->field("Edit1", 2)->text(), QString());
        QCOMPARE(page->field("Edit2", 2)->text(), QString("777"));
        QCOMPARE(page->field("Edit1")->text(), QString("12"));
        // Part 1's Edit2 shows row 163 as plain text, so in the current case it shows the
        // unreadable "10.5" itself; in the voltage cases it keeps 1000.
        QCOMPARE(page->field("Edit2")->text(), row == 163 ? value : QString("1000"));
        QCOMPARE(page->bit("Label68")->colour(), kLime);
        // Edit4 still reads the generator count 2 from the high byte of word 103.
        QCOMPARE(page->field("Edit4")->text(), QString("2"));
    }

    // An operand the loaded file lacks (the row holds the "0" a load puts there): the power
    // shows "n.a." without a box, not a power computed from a value nobody gave.
    void a_power_from_a_row_the_file_lacks_data() {
        QTest::addColumn<int>("row");
        QTest::newRow("the rated voltage") << 160;
        QTest::newRow("the rated current") << 163;
    }
    void a_power_from_a_row_the_file_lacks() {
        QFETCH(int, row);
        set(row, "0");
        // The row is marked as not given by the file while its cell holds "0"; unlike the "0 V"
        // case of rated_apparent_power, the page must show "n.a." instead of 0.
        t->state.grid1.set_given(row, false);
        open();
        QCOMPARE(page->field("Edit1", 2)->text(), QString("n.a."));
        QCOMPARE(cell(row), QString("0"));
        // No dialog either; if one appears, its joined texts are printed with the failure.
        QVERIFY2(t->dialogs.texts().isEmpty(), qPrintable(t->dialogs.texts().join(" | ")));
    }

    // Each row names the part, the radio that picks the set, the field, its parameter row, the
    // other set's row that must stay untouched, and the field's length.
    void fields_store_into_their_parameter_data() {
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("radio");  // empty: the Standard set
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("other");  // the other set's parameter; 0: none
        QTest::addColumn<int>("length");
        QTest::newRow("stator threshold") << 1 << ""
                                          << "Edit1" << 5 << 0 << 3;
        QTest::newRow("stator delay") << 1 << ""
                                      << "Edit3" << 6 << 0 << 4;
        QTest::newRow("busbar generators") << 1 << ""
                                           << "Edit5" << 221 << 0 << 3;
        QTest::newRow("subnet generators") << 1 << ""
                                           << "Edit6" << 222 << 0 << 3;
        // The ANSI 40 fields address 55 and 56 in the Standard set and 57 and 58 in the Prealarm
        // set, so the same field swaps rows with the radio.
        QTest::newRow("ANSI 40 limit, Standard") << 2 << ""
                                                 << "Edit3" << 55 << 57 << 4;
        QTest::newRow("ANSI 40 limit, Prealarm") << 2 << "RadioButton2"
                                                 << "Edit3" << 57 << 55 << 4;
        QTest::newRow("ANSI 40 delay, Standard") << 2 << ""
                                                 << "Edit2" << 56 << 58 << 5;
        QTest::newRow("ANSI 40 delay, Prealarm") << 2 << "RadioButton2"
                                                 << "Edit2" << 58 << 56 << 5;
    }
    void fields_store_into_their_parameter() {
        OwnField own = fetched_own_field();
        // Typing into any field must also leave rows 160 and 163 alone, although the power shown
        // on part 2 is derived from them.
        own.untouched << 160 << 163;
        field_stores_into_its_parameter(own);
    }

    // Each label its bit, through the value store with every other bit kept (the stator's
    // generator count too); the shadows carry the click; "Operating" moves the cover.
    void reaction_blocks_toggle_their_bits_data() {
        // labels lists the eight labels by bit, labels[0] being "Operating", which moves the
        // cover; shadows, when given, lists the shadow of each label.
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("labels");  // by bit 0x01 .. 0x80
        QTest::addColumn<QStringList>("shadows");
        QTest::newRow("stator") << 1 << ""
                                << "Shape33" << 103 << QStringList{"Label26", "Label27", "Label62", "Label33",
                                                                   "Label61", "Label29", "Label30", "Label31"}
                                << QStringList{};
        QTest::newRow("engine failure") << 1 << ""
                                        << "Shape34" << 158 << QStringList{"Label46", "Label47", "Label56", "Label51",
                                                                           "Label54", "Label48", "Label49", "Label50"}
                                        << QStringList{};
        QTest::newRow("line break") << 1 << ""
                                    << "Shape35" << 136 << QStringList{"Label13", "Label14", "Label34", "Label19",
                                                                       "Label32", "Label15", "Label16", "Label17"}
                                    << QStringList{};
        QTest::newRow("governor motor") << 1 << ""
                                        << "Shape36" << 140 << QStringList{"Label68", "Label69", "Label77", "Label73",
                                                                           "Label76", "Label70", "Label71", "Label72"}
                                        << QStringList{};
        // The field-failure labels reuse the stator's label names but live on part 2, and the
        // radio switches the same labels between word 128 and word 129.
        const QStringList field_failure = {"Label26", "Label27", "Label62", "Label33",
                                           "Label61", "Label29", "Label30", "Label31"};
        const QStringList field_shadows = {"Label14", "Label15", "Label21", "Label19",
                                           "Label20", "Label16", "Label17", "Label18"};
        QTest::newRow("field failure, Standard") << 2 << ""
                                                 << "Shape9" << 128 << field_failure << field_shadows;
        QTest::newRow("field failure, Prealarm") << 2 << "RadioButton2"
                                                 << "Shape9" << 129 << field_failure << field_shadows;
    }
    void reaction_blocks_toggle_their_bits() {
        QFETCH(int, part);
        QFETCH(QString, radio);
        QFETCH(QString, cover);
        QFETCH(int, row);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, shadows);
        // $0300 puts 3 in the high byte, so every expected word below also checks that the high
        // byte survives each toggle, as the stator's generator count must.
        set_word(row, "$0300");
        open();
        page->show_part(part);
        if (!radio.isEmpty()) choose(radio, part);
        // A clear bit is painted kSilver on part 1 and kGrey on part 2.
        const QColor grey = part == 1 ? kSilver : kGrey;
        auto* hatch = page->find<HatchCover>(cover, part);
        QVERIFY(hatch->isVisible());
        BitToggleLabel* operating = page->bit(labels[0], part);
        QCOMPARE(operating->colour(), grey);
        // On this page the shadow carries the click: it sets bit 0, giving $0301, and hides the
        // cover.
        click(operating->shadow);
        QCOMPARE(cell(row), QString("$0301"));
        QVERIFY(!hatch->isVisible());
        for (int i = 1; i < 8; ++i) {
            BitToggleLabel* l = page->bit(labels[i], part);
            QVERIFY2(l, qPrintable(labels[i]));
            // Only shadows[1] to shadows[7] are compared; the Operating shadow is reached through
            // operating->shadow above.
            if (!shadows.isEmpty()) QCOMPARE(l->shadow, page->find<ClickLabel>(shadows[i], part));
            QCOMPARE(l->colour(), grey);
            click(l);
            // For example i = 3: 0x0301 | 0x08 = 0x0309, shown as "$0309"; the shift binds tighter
            // than the or.
            QCOMPARE(cell(row), integer_text::word_text(0x0301 | 1 << i));
            QCOMPARE(l->colour(), kLime);
            // The shadow click clears the bit again, back to $0301 and grey.
            click(l->shadow);
            QCOMPARE(cell(row), QString("$0301"));
            QCOMPARE(l->colour(), grey);
        }
        // Clearing "Operating" restores $0300 and shows the cover again.
        click(operating);
        QCOMPARE(cell(row), QString("$0300"));
        QVERIFY(hatch->isVisible());
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Word 103: its low byte the stator's reactions, its high byte the generator count.
    void the_stator_word_and_the_generator_count() {
        open();
        QStringList lime;
        // Collect the stator labels that are lime; with $0281 only bits 0 and 7 are set, which are
        // Label26 and Label31.
        for (const char* n : {"Label26", "Label27", "Label62", "Label33", "Label61", "Label29", "Label30", "Label31"})
            if (page->bit(n)->colour() == kLime) lime << n;
        QCOMPARE(lime, (QStringList{"Label26", "Label31"}));
        QVERIFY(page->block("Shape33")->cover()->isHidden());
        FieldEdit* count = page->field("Edit4");
        QCOMPARE(count->text(), QString("2"));
        QCOMPARE(cell(103), QString("$0281"));
        // Label27 is bit 1: 0x0281 | 0x02 = 0x0283, the count byte untouched.
        click("Label27");
        QCOMPARE(cell(103), QString("$0283"));
        // Typing 3 replaces only the high byte, 0x0283 becoming 0x0383, and Label27 stays lime.
        type(count, "3");
        QCOMPARE(cell(103), QString("$0383"));
        QCOMPARE(page->bit("Label27")->colour(), kLime);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // The byte rule: no byte outside 0 to 255, nothing read by character position.
    void the_generator_count_data() {
        // Each row: the word in row 103, the count shown, the text typed, the word afterwards, the
        // count shown afterwards, and the messages.
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("3") << "$0281"
                           << "2"
                           << "3"
                           << "$0381"
                           << "3" << QStringList{};
        // Refused when the entry ends, of the text it ends with: the word as before it.
        QTest::newRow("256") << "$0281"
                             << "2"
                             << "256"
                             << "$0281"
                             << "2" << QStringList{ByteField::kRange};
        // A negative count is refused the same way as 256, with the same single message.
        QTest::newRow("a negative number") << "$0281"
                                           << "2"
                                           << "-1"
                                           << "$0281"
                                           << "2" << QStringList{ByteField::kRange};
        // The decimal cell "641" is the value 0x0281, so the count reads 2; typing 4 stores the
        // word in "$" form, $0481.
        QTest::newRow("a decimal cell") << "641"
                                        << "2"
                                        << "4"
                                        << "$0481"
                                        << "4" << QStringList{};
        // "$281" without its leading zero is still the value 0x0281, so the count is 2 and typing
        // 4 gives $0481.
        QTest::newRow("a short cell") << "$281"
                                      << "2"
                                      << "4"
                                      << "$0481"
                                      << "4" << QStringList{};
    }
    void the_generator_count() {
        QFETCH(QString, word);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, after);
        QFETCH(QStringList, messages);
        set(103, word, "$0000", "$FFFF");
        open();
        FieldEdit* count = page->field("Edit4");
        QCOMPARE(count->text(), shown);
        // Opening alone leaves the cell in its original form; only the typed entry rewrites it.
        QCOMPARE(cell(103), word);
        type(count, typed);
        QCOMPARE(cell(103), stored);
        QCOMPARE(count->text(), after);
        QCOMPARE(t->dialogs.texts(), messages);
    }

    // 221 and 222 exist on the larger variant only.
    void generator_counts_of_the_larger_variant_data() {
        // rows is the table's parameter count; hint is the expected tooltip of both count fields,
        // empty where they are not available.
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("busbar");
        QTest::addColumn<QString>("subnet");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("stored");
        // Below 222 rows both counts show "n.a.", carry no hint, are read-only, and typing 4
        // leaves row 222 at 3.
        QTest::newRow("192 parameters") << 192 << "n.a."
                                        << "n.a."
                                        << ""
                                        << "3";
        QTest::newRow("201 parameters") << 201 << "n.a."
                                        << "n.a."
                                        << ""
                                        << "3";
        // From 222 rows both rows exist: they show 2 and 3, carry the limits set in fill_table as
        // hint, and the typed 4 is stored.
        QTest::newRow("222 parameters") << 222 << "2"
                                        << "3"
                                        << "Min.0 / Max. 23"
                                        << "4";
        QTest::newRow("512 parameters") << 512 << "2"
                                        << "3"
                                        << "Min.0 / Max. 23"
                                        << "4";
    }
    void generator_counts_of_the_larger_variant() {
        QFETCH(int, rows);
        QFETCH(QString, busbar);
        QFETCH(QString, subnet);
        QFETCH(QString, hint);
        QFETCH(QString, stored);
        // The parameter count is set before open(), so the page opens as the chosen variant.
        t->state.row_count = rows;
        open();
        QCOMPARE(page->field("Edit5")->text(), busbar);
        QCOMPARE(page->field("Edit6")->text(), subnet);
        QCOMPARE(page->field("Edit5")->toolTip(), hint);
        QCOMPARE(page->field("Edit6")->toolTip(), hint);
        // Edit6 is read-only exactly when no hint is expected, that is on the smaller variants.
        QCOMPARE(page->field("Edit6")->isReadOnly(), hint.isEmpty());
        // The cells keep 2 and 3 even where the fields show "n.a.".
        QCOMPARE(cell(221), QString("2"));
        QCOMPARE(cell(222), QString("3"));
        type("Edit6", "4");
        QCOMPARE(cell(222), stored);
        // Typing into Edit6 never touches row 221.
        QCOMPARE(cell(221), QString("2"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    void the_parts_by_their_names() {
        open();
        click("Label35");  // "Next"
        // sub_pages[0] is part 2, which "Next" on part 1 shows.
        QVERIFY(page->sub_pages[0]->isVisible());
        click("Label23", 2);  // "Previous"
        QVERIFY(page->sub_pages[0]->isHidden());
        click("Label35");
        click("Label11", 2);  // "Home"
        QVERIFY(!page->isVisible());
        QVERIFY(main->isVisible());
        // Label20 is the same widget as page->home.
        QCOMPARE(page->widget("Label20"), page->home);
    }

    void rated_current_opens_the_rated_values_page() {
        open();
        // The link on part 1 that opens the rated values page.
        auto* link = page->find<LinkLabel>("Label88");
        QCOMPARE(link->text(), QString("Rated Current"));
        click(link);
        // The rated values window, looked up by name in t->windows, is shown and this page is
        // hidden.
        QVERIFY(t->windows.find("RatedForm")->isVisible());
        QVERIFY(!page->isVisible());
    }
};

QTEST_MAIN(ConsumerPageTest)
#include "tst_consumer_page.moc"
