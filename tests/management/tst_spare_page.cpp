// The spare parameters page: the S-coil adjustment and the two spare alarms, each with its
// reactions, its " BIT 8" and two covers while it is not operating.
#include "management/spare_page.h"
#include "tests/support/expected.h"
#include "tests/support/page_test.h"

#include <QtTest>

using namespace expected;

namespace {
// Per spare: Operating, the seven other reactions, " BIT 8"; the two covers.
struct Block {
    int row;
    QStringList labels;
    QString cover, bit8_cover;
};
const Block kSpare1{137,
                    {"Label75", "Label29", "Label62", "Label59", "Label61", "Label30", "Label31", "Label33", "Label20"},
                    "Shape18",
                    "Shape15"};
const Block kSpare2{138,
                    {"Label50", "Label42", "Label48", "Label46", "Label47", "Label43", "Label44", "Label45", "Label19"},
                    "Shape26",
                    "Shape35"};
const Block& block_of(int row) { return row == 137 ? kSpare1 : kSpare2; }
}  // namespace

class SparePageTest : public PageTest<TSpareform> {
    Q_OBJECT
    void fill_table() override {
        set(118, "12", "-999", "999");
        set_word(137, "$0100");
        set_word(138, "$00FF");
    }
    // The nine labels of a block lime ("1") or silver ("0"), bit 0x01 first, " BIT 8" last.
    QString colours(const Block& b) const {
        QString out;
        for (const QString& l : b.labels) {
            const QColor c = page->bit(l)->colour();
            out += c == page_colour::lime ? '1' : c == kSilver ? '0' : '?';
        }
        return out;
    }
    bool covered(const Block& b) const {
        const bool one = page->widget(b.cover)->isVisibleTo(page);
        if (one != page->widget(b.bit8_cover)->isVisibleTo(page)) qWarning("the two covers disagree");
        return one && page->widget(b.bit8_cover)->isVisibleTo(page);
    }

private slots:
    void opens_with_both_blocks() {
        open();
        QCOMPARE(page->field("Edit1")->text(), QString("12"));
        QCOMPARE(page->field("Edit1")->toolTip(), QString());
        QCOMPARE(colours(kSpare1), QString("000000001"));
        QVERIFY(covered(kSpare1));
        QCOMPARE(colours(kSpare2), QString("111111110"));
        QVERIFY(!covered(kSpare2));
        QCOMPARE(page->bit("Label75")->text(), QString("               Operating"));
        QCOMPARE(page->bit("Label50")->text(), QString("Operating"));
        QCOMPARE(page->bit("Label20")->text(), QString(" BIT 8"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // A click switches its bit in its own word only; "Operating" lifts both covers of its
    // block and lays them again.
    void clicks_switch_their_bit_in_their_word_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("label");  // index in the block
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("covered");
        QTest::newRow("spare 1 Operating") << 137 << 0 << "$0101" << false;
        QTest::newRow("spare 2 Operating") << 138 << 0 << "$00FE" << true;
        QTest::newRow("spare 2 BIT 8") << 138 << 8 << "$01FF" << false;
        QTest::newRow("spare 2 BusBarBlock") << 138 << 7 << "$007F" << false;
        QTest::newRow("spare 2 Trip") << 138 << 1 << "$00FD" << false;
    }
    void clicks_switch_their_bit_in_their_word() {
        QFETCH(int, row);
        QFETCH(int, label);
        QFETCH(QString, after);
        QFETCH(bool, covered);
        open();
        const int other = row == 137 ? 138 : 137;
        const QString other_word = cell(other);
        click(block_of(row).labels[label]);
        QCOMPARE(cell(row), after);
        QCOMPARE(cell(other), other_word);
        QCOMPARE(this->covered(block_of(row)), covered);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // While spare 1 is not operating, a click on its " BIT 8" or a reaction meets a cover;
    // once "Operating" is set, both take clicks.
    void covers_take_the_clicks_until_operating() {
        open();
        click_through_window(page->bit("Label20"));
        click_through_window(page->bit("Label29"));
        QCOMPARE(cell(137), QString("$0100"));
        click("Label75");
        QCOMPARE(cell(137), QString("$0101"));
        click_through_window(page->bit("Label20"));
        click_through_window(page->bit("Label29"));
        QCOMPARE(cell(137), QString("$0003"));
    }

    // A word that cannot be read shows its block clear and covered; an empty one leaves it.
    void words_that_cannot_be_read() {
        open();
        set(138, "$0G00", "$0000", "$FFFF");
        set(137, "", "$0000", "$FFFF");
        page->refresh();
        QCOMPARE(colours(kSpare2), QString("000000000"));
        QVERIFY(covered(kSpare2));
        QCOMPARE(colours(kSpare1), QString("000000001"));
        QCOMPARE(t->dialogs.texts().size(), 1);
        click("Label75");
        QCOMPARE(cell(137), QString(""));
        QCOMPARE(t->dialogs.texts().size(), 2);
    }

    void the_adjustment_is_stored_as_typed_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("boxes");
        QTest::newRow("within its limits") << "-250"
                                           << "-250" << 0;
        QTest::newRow("five characters at most") << "123456"
                                                 << "12345" << 1;
        QTest::newRow("no number") << "5a"
                                   << "12" << 1;
    }
    void the_adjustment_is_stored_as_typed() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(int, boxes);
        open();
        type("Edit1", typed);
        QCOMPARE(cell(118), stored);
        QCOMPARE(t->dialogs.texts().size(), boxes);
    }
};

QTEST_MAIN(SparePageTest)
#include "tst_spare_page.moc"
