// The frequency protection page: which parameter each field, radio and label reads and writes.
#include "core/model/float_text.h"
#include "core/model/integer_text.h"
#include "core/screen.h"
#include "protection/frequency_page.h"
#include "tests/support/page_test.h"

#include <QtTest>

// The tests read the table that fill_table writes here, so each expected value below traces back
// to these rows and words.
class FrequencyPageTest : public PageTest<TFrequencyForm> {
    Q_OBJECT
    QStringList stand_ins() const override { return {"RatedForm"}; }
    void fill_table() override {
        // Threshold and delay rows of both sets, 81L in 23 to 26 and 81H in 27 to 30; storing ten
        // times the row number lets a shown text name its row, so "290" can only come from row 29.
        for (int r = 23; r <= 30; ++r) set_limited(r, QString::number(r * 10));
        // Clears the four reaction words 112 to 115 before 114 gets its value. That leaves 114 at
        // $0103: 81H Operating (0x01) and Trip (0x02) of the Standard set, plus bit 0x0100, which
        // the label tests expect to stay.
        for (int r = 112; r <= 115; ++r) set_word(r, "$0000");
        set_word(114, "$0103");
        set(165, "500", "450", "650");
    }
    // The page's values with the limits 0..1000 and a description that names them.
    void set_limited(int row, const QString& value) { set(row, value, "0", "1000", QString(" Par %1").arg(row)); }

private slots:
    // With no radio chosen the fields read the Standard rows: the 81H threshold and delay from 27
    // and 28, the 81L ones from 23 and 24. The tooltip spells out the row's limits as set by
    // set_limited.
    void opens_with_the_standard_sets() {
        open();
        const QStringList shown = {page->field("Edit1")->text(), page->field("Edit3")->text(),
                                   page->field("Edit4")->text(), page->field("Edit6")->text()};
        QCOMPARE(shown, (QStringList{"270", "280", "230", "240"}));
        QCOMPARE(page->field("Edit1")->toolTip(), QString("Min.0 / Max. 1000"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Row 165 holds the rated frequency in tenths of a hertz, and the field shows it divided by
    // ten. A whole value has no ".0", so 500 shows as "50" while 601 shows as "60.1".
    void rated_frequency_in_hertz_data() {
        QTest::addColumn<QString>("tenths");
        QTest::addColumn<QString>("shown");
        QTest::newRow("500") << "500"
                             << "50";
        QTest::newRow("601") << "601"
                             << "60.1";
        QTest::newRow("599") << "599"
                             << "59.9";
    }
    void rated_frequency_in_hertz() {
        QFETCH(QString, tenths);
        QFETCH(QString, shown);
        set(165, tenths, "450", "650");
        open();
        // The expected text follows the system locale, so on a comma locale "60.1" is compared as
        // "60,1".
        QCOMPARE(page->field("Edit2")->text(),
                 QLocale::system().decimalPoint() == "," ? QString(shown).replace('.', ',') : shown);
        // Edit5 shows the same rated frequency again and must match Edit2 character for character.
        QCOMPARE(page->field("Edit5")->text(), page->field("Edit2")->text());
        // Typed into, it stores nothing.
        page->field("Edit2")->setText("55");
        // Text put into the field is not written back: 165 still holds the tenths it had before.
        QCOMPARE(cell(165), tenths);
    }

    // Both rated-frequency fields keep the text of 165 they showed first; that of another
    // device never stays.
    void bad_rated_frequency_leaves_the_rest_filled() {
        set(165, "5x0", "450", "650");
        // Row 165 cannot be parsed as a number. Exactly one message names the parameter and the
        // conversion error, and the page goes on filling its other fields.
        open();
        QCOMPARE(t->dialogs.texts(),
                 QStringList{integer_text::about_parameter(165, float_text::conversion_error("5x0"))});
        // The unreadable text is shown as it stands in both rated-frequency fields rather than
        // blanked.
        QCOMPARE(page->field("Edit2")->text(), QString("5x0"));
        QCOMPARE(page->field("Edit5")->text(), QString("5x0"));
        QCOMPARE(page->field("Edit6")->text(), QString("240"));
        // Bit 0x01 of 114 ($0103) still lights 81H Operating, so the reaction labels are painted
        // even after the failed conversion.
        QCOMPARE(page->bit("Label26")->colour(), QColor(0, 255, 0));
    }

    // Each field's Standard and Prealarm rows lie two apart (27 and 29). RadioButton2 switches the
    // 81H fields and RadioButton4 the 81L ones; "untouched" is the same field's row in the other
    // set.
    void fields_store_into_the_set_of_their_radio_data() {
        QTest::addColumn<QString>("radio");  // empty: the Standard sets
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("untouched");
        QTest::newRow("81H threshold, Standard") << ""
                                                 << "Edit1" << 27 << 29;
        QTest::newRow("81H threshold, Prealarm") << "RadioButton2"
                                                 << "Edit1" << 29 << 27;
        QTest::newRow("81H delay, Standard") << ""
                                             << "Edit3" << 28 << 30;
        QTest::newRow("81H delay, Prealarm") << "RadioButton2"
                                             << "Edit3" << 30 << 28;
        QTest::newRow("81L threshold, Standard") << ""
                                                 << "Edit4" << 23 << 25;
        QTest::newRow("81L threshold, Prealarm") << "RadioButton4"
                                                 << "Edit4" << 25 << 23;
        QTest::newRow("81L delay, Standard") << ""
                                             << "Edit6" << 24 << 26;
        QTest::newRow("81L delay, Prealarm") << "RadioButton4"
                                             << "Edit6" << 26 << 24;
    }
    void fields_store_into_the_set_of_their_radio() {
        QFETCH(QString, radio);
        QFETCH(QString, field);
        QFETCH(int, row);
        QFETCH(int, untouched);
        open();
        if (!radio.isEmpty()) choose(radio);
        QCOMPARE(page->field(field)->text(), QString::number(row * 10));
        // Lowering the row's maximum to 100 puts 105 outside the limits while 99 stays inside.
        t->state.grid1.set_cell(kMaximum, row, "100");
        const QString before = cell(untouched);
        type(field, "99");
        QCOMPARE(cell(row), QString("99"));
        QCOMPARE(cell(untouched), before);
        QVERIFY(t->dialogs.texts().isEmpty());
        // A value over the maximum is still stored, and it raises a warning. That warning puts the
        // row's description " Par n" after the number, which gives the double space.
        type(field, "105");
        QCOMPARE(cell(row), QString("105"));
        QCOMPARE(t->dialogs.texts(Dialogs::Kind::Warning),
                 QStringList{QString("Parameter %1  Par %1 outside from the limits (0...100).").arg(row)});
    }

    // The Standard words are 114 (81H) and 112 (81L), the Prealarm ones 115 and 113. Each label
    // XORs one bit: Block's 0x40 turns $0103 into $0143 and keeps 0x01, 0x02 and 0x0100.
    void labels_toggle_their_bit_of_the_chosen_word_data() {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("stored");
        QTest::newRow("81H Block keeps bit 8") << ""
                                               << "Label30" << 114 << "$0103"
                                               << "$0143";
        QTest::newRow("81H Operating clears") << ""
                                              << "Label26" << 114 << "$0103"
                                              << "$0102";
        QTest::newRow("81H Trip, Prealarm") << "RadioButton2"
                                            << "Label27" << 115 << "$0000"
                                            << "$0002";
        QTest::newRow("81H BusBarBlock") << ""
                                         << "Label31" << 114 << "$0103"
                                         << "$0183";
        QTest::newRow("81L Deexcitation") << ""
                                          << "Label39" << 112 << "$0001"
                                          << "$0005";
        QTest::newRow("81L Engine Stop, Prealarm") << "RadioButton4"
                                                   << "Label34" << 113 << "$0001"
                                                   << "$0009";
        QTest::newRow("81L Local Quit") << ""
                                        << "Label38" << 112 << "$0001"
                                        << "$0011";
        QTest::newRow("81L Start Passing") << ""
                                           << "Label14" << 112 << "$0001"
                                           << "$0021";
        QTest::newRow("81L Block") << ""
                                   << "Label15" << 112 << "$0001"
                                   << "$0041";
        // BusBarBlock is bit 0x80: $FF01 becomes $FF81, and the high byte $FF is written back
        // unchanged.
        QTest::newRow("81L BusBarBlock high byte kept") << ""
                                                        << "Label16" << 112 << "$FF01"
                                                        << "$FF81";
    }
    void labels_toggle_their_bit_of_the_chosen_word() {
        QFETCH(QString, radio);
        QFETCH(QString, label);
        QFETCH(int, row);
        QFETCH(QString, word);
        QFETCH(QString, stored);
        set_word(row, word);
        open();
        if (!radio.isEmpty()) choose(radio);
        click(page->bit(label));
        QCOMPARE(cell(row), stored);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Shape18 covers the 81H reactions while Operating (0x01 of 114) is clear. Clearing it turns
    // $0103 into $0102 and shows the cover.
    void operating_moves_the_cover() {
        open();
        ReactionBlock* block = page->block("Shape18");
        QVERIFY(block->cover()->isHidden());
        click(page->bit("Label26"));
        QCOMPARE(cell(114), QString("$0102"));
        QVERIFY(!block->cover()->isHidden());
        QVERIFY(!page->block("Shape17")->cover()->isHidden());  // 112 has Operating clear
    }

    // Label21 flips Start Passing's bit 0x20 of 114, turning $0103 into $0123. Label28 flips
    // nothing, so 114 keeps $0123.
    void shadows_click_except_label28() {
        open();
        click("Label21");  // Start Passing's shadow
        QCOMPARE(cell(114), QString("$0123"));
        click("Label28");  // Deexcitation's shadow
        QCOMPARE(cell(114), QString("$0123"));
    }

    // The radio choices outlive hiding the page. On the next open the fields read the Prealarm
    // rows 29, 30, 25 and 26. The covers follow the words changed while the page was hidden: 115
    // with Operating set, 113 without.
    void prealarm_sets_fill_on_activation() {
        open();
        choose("RadioButton2");
        choose("RadioButton4");
        set_word(115, "$0001");
        set_word(113, "$0000");
        page->hide();
        open();
        const QStringList shown = {page->field("Edit1")->text(), page->field("Edit3")->text(),
                                   page->field("Edit4")->text(), page->field("Edit6")->text()};
        QCOMPARE(shown, (QStringList{"290", "300", "250", "260"}));
        QVERIFY(page->block("Shape18")->cover()->isHidden());
        QVERIFY(!page->block("Shape17")->cover()->isHidden());
    }

    // Row 29 at 5000 exceeds its maximum of 1000. Each switch into the 81H Prealarm set warns
    // again, while the switch to Standard, whose rows are in limits, adds no warning.
    void switching_a_set_restores_and_warns_for_out_of_limit_values() {
        set_limited(29, "5000");
        open();
        choose("RadioButton2");
        QCOMPARE(t->dialogs.texts(Dialogs::Kind::Warning).size(), 1);
        choose("RadioButton1");
        choose("RadioButton2");
        QCOMPARE(t->dialogs.texts(Dialogs::Kind::Warning).size(), 2);
    }

    // On a low screen this page's background reaches the screen's height.
    void on_a_low_screen_the_background_reaches_the_screen() {
        // The background's height is fixed when the page is built. A page made under the 768
        // override fits that height, while the page made before it keeps 995.
        set_screen_override(768);
        TestApp low;
        auto* other = low.make<TFrequencyForm>();
        QCOMPARE(other->background->height(), 768);
        QCOMPARE(page->background->height(), 995);  // made on the high screen
    }

    // Label37 leads to the rated values page and hides this one.
    void rated_frequency_links_open_the_rated_page() {
        open();
        click("Label37");
        QVERIFY(t->windows.find("RatedForm")->isVisible());
        QVERIFY(!page->isVisible());
    }
};

QTEST_MAIN(FrequencyPageTest)
#include "tst_frequency_page.moc"
