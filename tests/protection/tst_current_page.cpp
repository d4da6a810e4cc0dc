// The current protection page: which parameter each field, radio and label of its three
// parts reads and writes, the special functions of words 101 and 102, the inverse-time
// words whose high byte belongs to the start/stop page, and the way between the parts.
#include "core/menu_left_form.h"
#include "core/model/integer_text.h"
#include "protection/current_page.h"
#include "tests/support/expected.h"
#include "tests/support/page_test.h"

#include <QtTest>

using namespace expected;

namespace {
// The colour of a clear reaction bit on every part of this page; it is also handed to the shared
// radio-pair check.
const QColor kGrey(178, 178, 178);
}  // namespace

// Part 1 is the page itself; parts 2 and 3 are sub_pages[0] and sub_pages[1].
class CurrentPageTest : public PageTest<TCurrentlist> {
    Q_OBJECT
    QStringList stand_ins() const override { return {"RatedForm"}; }
    // Each picture its own size, so a wrong file shows; the page reads them when it is made.
    TCurrentlist* make_page() override {
        // The sizes 10x6, 12x6 and 14x6 let pictures() tell which file each label received.
        write_picture("current.bmp", {10, 6});
        write_picture("FormulaOver.bmp", {12, 6});
        write_picture("Over(inverse).bmp", {14, 6});
        // The files exist before the page is made, and the page is returned from t->make.
        return t->make<TCurrentlist>();
    }
    void fill_table() override {
        // Each plain row holds ten times its number; for example row 100, the blocking time, holds
        // 1000 and row 7 holds 70.
        for (int r : {1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 81, 82, 100}) set(r, QString::number(r * 10));
        // All reaction words start clear, so every cover shows and no special function is set.
        for (int r : {101, 102, 104, 105, 106, 107, 141, 142}) set_word(r, "$0000");
        set(163, "1640", "1", "30000");
    }
    // The blocking time and its caption, shown or hidden together.
    void expect_blocking_time(bool shown) {
        // isHidden reads the widget's own flag, so the check holds whether or not the page is on
        // screen at that moment.
        QCOMPARE(!page->field("Edit7")->isHidden(), shown);
        QCOMPARE(!page->label("BlockedFor")->isHidden(), shown);
    }

private slots:
    void opens_with_its_parts() {
        open();
        // Only two sub pages, because part 1 is the page itself.
        QCOMPARE(page->sub_pages.size(), 2);
        QCOMPARE(page->sub_pages[0]->objectName(), QString("Frame131"));
        QCOMPARE(page->sub_pages[1]->objectName(), QString("currentlist3form1"));
        // The rated current of row 163 is repeated on all three parts.
        const QStringList rated = {page->field("Edit2", 1)->text(), page->field("Edit5", 2)->text(),
                                   page->field("Edit5", 3)->text()};
        QCOMPARE(rated, QStringList(3, "1640"));
        QCOMPARE(page->field("Edit7")->text(), QString("1000"));
        // The blocking-time hint gives row 100's limits.
        QCOMPARE(page->field("Edit7")->toolTip(), QString("Min.0 / Max. 30000"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    void pictures_data() {
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("voltage restrained") << 1 << "Image2" << QSize(10, 6);
        QTest::newRow("formula") << 2 << "Image3" << QSize(12, 6);
        QTest::newRow("characteristic") << 2 << "Image4" << QSize(14, 6);
    }
    void pictures() {
        QFETCH(int, part);
        QFETCH(QString, name);
        QFETCH(QSize, size);
        // No open() here: the page is used as made, so the pictures must already be loaded.
        QCOMPARE(page->label(name, part)->pixmap().size(), size);
    }

    // The picture the search's "Code info" replaces on 2/3 is the frame's background.
    void the_second_part_background_is_image2() {
        // The label named Image2 on part 2 and the sub page's background are one object, reached
        // both through page->label and directly among the frame's children.
        QCOMPARE(page->label("Image2", 2), page->sub_pages[0]->background);
        QCOMPARE(page->sub_pages[0]->findChild<QLabel*>("Image2"), page->sub_pages[0]->background);
    }

    // Typing held to the field's length; the decimal check and the limit check of its
    // own parameter, and only that parameter changes.
    void fields_store_into_their_parameter_data() {
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("radio");  // empty: the first set
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("other");  // the other set's parameter; 0: none
        QTest::addColumn<int>("length");
        QTest::newRow("1/3 threshold, Step 1") << 1 << ""
                                               << "Edit1" << 1 << 3 << 3;
        QTest::newRow("1/3 threshold, Step 2") << 1 << "RadioButton2"
                                               << "Edit1" << 3 << 1 << 3;
        QTest::newRow("1/3 delay, Step 1") << 1 << ""
                                           << "Edit3" << 2 << 4 << 5;
        QTest::newRow("1/3 delay, Step 2") << 1 << "RadioButton2"
                                           << "Edit3" << 4 << 2 << 5;
        // The blocking time is row 100 in both steps, so there is no other set's row to keep
        // unchanged.
        QTest::newRow("1/3 blocking time, Step 1") << 1 << ""
                                                   << "Edit7" << 100 << 0 << 3;
        QTest::newRow("1/3 blocking time, Step 2") << 1 << "RadioButton2"
                                                   << "Edit7" << 100 << 0 << 3;
        QTest::newRow("2/3 definite threshold, Standard") << 2 << ""
                                                          << "Edit4" << 7 << 9 << 3;
        QTest::newRow("2/3 definite threshold, Prealarm") << 2 << "RadioButton2"
                                                          << "Edit4" << 9 << 7 << 3;
        QTest::newRow("2/3 definite delay, Standard") << 2 << ""
                                                      << "Edit6" << 8 << 10 << 4;
        QTest::newRow("2/3 definite delay, Prealarm") << 2 << "RadioButton2"
                                                      << "Edit6" << 10 << 8 << 4;
        // The constant K swaps rows with RadioButton3/RadioButton4, not with the definite-time
        // pair, since part 2 carries two radio pairs.
        QTest::newRow("2/3 constant K, Standard") << 2 << ""
                                                  << "Edit3" << 81 << 82 << 5;
        QTest::newRow("2/3 constant K, Prealarm") << 2 << "RadioButton4"
                                                  << "Edit3" << 82 << 81 << 5;
        // Part 3's sets are switched by RadioButton3/RadioButton4.
        QTest::newRow("3/3 threshold, Standard") << 3 << ""
                                                 << "Edit4" << 11 << 13 << 3;
        QTest::newRow("3/3 threshold, Prealarm") << 3 << "RadioButton4"
                                                 << "Edit4" << 13 << 11 << 3;
        QTest::newRow("3/3 delay, Standard") << 3 << ""
                                             << "Edit6" << 12 << 14 << 5;
        QTest::newRow("3/3 delay, Prealarm") << 3 << "RadioButton4"
                                             << "Edit6" << 14 << 12 << 5;
    }
    void fields_store_into_their_parameter() {
        set_word(101, "$0100");  // "Start Block" shows the blocking time in both steps
        set_word(102, "$0100");
        // fetched_own_field reads the columns of the current data row.
        field_stores_into_its_parameter(fetched_own_field());
    }

    // Filled like the other rated-current fields; nothing can be typed into it.
    void the_definite_time_rated_current_is_read_only() {
        open();
        page->show_part(2);
        FieldEdit* rated = page->field("Edit5", 2);
        QVERIFY(rated->isReadOnly());
        // A typed key changes neither the shown text nor row 163.
        QTest::keyClicks(rated, "9");
        QCOMPARE(rated->text(), QString("1640"));
        QCOMPARE(cell(163), QString("1640"));
        // No Min/Max hint, unlike the editable fields.
        QCOMPARE(rated->toolTip(), QString());
    }

    // Each row: the radio pair, the fields it switches, their rows per set, the cover, the two
    // reaction words and two labels, all checked by the shared helper.
    void radio_pairs_switch_fields_hints_and_block_data() {
        QTest::addColumn<int>("part");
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
        QTest::newRow("1/3 steps") << 1 << "RadioButton1"
                                   << "RadioButton2" << QStringList{"Edit1", "Edit3"} << QList<int>{1, 2}
                                   << QList<int>{3, 4} << "Shape9" << 101 << 102 << "Label31"
                                   << "Label62";
        QTest::newRow("2/3 definite time") << 2 << "RadioButton1"
                                           << "RadioButton2" << QStringList{"Edit4", "Edit6"} << QList<int>{7, 8}
                                           << QList<int>{9, 10} << "Shape9" << 104 << 105 << "Label37"
                                           << "Label44";
        // Part 2 holds two independent pairs: RadioButton1/RadioButton2 over words 104 and 105,
        // and RadioButton3/RadioButton4 over 141 and 142 with cover Shape18.
        QTest::newRow("2/3 inverse time") << 2 << "RadioButton3"
                                          << "RadioButton4" << QStringList{"Edit3"} << QList<int>{81} << QList<int>{82}
                                          << "Shape18" << 141 << 142 << "Label26"
                                          << "Label33";
        QTest::newRow("3/3 unbalance") << 3 << "RadioButton3"
                                       << "RadioButton4" << QStringList{"Edit4", "Edit6"} << QList<int>{11, 12}
                                       << QList<int>{13, 14} << "Shape12" << 106 << 107 << "Label1"
                                       << "Label44";
    }
    void radio_pairs_switch_fields_hints_and_block() {
        QFETCH(int, part);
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
        // kGrey is passed as the colour of a clear bit.
        radio_pair_switches_fields_hints_and_block(
            {part, first, second, fields, standard, prealarm, cover, word1, word2, busbar_block, deexcitation, kGrey});
    }

    // Each label its bit of its word, the other bits kept (the high byte of 141 is the
    // start/stop page's); "Operating" moves the cover; no shadow carries a click.
    void reaction_blocks_toggle_their_bits_data() {
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("1/3 instantaneous")
            << 1 << "Shape9" << 101
            << QStringList{"Label26", "Label27", "Label62", "Label33", "Label61", "Label29", "Label30", "Label31"};
        QTest::newRow("2/3 definite time")
            << 2 << "Shape9" << 104
            << QStringList{"Label16", "Label17", "Label44", "Label39", "Label43", "Label35", "Label36", "Label37"};
        QTest::newRow("2/3 inverse time")
            << 2 << "Shape18" << 141
            << QStringList{"Label21", "Label22", "Label33", "Label28", "Label32", "Label24", "Label25", "Label26"};
        // Part 3 reuses part 2's definite-time label names, except that bit 7 is Label1.
        QTest::newRow("3/3 unbalance") << 3 << "Shape12" << 106
                                       << QStringList{"Label16", "Label17", "Label44", "Label39",
                                                      "Label43", "Label35", "Label36", "Label1"};
    }
    void reaction_blocks_toggle_their_bits() {
        QFETCH(int, part);
        QFETCH(QString, cover);
        QFETCH(int, row);
        QFETCH(QStringList, labels);
        // $0300 means the high byte must survive each toggle, which is what word 141 needs because
        // its high byte belongs to the start/stop page.
        set_word(row, "$0300");
        open();
        page->show_part(part);
        auto* hatch = page->find<HatchCover>(cover, part);
        QVERIFY(hatch && hatch->isVisible());
        BitToggleLabel* operating = page->bit(labels[0], part);
        QVERIFY(operating);
        // Unlike the consumer page, the shadow of "Operating" carries no click: the word stays
        // $0300 and the cover stays.
        QTest::mouseClick(operating->shadow, Qt::LeftButton);
        QCOMPARE(cell(row), QString("$0300"));
        QTest::mouseClick(operating, Qt::LeftButton);
        QCOMPARE(cell(row), QString("$0301"));
        QVERIFY(!hatch->isVisible());
        for (int i = 1; i < 8; ++i) {
            BitToggleLabel* l = page->bit(labels[i], part);
            QVERIFY2(l, qPrintable(labels[i]));
            QTest::mouseClick(l, Qt::LeftButton);
            // For example i = 2 gives 0x0301 | 0x04 = 0x0305.
            QCOMPARE(cell(row), integer_text::word_text(0x0301 | 1 << i));
            QTest::mouseClick(l->shadow, Qt::LeftButton);
            // The shadow click leaves the bit set.
            QCOMPARE(cell(row), integer_text::word_text(0x0301 | 1 << i));
            // A second click on the label clears the bit, back to $0301.
            QTest::mouseClick(l, Qt::LeftButton);
            QCOMPARE(cell(row), QString("$0301"));
        }
        QTest::mouseClick(operating, Qt::LeftButton);
        QCOMPARE(cell(row), QString("$0300"));
        QVERIFY(hatch->isVisible());
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    void inverse_time_paints_the_low_byte_only() {
        // 0x81 sets bits 0 and 7 of word 141, and the high bytes 0x03 and 0xFF are the start/stop
        // page's.
        set_word(141, "$0381");
        set_word(142, "$FF00");
        open();
        page->show_part(2);
        QCOMPARE(page->bit("Label21", 2)->colour(), kLime);
        QCOMPARE(page->bit("Label26", 2)->colour(), kLime);
        QCOMPARE(page->bit("Label22", 2)->colour(), kGrey);
        // Label26 is bit 7; the click clears it.
        QTest::mouseClick(page->bit("Label26", 2), Qt::LeftButton);  // "BusBarBlock"
        // Only bit 7 is cleared: 0x0381 becomes 0x0301, and the high byte is kept.
        QCOMPARE(cell(141), QString("$0301"));
        choose("RadioButton4", 2);
        QCOMPARE(page->bit("Label21", 2)->colour(), kGrey);  // the start/stop byte of 142 is no reaction
        // Word 142's low byte is zero, so "Operating" is clear and the cover shows even though the
        // high byte is all set.
        QVERIFY(page->block("Shape18", 2)->cover()->isVisible());
        QTest::mouseClick(page->bit("Label21", 2), Qt::LeftButton);
        // Setting bit 0 keeps the 0xFF high byte: $FF01.
        QCOMPARE(cell(142), QString("$FF01"));
    }

    // Higher bits of words 101 and 102 beside the block, painted with it, not covered.
    void special_functions_data() {
        // Each row: the radio that picks the step, the word, the label, its bit, and whether the
        // label's shadow toggles it.
        QTest::addColumn<QString>("radio");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("bit");
        QTest::addColumn<bool>("shadow_clicks");
        // The same Label47 answers to word 101 in Step 1 and to word 102 in Step 2.
        QTest::newRow("Start Block, Step 1") << "" << 101 << "Label47" << 0x0100 << true;
        QTest::newRow("Start Block, Step 2") << "RadioButton2" << 102 << "Label47" << 0x0100 << true;
        QTest::newRow("Voltage Restrained Overcurrent") << "" << 101 << "Label3" << 0x0200 << false;
        QTest::newRow("BusBarConnect, Step 2") << "RadioButton2" << 102 << "Label21" << 0x0400 << false;
        QTest::newRow("TripTieBreaker") << "" << 101 << "Label23" << 0x1000 << false;
        QTest::newRow("TripTieBreaker, Step 2") << "RadioButton2" << 102 << "Label23" << 0x1000 << false;
    }
    void special_functions() {
        QFETCH(QString, radio);
        QFETCH(int, row);
        QFETCH(QString, label);
        QFETCH(int, bit);
        QFETCH(bool, shadow_clicks);
        // The other step's word must stay $0000 throughout.
        const int other = row == 101 ? 102 : 101;
        // The function's bit plus bit 7; for example Start Block gives 0x0100 | 0x0080 = $0180,
        // and with bit 0 clear the cover shows.
        set_word(row, integer_text::word_text(bit | 0x0080));
        set_word(other, "$0000");
        open();
        if (!radio.isEmpty()) choose(radio, 1);
        BitToggleLabel* l = page->bit(label);
        QCOMPARE(l->colour(), kLime);
        QVERIFY(!page->block("Shape9")->cover()->isHidden());  // "Operating" is clear, the bit still answers
        click_through_window(l);
        // Only the function's bit clears; bit 7 remains, giving $0080.
        QCOMPARE(cell(row), QString("$0080"));
        QCOMPARE(l->colour(), kGrey);
        QTest::mouseClick(l->shadow, Qt::LeftButton);  // the window would give it to the label above
        // Only Start Block's shadow sets the bit again, back to $0180; for every other function it
        // leaves $0080.
        QCOMPARE(cell(row), shadow_clicks ? integer_text::word_text(bit | 0x0080) : QString("$0080"));
        QCOMPARE(cell(other), QString("$0000"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    void start_block_shows_the_blocking_time() {
        set_word(101, "$0100");
        set_word(102, "$0000");
        open();
        // Step 1's word 101 has Start Block set, so the time shows.
        expect_blocking_time(true);
        choose("RadioButton2", 1);
        // Step 2's word 102 is clear, so the time hides.
        expect_blocking_time(false);
        QTest::mouseClick(page->bit("Label47"), Qt::LeftButton);
        // Label47 now writes word 102, setting bit 8: $0100.
        QCOMPARE(cell(102), QString("$0100"));
        expect_blocking_time(true);
        // Both steps show the same row 100 value, 1000.
        QCOMPARE(page->field("Edit7")->text(), QString("1000"));
        QTest::mouseClick(page->find<ClickLabel>("Label15"), Qt::LeftButton);  // its shadow
        QCOMPARE(cell(102), QString("$0000"));
        expect_blocking_time(false);
        // An empty word leaves the special labels and the blocking time as they are.
        set_word(102, "");
        page->refresh();
        expect_blocking_time(false);
        QCOMPARE(page->bit("Label47")->colour(), kGrey);
        // Word 101 keeps $0100 throughout.
        QCOMPARE(cell(101), QString("$0100"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // "Next" on "2/3" hides it while it shows "3/3"; "Home" leaves the parts as they are.
    void sub_pages_switch_with_their_counters() {
        open();
        SubPage* second = page->sub_pages[0];
        SubPage* third = page->sub_pages[1];
        QCOMPARE(page->counter->text(), QString("1/3"));
        QCOMPARE(second->counter->text(), QString("2/3"));
        QCOMPARE(third->counter->text(), QString("3/3"));
        // "Previous" is disabled on the first part and "Next" on the last.
        QVERIFY(!page->previous->isEnabled());
        QVERIFY(!third->next->isEnabled());
        QTest::mouseClick(page->next, Qt::LeftButton);
        QVERIFY(second->isVisible());
        QTest::mouseClick(second->next, Qt::LeftButton);
        QVERIFY(third->isVisible());
        QVERIFY(second->isHidden());
        QTest::mouseClick(third->previous, Qt::LeftButton);
        QVERIFY(second->isVisible());
        QVERIFY(third->isHidden());
        // "Previous" on part 2 hides it and returns to part 1.
        QTest::mouseClick(second->previous, Qt::LeftButton);
        QVERIFY(second->isHidden());
        QTest::mouseClick(page->next, Qt::LeftButton);
        QTest::mouseClick(second->next, Qt::LeftButton);
        // "Home" from part 3 closes the page and returns to the main window.
        QTest::mouseClick(third->home, Qt::LeftButton);
        QVERIFY(!page->isVisible());
        QVERIFY(main->isVisible());
    }

    void the_page_opens_again_on_the_part_left() {
        open();
        QTest::mouseClick(page->next, Qt::LeftButton);
        QTest::mouseClick(page->sub_pages[0]->next, Qt::LeftButton);
        // The page is left from part 3.
        QTest::mouseClick(page->sub_pages[1]->home, Qt::LeftButton);
        auto* other = static_cast<PageForm*>(stand_in("VoltageForm"));
        other->open();
        // The "Current" entry of the other page's left menu reopens this page.
        QTest::mouseClick(other->Menu_left_form1->entry("Current"), Qt::LeftButton);
        QVERIFY(page->isVisible());
        // It reopens on part 3, where it was left, not on part 1.
        QCOMPARE(page->shown_part(), 3);
        QVERIFY(page->sub_pages[1]->isVisible());
    }

    void links_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("part");
        // Each part has its own "Rated Current" link label.
        QTest::newRow("1/3") << "Label53" << 1;
        QTest::newRow("2/3") << "Label31" << 2;
        QTest::newRow("3/3") << "Label54" << 3;
    }
    void links() {
        QFETCH(QString, link);
        QFETCH(int, part);
        open();
        page->show_part(part);
        auto* label = page->find<LinkLabel>(link, part);
        QCOMPARE(label->text(), QString("Rated Current"));
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(t->windows.find("RatedForm")->isVisible());
        QVERIFY(!page->isVisible());
    }
};

QTEST_MAIN(CurrentPageTest)
#include "tst_current_page.moc"
