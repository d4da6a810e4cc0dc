// The internal settings page, parts 1/3 and 2/3: the analog outputs with the formula lines
// that repeat them, the rated power stored again on each fill, the two module rows over the
// bytes of Par. 188 and the reactions to memory and checksum faults.
#include "core/model/integer_text.h"
#include "management/internal_page.h"
#include "tests/support/expected.h"
#include "tests/support/page_test.h"

#include <QtTest>

using namespace expected;

namespace {
const QStringList kFirst = {"Label28", "Label32", "Label27", "Label43"};
const QStringList kSecond = {"Label13", "Label14", "Label12", "Label45"};

// Rebuilds the out-of-limits warning as the page words it. For example, limits(187, "0", "2000")
// gives "Parameter 187  outside from the limits (0...2000).". The two spaces after the number
// belong to the expected text.
QString limits(int row, const QString& min, const QString& max) {
    return QString("Parameter %1  outside from the limits (%2...%3).").arg(row).arg(min, max);
}
}  // namespace

// Fixture for TInternalForm. fill_table gives the rows used here values inside their limits, so an
// opening raises no message unless a test first overrides a row with set or set_word.
class InternalPageTest : public PageTest<TInternalForm> {
    Q_OBJECT
    void fill_table() override {
        set(186, "1000", "0", "1000");
        set(133, "0", "-1000", "1000");
        set(187, "1600", "0", "2000");
        set(134, "400", "0", "2000");
        set(164, "1000", "1", "30000");
        // Par. 188 at $0000 puts both module rows on their first label, value 0 in each byte.
        set_word(188, "$0000");
        // The words 151 to 157 start with only bit 0 set. For the fault words 155 to 157 on 2/3
        // that is the Operating bit, which hides their block's cover.
        for (int r : {151, 152, 153, 154, 155, 156, 157}) set_word(r, "$0001");
        set(159, "30", "0", "100");
        // Readable words for 161 and 217 to 220 let the opening convert them without a message; an
        // empty word would bring a conversion error, as the module_rows data shows.
        set_word(161, "$0101");
        for (int r = 217; r <= 220; ++r) set_word(r, "$0000");
    }
    // "lime" or "grey" per label of a row.
    QStringList colours(const QStringList& labels, int part = 1) const {
        // Lime and silver come back as short words so that a data row reads as a pattern. Any
        // other colour keeps its name, so a failure shows, for example, the layout's red as
        // #ff0000. part selects the sub-page: 1 by default, 2 for the fault blocks.
        QStringList out;
        for (const QString& n : labels) {
            const QColor c = page->bit(n, part)->colour();
            out << (c == kLime ? "lime" : c == kSilver ? "grey" : c.name());
        }
        return out;
    }
    QString text_of(const QString& name) const { return page->label(name)->text(); }

private slots:
    void opens_with_the_outputs_and_their_formulas() {
        QCOMPARE(text_of("Label35"), QString("000"));  // until the first fill
        open();
        // Edit5 shows the rated power (164) between Edit1 (186) and Edit2 (133), hence the order
        // of the expected values.
        const QStringList fields = {page->field("Edit1")->text(), page->field("Edit5")->text(),
                                    page->field("Edit2")->text(), page->field("Edit3")->text(),
                                    page->field("Edit4")->text()};
        QCOMPARE(fields, (QStringList{"1000", "1000", "0", "1600", "400"}));
        // Label35, Label36, Label38 and Label39 repeat 186, 133, 187 and 134 inside the formula
        // lines.
        const QStringList mirrors = {text_of("Label35"), text_of("Label36"), text_of("Label38"), text_of("Label39")};
        QCOMPARE(mirrors, (QStringList{"1000", "0", "1600", "400"}));
        // Tooltips are built from the minimum and maximum cells of the row; note that there is no
        // space after "Min.".
        QCOMPARE(page->field("Edit2")->toolTip(), QString("Min.-1000 / Max. 1000"));
        QCOMPARE(page->field("Edit4")->toolTip(), QString("Min.0 / Max. 2000"));
        // The rated power is only shown: it has no tooltip, takes no typing and is drawn white,
        // while the editable outputs are drawn yellow.
        QCOMPARE(page->field("Edit5")->toolTip(), QString());
        QVERIFY(page->field("Edit5")->isReadOnly());
        QCOMPARE(page->field("Edit5")->palette().color(QPalette::Text), QColor(Qt::white));
        QCOMPARE(page->field("Edit1")->palette().color(QPalette::Text), QColor(255, 255, 0));
        // With every filled value inside its limits, opening raises no message.
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Each output stores as typed, with the store's checks; its formula gap shows what was
    // typed, also a text the store refused.
    void outputs_store_and_repeat_in_their_formula_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("mirror");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("voltage at rated power") << "Edit1" << 186 << "950"
                                                << "950"
                                                << "Label35" << QStringList{};
        QTest::newRow("negative offset voltage") << "Edit2" << 133 << "-50"
                                                 << "-50"
                                                 << "Label36" << QStringList{};
        // 2500 is above the maximum 2000 of 187. The store keeps it anyway and warns once.
        QTest::newRow("current above its limit") << "Edit3" << 187 << "2500"
                                                 << "2500"
                                                 << "Label38" << QStringList{limits(187, "0", "2000")};
        // The letter is refused: 134 keeps 400 and only the invalid-input message appears. The
        // mirror is compared with the field's text, not with the cell.
        QTest::newRow("a letter is refused, the formula shows the value kept") << "Edit4" << 134 << "12a"
                                                                               << "400"
                                                                               << "Label39" << QStringList{kInvalid};
        // The field takes five characters, so 123456 becomes 12345. That is above 1000 and draws
        // the warning for 133.
        QTest::newRow("five characters at most") << "Edit2" << 133 << "123456"
                                                 << "12345"
                                                 << "Label36" << QStringList{limits(133, "-1000", "1000")};
    }
    void outputs_store_and_repeat_in_their_formula() {
        QFETCH(QString, field);
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, mirror);
        QFETCH(QStringList, messages);
        open();
        // type() enters the whole text at once. Afterwards the mirror must equal the field's own
        // text, whatever the cell holds.
        type(field, typed);
        QCOMPARE(cell(row), stored);
        QCOMPARE(text_of(mirror), page->field(field)->text());
        QCOMPARE(t->dialogs.texts(), messages);
    }

    void the_offset_gap_follows_each_keystroke() {
        open();
        FieldEdit* f = page->field("Edit2");
        f->selectAll();
        QStringList seen;
        // Keys are sent one at a time after selecting all, so the gap shows each partial text,
        // including the lone minus that is not yet a number.
        for (QChar c : QString("-75")) {
            QTest::keyClick(f, c.toLatin1());
            seen << text_of("Label36");
        }
        QCOMPARE(seen, (QStringList{"-", "-7", "-75"}));
        QCOMPARE(text_of("Label35"), QString("1000"));  // the other gap stays
    }

    // The rated power is shown for reference; a fill that changes it stores it again
    // through the decimal path, with its limit check.
    void the_rated_power_is_stored_again_on_each_fill_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");  // and shown once the page has been filled again
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("inside its limits") << "1200"
                                           << "1200" << QStringList{};
        QTest::newRow("outside its limits, warned at the fill") << "40000"
                                                                << "40000" << QStringList{limits(164, "1", "30000")};
        QTest::newRow("as the rated page stores it") << "$4b0"
                                                     << "$4B0" << QStringList{};
        // The store refuses it, and its limit check cannot read the value kept.
        QTest::newRow("no number") << "12x"
                                   << "12x" << QStringList{kInvalid, integer_text::conversion_error("12x")};
    }
    void the_rated_power_is_stored_again_on_each_fill() {
        QFETCH(QString, value);
        QFETCH(QString, stored);
        QFETCH(QStringList, messages);
        set(164, value, "1", "30000");
        QStringList stores;
        // The listener is connected after set() and before open(), so only the stores made by the
        // page's fill are counted.
        connect(&t->state, &AppState::value_stored, this, [&](int n, const QString& text) {
            if (n == 164) stores << text;
        });
        open();
        QCOMPARE(cell(164), stored);
        QCOMPARE(t->dialogs.texts(), messages);
        // "12x" is refused by the store, so no store signal is emitted. Any other value is stored
        // once, already normalized; for example, $4b0 arrives as $4B0.
        QCOMPARE(stores, value == "12x" ? QStringList{} : QStringList{stored});
        // Filled again it shows the stored text and warns nothing more; the user cannot type.
        page->refresh();
        QCOMPARE(page->field("Edit5")->text(), stored);
        QCOMPARE(t->dialogs.texts(), messages);
        // count is taken after the refill. From here, a further fill and a keystroke into the
        // read-only field must add no store and leave both field and cell as they were.
        const qsizetype count = stores.size();
        page->refresh();
        type("Edit5", "9");
        QCOMPARE(page->field("Edit5")->text(), stored);
        QCOMPARE(cell(164), stored);
        QCOMPARE(stores.size(), count);
    }

    // The two rows over the low and the high byte of Par. 188: painted on opening, and a
    // click stores once for each bit of its row, the other byte and bits kept.
    void module_rows_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("stores");
        QTest::addColumn<QStringList>("after");  // the clicked label's row
        QTest::addColumn<QStringList>("messages");
        const QString g = "grey", l = "lime";
        // The low byte drives the first row and the high byte the second; value 0 lights the first
        // label in both. Clicking Label27 (value 2) stores three times, once per bit: bit 1 is set
        // and bits 0 and 2 are cleared, and each store gives $0002.
        QTest::newRow("$0000: QAT 700 in both rows")
            << "$0000" << QStringList{l, g, g, g} << QStringList{l, g, g, g} << "Label27"
            << QStringList{"$0002", "$0002", "$0002"} << QStringList{g, g, l, g} << QStringList{};
        // Low byte 4 lights Label43 and high byte 2 lights Label12. Label14 stands for 1 in the
        // high byte: the first store sets bit 0 ($0304), then bit 1 is cleared ($0104), then bit 2
        // ($0104 again).
        QTest::newRow("$0204: QAT 704 first, QAT 702 second")
            << "$0204" << QStringList{g, g, g, l} << QStringList{g, g, l, g} << "Label14"
            << QStringList{"$0304", "$0104", "$0104"} << QStringList{g, l, g, g} << QStringList{};
        // With bits 0 and 1 both set the row shows value 2. A click on the label already lit
        // stores nothing.
        QTest::newRow("$0003: the highest bit wins")
            << "$0003" << QStringList{g, g, l, g} << QStringList{l, g, g, g} << "Label27" << QStringList{}
            << QStringList{g, g, l, g} << QStringList{};
        // Low byte 9 has bits 0 and 3 set. Only the three low bits count, so Label32 (value 1) is
        // lit. Label28 (value 0) clears bits 0 to 2 and keeps bit 3 and the high byte.
        QTest::newRow("QAT 700 clears the three bits, the rest kept")
            << "$F8F9" << QStringList{g, l, g, g} << QStringList{l, g, g, g} << "Label28"
            << QStringList{"$F8F8", "$F8F8", "$F8F8"} << QStringList{l, g, g, g} << QStringList{};
        // Label45 stands for 4: bit 2 of the high byte is set first ($0500), then bits 0 and 1 are
        // cleared ($0400 twice).
        QTest::newRow("second row QAT 704 from QAT 701")
            << "$0100" << QStringList{l, g, g, g} << QStringList{g, l, g, g} << "Label45"
            << QStringList{"$0500", "$0400", "$0400"} << QStringList{g, g, g, l} << QStringList{};
        // Nothing to read: the rows keep what they show, the click stores nothing.
        QTest::newRow("an empty word") << "" << QStringList{l, g, g, g} << QStringList{l, g, g, g} << "Label32"
                                       << QStringList{} << QStringList{l, g, g, g}
                                       << QStringList{integer_text::conversion_error(188, "")};
    }
    void module_rows() {
        QFETCH(QString, word);
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(QString, label);
        QFETCH(QStringList, stores);
        QFETCH(QStringList, after);
        QFETCH(QStringList, messages);
        // The word is set before open() so that the rows are painted from it on opening.
        set_word(188, word);
        open();
        QCOMPARE(colours(kFirst), first);
        QCOMPARE(colours(kSecond), second);
        QStringList seen;
        // The listener is connected after opening, so only the stores caused by the click are
        // counted.
        connect(&t->state, &AppState::value_stored, this, [&](int n, const QString& text) {
            if (n == 188) seen << text;
        });
        click(page->bit(label));
        QCOMPARE(seen, stores);
        // When nothing is stored the cell keeps the word as set, even the empty one.
        QCOMPARE(cell(188), stores.isEmpty() ? word : stores.last());
        // After the click only the row of the clicked label is compared.
        QCOMPARE(colours(kFirst.contains(label) ? kFirst : kSecond), after);
        QCOMPARE(t->dialogs.texts(), messages);
    }

    void module_labels_carry_their_hints() {
        open();
        // The hints are read from labels of both rows: Label28, Label14, Label12 and Label43. The
        // trailing spaces and uneven spacing are part of the expected texts.
        const QStringList hints = {page->bit("Label28")->toolTip(), page->bit("Label14")->toolTip(),
                                   page->bit("Label12")->toolTip(), page->bit("Label43")->toolTip()};
        QCOMPARE(hints,
                 (QStringList{"Max. Input: 600 V (Peak: 848.5 V)   ", "Max. Input: All channels: 200 V (Peak:282.8 V)",
                              "Max. Input :Channel 1 & 2: 200 V (Peak: 282.8 V) ; Channel 3: 1 A (Peak: 1.4 A)",
                              "Max. Input :Channel 1 & 2: 200 V (Peak: 282.8 V) ; Channel 3: 3 mA (Peak: 4.2 mA)"}));
        // The same caption carries a leading space in one row and none in the other.
        QCOMPARE(page->bit("Label14")->text(), QString(" QAT 701"));
        QCOMPARE(page->bit("Label32")->text(), QString("QAT 701"));
    }

    // The three fault words of 2/3: the low byte by its labels, the high byte kept.
    void fault_reactions_data() {
        QTest::addColumn<QString>("cover");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("stored");
        // cover names the block whose cover is checked. covered is that cover's visibility after
        // the click.
        QTest::addColumn<bool>("covered");  // after the click
        // Label44 sets bit 1 of 155, so $0041 becomes $0043. Operating stays set, so the cover
        // stays hidden.
        QTest::newRow("FLASH, Trip") << "Shape38" << 155 << "Label44"
                                     << "$0041"
                                     << "$0043" << false;
        // Label47 clears bit 6: $0041 gives $0001.
        QTest::newRow("FLASH, Block cleared") << "Shape38" << 155 << "Label47"
                                              << "$0041"
                                              << "$0001" << false;
        // Label66 sets bit 7 and keeps the high byte: $FF01 gives $FF81.
        QTest::newRow("EEPROM, BusBarBlock keeps the high byte") << "Shape39" << 156 << "Label66"
                                                                 << "$FF01"
                                                                 << "$FF81" << false;
        // Clearing Operating (bit 0) of $0101 gives $0100 and shows the cover of Shape39.
        QTest::newRow("EEPROM, Operating clears") << "Shape39" << 156 << "Label70"
                                                  << "$0101"
                                                  << "$0100" << true;
        QTest::newRow("software, Operating sets") << "Shape40" << 157 << "Label89"
                                                  << "$0000"
                                                  << "$0001" << false;
        QTest::newRow("software, Start Passing") << "Shape40" << 157 << "Label83"
                                                 << "$0001"
                                                 << "$0021" << false;
    }
    void fault_reactions() {
        QFETCH(QString, cover);
        QFETCH(int, row);
        QFETCH(QString, label);
        QFETCH(QString, word);
        QFETCH(QString, stored);
        QFETCH(bool, covered);
        set_word(row, word);
        open();
        // The fault words are on part 2, reached with next. Bits and blocks are then looked up
        // with part 2.
        click(page->next);
        click(page->bit(label, 2));
        QCOMPARE(cell(row), stored);
        QCOMPARE(page->block(cover, 2)->cover()->isVisible(), covered);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    void fault_blocks_are_painted_on_opening() {
        set_word(155, "$0041");
        set_word(156, "$0000");
        set_word(157, "");  // left as laid out
        open();
        click(page->next);
        // $0041 lights bit 0 (Label52) and bit 6 (Label47) but not bit 1 (Label44).
        QCOMPARE(colours({"Label52", "Label44", "Label47"}, 2), (QStringList{"lime", "grey", "lime"}));
        // Bit 0 set hides the cover of Shape38; 156 at $0000 leaves the cover of Shape39 shown.
        QVERIFY(page->block("Shape38", 2)->cover()->isHidden());
        QVERIFY(page->block("Shape39", 2)->cover()->isVisible());
        // Label89 of the empty word 157 keeps the red it has in the layout.
        QCOMPARE(page->bit("Label89", 2)->colour(), QColor(255, 0, 0));
    }

    // 2/3's "Next" shows 3/3 in its place; the page opens again on the part left.
    void parts_follow_one_another() {
        open();
        click(page->next);
        SubPage* faults = page->sub_page(2);
        SubPage* can = page->sub_page(3);
        QVERIFY(faults->isVisible() && can->isHidden());
        // Label102 on 2/3 swaps it for 3/3. Hiding the page and opening it again keeps 3/3.
        click("Label102", 2);
        QVERIFY(faults->isHidden() && can->isVisible());
        page->hide();
        open();
        QCOMPARE(page->shown_part(), 3);
        // Label97 steps back one part: from 3/3 to 2/3, and from 2/3 to 1/3.
        click("Label97", 3);
        QVERIFY(faults->isVisible() && can->isHidden());
        click("Label97", 2);
        QCOMPARE(page->shown_part(), 1);
    }
};

QTEST_MAIN(InternalPageTest)
#include "tst_internal_page.moc"
