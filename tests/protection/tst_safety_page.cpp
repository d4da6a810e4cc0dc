// The breaker monitoring page: which bit of word 148 each label shows and flips, the cover
// over the reactions, and that every click works on the word the table holds now, also
// after a device switch in a project.
#include "core/diary_form.h"
#include "core/model/integer_text.h"
#include "protection/safety_page.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/page_test.h"

#include <QComboBox>
#include <QtTest>

using namespace expected;

namespace {
// The "Active" labels of rows 1 to 4 and 6, then the reactions from bit 0x01 to 0x80.
const QStringList kActive = {"Label32", "Label4", "Label8", "Label12", "Label64"};
// As the flip data shows, the Active labels stand for bits 0x0400, 0x0100, 0x0200, 0x0800 and
// 0x1000 of rows 1, 2, 3, 4 and 6. None of these labels shows 0x2000, 0x4000 or 0x8000.
const QStringList kReactions = {"Label39", "Label29", "Label35", "Label40", "Label30", "Label31", "Label33", "Label34"};
}  // namespace

// Word 148 starts at $0C81: rows 4 (0x0800) and 1 (0x0400) are active, and Operating (0x01) and
// BusBarBlock (0x80) are set, so the reactions start uncovered.
class SafetyPageTest : public PageTest<TSafetyform> {
    Q_OBJECT
    void fill_table() override { set_word(148, "$0C81"); }
    // "1" for a lime label, "0" for a grey one, in the order given.
    QString lit(const QStringList& labels) const {
        // A string of colours lets one comparison check a whole group of labels. A label in
        // neither colour yields '?', so it fails the comparison instead of passing as grey.
        QString out;
        for (const QString& l : labels) {
            const QColor c = page->bit(l)->colour();
            out += c == kLime ? '1' : c == kSilver ? '0' : '?';
        }
        return out;
    }
    // The cover belongs to Shape16; while it shows, the reactions under it take no clicks.
    bool covered() const { return !page->block("Shape16")->cover()->isHidden(); }

private slots:
    // $0300 sets 0x0100 and 0x0200, which lights rows 2 and 3. $E07E sets only unlabelled high
    // bits and 0x02 to 0x40; Operating stays clear, so the cover shows.
    void opens_with_the_bits_of_its_word_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("active");     // rows 1, 2, 3, 4, 6
        QTest::addColumn<QString>("reactions");  // bits 0x01 .. 0x80
        QTest::addColumn<bool>("cover");
        QTest::newRow("$0C81") << "$0C81"
                               << "10010"
                               << "10000001" << false;
        QTest::newRow("only the secondary breaker") << "$1000"
                                                    << "00001"
                                                    << "00000000" << true;
        QTest::newRow("isolated and earthing pairs") << "$0300"
                                                     << "01100"
                                                     << "00000000" << true;
        QTest::newRow("every reaction, no pair") << "$00FF"
                                                 << "00000"
                                                 << "11111111" << false;
        QTest::newRow("the high bits shown nowhere") << "$E07E"
                                                     << "00000"
                                                     << "01111110" << true;
        QTest::newRow("every bit") << "$FFFF"
                                   << "11111"
                                   << "11111111" << false;
    }
    void opens_with_the_bits_of_its_word() {
        QFETCH(QString, word);
        QFETCH(QString, active);
        QFETCH(QString, reactions);
        QFETCH(bool, cover);
        // Set before open, so the labels are painted from this word on showing.
        set_word(148, word);
        open();
        QCOMPARE(lit(kActive), active);
        QCOMPARE(lit(kReactions), reactions);
        QCOMPARE(covered(), cover);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Each label flips exactly its bit; every other bit of the word, the four high ones
    // the page does not show included, is kept.
    void each_label_flips_exactly_its_bit_data() {
        // Each expected word is the start XOR the label's bit. Local Quit's 0x10 turns $0C81 into
        // $0C91, and row 4's 0x0800 turns it into $0481.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("stored");
        QTest::newRow("row 1 clears") << "Label32"
                                      << "$0C81"
                                      << "$0881";
        QTest::newRow("row 2 sets") << "Label4"
                                    << "$0C81"
                                    << "$0D81";
        QTest::newRow("row 3 sets") << "Label8"
                                    << "$0C81"
                                    << "$0E81";
        QTest::newRow("row 4 clears") << "Label12"
                                      << "$0C81"
                                      << "$0481";
        QTest::newRow("row 6 sets") << "Label64"
                                    << "$0C81"
                                    << "$1C81";
        QTest::newRow("row 6 clears, high bits kept") << "Label64"
                                                      << "$F000"
                                                      << "$E000";
        QTest::newRow("Operating clears") << "Label39"
                                          << "$0C81"
                                          << "$0C80";
        QTest::newRow("Trip") << "Label29"
                              << "$0C81"
                              << "$0C83";
        QTest::newRow("Deexcitation") << "Label35"
                                      << "$0C81"
                                      << "$0C85";
        QTest::newRow("Engine Stop") << "Label40"
                                     << "$0C81"
                                     << "$0C89";
        QTest::newRow("Local Quit") << "Label30"
                                    << "$0C81"
                                    << "$0C91";
        QTest::newRow("Start Passing") << "Label31"
                                       << "$0C81"
                                       << "$0CA1";
        QTest::newRow("Block") << "Label33"
                               << "$0C81"
                               << "$0CC1";
        QTest::newRow("BusBarBlock clears") << "Label34"
                                            << "$0C81"
                                            << "$0C01";
        QTest::newRow("Trip, high bits kept") << "Label29"
                                              << "$E001"
                                              << "$E003";
        // A lower-case word is read as hex and written back in upper case, so $0c81 gives $0C83.
        QTest::newRow("lower-case word") << "Label29"
                                         << "$0c81"
                                         << "$0C83";
    }
    void each_label_flips_exactly_its_bit() {
        QFETCH(QString, label);
        QFETCH(QString, word);
        QFETCH(QString, stored);
        set_word(148, word);
        open();
        // The colours are taken as one string, kActive first and then kReactions, so position i
        // matches index i of the joined list used below.
        const QString before = lit(kActive) + lit(kReactions);
        click(page->bit(label));
        QCOMPARE(cell(148), stored);
        // Only the label clicked changed its colour.
        const QString after = lit(kActive) + lit(kReactions);
        const int index = (kActive + kReactions).indexOf(label);
        for (int i = 0; i < after.size(); ++i) QCOMPARE(after[i] != before[i], i == index);
        QVERIFY(t->dialogs.texts().isEmpty());
        // A second click stores the word as it was.
        click(page->bit(label));
        // Both sides are upper-cased, so the lower-case row, stored back as $0C81, still matches
        // its input.
        QCOMPARE(cell(148).toUpper(), word.toUpper());
    }

    // The cover follows "Operating"; under it the reactions take no click, and the
    // shadows carry none at all.
    void operating_moves_the_cover() {
        // click_through_window clicks where the label lies in the window, so a shown cover takes
        // the click. Trip and then Operating give $0C83 and $0C82.
        open();
        click_through_window(page->bit("Label29"));
        QCOMPARE(cell(148), QString("$0C83"));
        click_through_window(page->bit("Label39"));
        QCOMPARE(cell(148), QString("$0C82"));
        QVERIFY(covered());
        // Under the cover Block's bit 0x40 stays clear.
        click_through_window(page->bit("Label33"));
        QCOMPARE(cell(148), QString("$0C82"));
        // The "Active" labels lie outside the block and still take their clicks.
        click_through_window(page->bit("Label8"));
        QCOMPARE(cell(148), QString("$0E82"));
        click_through_window(page->bit("Label39"));
        QCOMPARE(cell(148), QString("$0E83"));
        QVERIFY(!covered());
        // Clicks on the shadows of Trip and row 6 leave 148 at $0E83.
        for (const QString& l : {"Label29", "Label64"}) click(page->bit(l)->shadow);
        QCOMPARE(cell(148), QString("$0E83"));
    }

    // There is no working copy of the word: a click after the word changed elsewhere
    // flips its bit in the word the table holds, whichever label it is.
    void a_click_works_on_the_word_of_the_table_data() {
        // Each click reads the current $2003. Block adds 0x40, row 2 adds 0x0100 and Operating
        // removes 0x01; the unlabelled 0x2000 is kept each time.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("stored");
        QTest::newRow("a reaction") << "Label33"
                                    << "$2043";
        QTest::newRow("an Active label") << "Label4"
                                         << "$2103";
        QTest::newRow("Operating") << "Label39"
                                   << "$2002";
    }
    void a_click_works_on_the_word_of_the_table() {
        QFETCH(QString, label);
        QFETCH(QString, stored);
        open();
        // Written after open, so a word held from the moment of opening would give different
        // results.
        set_word(148, "$2003");
        click(page->bit(label));
        QCOMPARE(cell(148), stored);
    }

    // A word that cannot be read: the message once, nothing stored, no label repainted.
    void a_word_that_cannot_be_read_changes_nothing_data() {
        // The cells are either empty or hold a character that is not hex, and each kind of label
        // is tried against them.
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("label");
        QTest::newRow("empty, a reaction") << ""
                                           << "Label29";
        QTest::newRow("empty, Operating") << ""
                                          << "Label39";
        QTest::newRow("empty, an Active label") << ""
                                                << "Label64";
        QTest::newRow("not a number, a reaction") << "$0G81"
                                                  << "Label30";
        QTest::newRow("not a number, an Active label") << "$0G81"
                                                       << "Label32";
    }
    void a_word_that_cannot_be_read_changes_nothing() {
        QFETCH(QString, word);
        QFETCH(QString, label);
        open();
        const QString colours = lit(kActive) + lit(kReactions);
        set_word(148, word);
        click(page->bit(label));
        // The unreadable text stays in 148, and exactly one message names row 148 and that text.
        QCOMPARE(cell(148), word);
        QCOMPARE(t->dialogs.texts(), QStringList{integer_text::conversion_error(148, word)});
        QCOMPARE(lit(kActive) + lit(kReactions), colours);
        // The cover still matches the word read at opening, $0C81 with Operating set.
        QVERIFY(!covered());
    }

    // A device switch in the diary shows the new device's word; a click then flips its bit
    // in that device's word only, never in the word of the device shown before.
    void a_device_switch_never_writes_the_word_of_another_device() {
        // Two device files in one project folder differ only in row 148: $0C81 for D1 and $0001
        // for D2. The file dialog answers with that folder.
        auto* diary = t->make<TDiaryform>();
        const QString folder = t->start.path() + "/plant";
        const QStringList words = {"$0C81", "$0001"};
        for (int d = 1; d <= 2; ++d) {
            // The entry at index 148 becomes row 148's line for this device; the generated lines
            // fill the rest.
            QStringList lines = fixtures::parameter_lines(200);
            lines[148] = QString("148,%1,$FFFF,$0000; Breaker monitoring").arg(words[d - 1]);
            fixtures::write_file(folder, QString("D%1.kdx").arg(d), lines);
        }
        t->dialogs.files = {folder};
        main->load_project_click();
        // Messages from loading are cleared, so the last check sees only those raised by the
        // switches and clicks.
        t->dialogs.clear();
        open();
        QCOMPARE(lit(kActive), QString("10010"));
        // Index 1 of the device box is device 2. The switch repaints the labels from its word
        // $0001, which leaves only Operating lit.
        diary->actual_device->setCurrentIndex(1);
        QCOMPARE(t->state.current_device, 2);
        QCOMPARE(lit(kActive), QString("00000"));
        QCOMPARE(lit(kReactions), QString("10000000"));
        // Trip flips 0x02 in device 2's $0001, giving $0003.
        click(page->bit("Label29"));
        QCOMPARE(cell(148), QString("$0003"));
        diary->actual_device->setCurrentIndex(0);
        // Device 1 still holds $0C81, so the click made on device 2 did not touch it.
        QCOMPARE(cell(148), QString("$0C81"));
        QCOMPARE(lit(kReactions), QString("10000001"));
        click(page->bit("Label4"));
        QCOMPARE(cell(148), QString("$0D81"));
        diary->actual_device->setCurrentIndex(1);
        // Device 2 kept $0003, and row 2's 0x0100 went only into device 1, making $0D81.
        QCOMPARE(cell(148), QString("$0003"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // The captions run in the bit order of kReactions, and every Active label reads "Active".
    void captions() {
        open();
        QStringList reactions;
        for (const QString& l : kReactions) reactions << page->bit(l)->text();
        QCOMPARE(reactions, (QStringList{"Operating", "Trip", "Deexcitation", "Engine Stop", "Local Quit",
                                         "Start Passing", "Block", "BusBarBlock"}));
        for (const QString& l : kActive) QCOMPARE(page->bit(l)->text(), QString("Active"));
        QStringList texts;
        // The text of every QLabel on the page is collected, so each fixed caption is found
        // whichever label holds it.
        for (QLabel* l : page->findChildren<QLabel*>()) texts << l->text();
        for (const QString& s : {"Following pairs of signals inverse acting may be monitored: ",
                                 "In case of breaker failures these functions are defined: ", "Always active",
                                 "Breakers Monitoring", "will be connected to \"Spring charged\" MIR700#2:9 in series"})
            QVERIFY2(texts.contains(s), qPrintable(s));
    }
};

QTEST_MAIN(SafetyPageTest)
#include "tst_safety_page.moc"
