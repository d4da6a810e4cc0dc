// The arc monitoring page: which bit of which group's word each label shows and flips,
// the three covers, and the page after a device switch in a project.
#include "core/diary_form.h"
#include "core/model/integer_text.h"
#include "protection/arc_page.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/page_test.h"

#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>
#include <QtTest>

using namespace expected;

namespace {
// Each group's labels from bit 0x01 to 0x80, its cover and its word.
struct Group {
    // Entry i is the label for bit 1 << i of the group's word, so index 0 is the 0x01 bit and
    // index 7 the 0x80 bit; the data rows and click tests rely on this order.
    QStringList labels;
    QString cover;
    // Parameter row holding the group's word, 301 to 303 in table order.
    int row;
};
// Indexed by group number minus one; the three groups share the same captions but use different
// label names and rows.
const Group kGroups[] = {
    {{"Label26", "Label27", "Label62", "Label33", "Label61", "Label29", "Label30", "Label31"}, "Shape18", 301},
    {{"Label37", "Label15", "Label35", "Label32", "Label34", "Label16", "Label17", "Label18"}, "Shape15", 302},
    {{"Label54", "Label46", "Label52", "Label50", "Label51", "Label47", "Label48", "Label49"}, "Shape26", 303},
};
}  // namespace

class ArcPageTest : public PageTest<TArc_monitoring_form> {
    Q_OBJECT
    void fill_table() override {
        // Group 1 has only 0x01 set, so its cover is hidden; group 2's zero word leaves 0x01 clear
        // and shows the cover; group 3's high byte 0x12 is not shown, so only 0x03 appears, as
        // "11000000".
        set_word(301, "$0001");
        set_word(302, "$0000");
        set_word(303, "$1203");
    }
    // A group's labels, "1" lime, "0" grey, then "c" while its cover lies over them.
    QString shown(int group) const {
        const Group& g = kGroups[group - 1];
        QString out;
        for (const QString& l : g.labels) {
            const QColor c = page->bit(l)->colour();
            out += c == kLime ? '1' : c == kSilver ? '0' : '?';
        }
        // The labels are still read while the cover is visible, so a covered group still reports
        // its bits before the 'c'.
        if (!page->block(g.cover)->cover()->isHidden()) out += 'c';
        return out;
    }

private slots:
    void opens_with_the_bits_of_each_group_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("as filled") << QStringList{"$0001", "$0000", "$1203"}
                                   << QStringList{"10000000", "00000000c", "11000000"};
        // The cover tracks bit 0x01 alone: $80FE has a low byte of 0xFE, so 0x01 is clear and the
        // cover shows even though every other bit is lime.
        QTest::newRow("high bytes shown nowhere")
            << QStringList{"$FF00", "$80FE", "$00FF"} << QStringList{"00000000c", "01111111c", "11111111"};
        QTest::newRow("one bit each") << QStringList{"$0081", "$0011", "$0005"}
                                      << QStringList{"10000001", "10001000", "10100000"};
    }
    void opens_with_the_bits_of_each_group() {
        QFETCH(QStringList, words);
        QFETCH(QStringList, groups);
        for (int g = 0; g < 3; ++g) set_word(301 + g, words[g]);
        open();
        QCOMPARE((QStringList{shown(1), shown(2), shown(3)}), groups);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Each label flips exactly its bit of its group's word; the high byte and the other
    // two groups stay as they are.
    void each_label_flips_exactly_its_bit_data() {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("bit");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("stored");
        for (int g = 1; g <= 3; ++g)
            for (int i = 0; i < 8; ++i) {
                // Example: for i = 3, 0xA501 ^ 0x08 = 0xA509, which is padded to four hex digits
                // and upper-cased to "$A509". The high byte A5 must come back unchanged.
                const int word = 0xA501;
                QTest::addRow("group %d, %s", g, qPrintable(kGroups[g - 1].labels[i]))
                    << g << i << "$A501" << QString("$%1").arg(word ^ (1 << i), 4, 16, QChar('0')).toUpper();
            }
        // The BusBarBlock label flips 0x80 in group 3: $1203 ^ 0x80 = $1283, leaving the high byte
        // 0x12 in place.
        QTest::newRow("group 3 BusBarBlock") << 3 << 7 << "$1203"
                                             << "$1283";
    }
    void each_label_flips_exactly_its_bit() {
        QFETCH(int, group);
        QFETCH(int, bit);
        QFETCH(QString, word);
        QFETCH(QString, stored);
        const int row = kGroups[group - 1].row;
        set_word(row, word);
        open();
        QStringList others;
        // The other two groups' rows are recorded before the click so the test can prove that one
        // click writes only its own group's row.
        for (int r = 301; r <= 303; ++r)
            if (r != row) others << cell(r);
        click(page->bit(kGroups[group - 1].labels[bit]));
        QCOMPARE(cell(row), stored);
        QStringList after;
        for (int r = 301; r <= 303; ++r)
            if (r != row) after << cell(r);
        QCOMPARE(after, others);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Each group's cover follows its "Operating": under it the group's reactions take no
    // click, and the shadows carry none.
    void each_cover_follows_its_operating_data() {
        QTest::addColumn<int>("group");
        for (int g = 1; g <= 3; ++g) QTest::addRow("group %d", g) << g;
    }
    void each_cover_follows_its_operating() {
        QFETCH(int, group);
        const Group& g = kGroups[group - 1];
        // The word $1200 leaves 0x01 clear, so this group starts covered; the other rows hold
        // $0001 so that any write to the wrong row would show.
        for (int r = 301; r <= 303; ++r) set_word(r, r == g.row ? "$1200" : "$0001");
        open();
        QVERIFY(shown(group).endsWith('c'));
        // The click goes through the window to whatever is on top at that point, so under the
        // cover Trip (0x02) is not reached and $1200 stays.
        click_through_window(page->bit(g.labels[1]));
        QCOMPARE(cell(g.row), QString("$1200"));
        // Operating can still be reached under the cover; setting 0x01 gives $1201 and lifts the
        // cover.
        click_through_window(page->bit(g.labels[0]));
        QCOMPARE(cell(g.row), QString("$1201"));
        QVERIFY(!shown(group).endsWith('c'));
        click_through_window(page->bit(g.labels[1]));
        QCOMPARE(cell(g.row), QString("$1203"));
        // Clicking a label's shadow never writes the word, even when the cover is gone.
        click(page->bit(g.labels[2])->shadow);
        QCOMPARE(cell(g.row), QString("$1203"));
        for (int r = 301; r <= 303; ++r)
            if (r != g.row) QCOMPARE(cell(r), QString("$0001"));
    }

    // A word that cannot be read: the click gives the message once and stores nothing.
    void a_word_that_cannot_be_read_changes_nothing_data() {
        QTest::addColumn<QString>("word");
        QTest::newRow("empty") << "";
        QTest::newRow("not a number") << "$00X1";
    }
    void a_word_that_cannot_be_read_changes_nothing() {
        QFETCH(QString, word);
        open();
        // The word is replaced after the page has opened, so the colours still show the opening
        // $0000 while the click reads the unreadable text.
        set_word(302, word);
        click(page->bit("Label15"));
        QCOMPARE(cell(302), word);
        // The message comes from the same helper the page uses, so the row and the raw text must
        // match exactly and appear once.
        QCOMPARE(t->dialogs.texts(), QStringList{integer_text::conversion_error(302, word)});
        QCOMPARE(shown(2), QString("00000000c"));
    }

    // The device chooser shows the new device's reactions, so no click decides by the
    // colours of the device shown before.
    void a_device_switch_shows_the_new_device() {
        auto* diary = t->make<TDiaryform>();
        const QString folder = t->start.path() + "/plant";
        const QStringList words = {"$0003", "$0001"};
        for (int d = 1; d <= 2; ++d) {
            QStringList lines = fixtures::parameter_lines(320);
            for (int r = 301; r <= 303; ++r)
                lines[r] = QString("%1,%2,$FFFF,$0000; Arc group %3").arg(r).arg(words[d - 1]).arg(r - 300);
            fixtures::write_file(folder, QString("D%1.kdx").arg(d), lines);
        }
        // The chosen folder is given as the dialog's answer, so loading the project reads both D1
        // and D2 files from it.
        t->dialogs.files = {folder};
        main->load_project_click();
        t->dialogs.clear();
        open();
        QCOMPARE(shown(2), QString("11000000"));
        diary->actual_device->setCurrentIndex(1);
        QCOMPARE(t->state.current_device, 2);
        QCOMPARE(shown(2), QString("10000000"));
        // On device 2 ($0001) this click sets 0x02 to give $0003; if the page had kept device 1's
        // colours, it would clear the bit instead.
        click(page->bit("Label15"));
        QCOMPARE(cell(302), QString("$0003"));
        click(page->bit("Label15"));
        QCOMPARE(cell(302), QString("$0001"));
        diary->actual_device->setCurrentIndex(0);
        // Switching back shows device 1's stored $0003 in cell 302, so the two clicks changed only
        // device 2's word.
        QCOMPARE(cell(302), QString("$0003"));
        QCOMPARE(shown(2), QString("11000000"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // The page keeps the wheel to itself: the navigation menu does not move.
    void the_wheel_leaves_the_menu_alone() {
        open();
        // One notch downward, with a delta of -120, aimed at the middle of the page.
        QWheelEvent wheel(QPointF(600, 400), QPointF(600, 400), {}, QPoint(0, -120), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(page->canvas(), &wheel);
        // The menu position starts at zero and must stay there, so the wheel event must not reach
        // the menu.
        QCOMPARE(t->state.menu_scroll_position, 0);
    }

    void captions() {
        open();
        for (const Group& g : kGroups) {
            QStringList captions;
            for (const QString& l : g.labels) captions << page->bit(l)->text();
            QCOMPARE(captions, (QStringList{"               Operating", "   Trip", " Deexcitation", "  Engine Stop",
                                            " Local Quit", "Start Passing", "    Block", "   BusBarBlock"}));
            // The Operating box in its own grey.
            QCOMPARE(page->block(g.cover)->grab().toImage().pixelColor(14, 24), QColor(105, 105, 105));
        }
        QStringList texts;
        // The headings and the start of the explanation are searched for among all QLabel
        // children, since they are not tied to any one group.
        for (QLabel* l : page->findChildren<QLabel*>()) texts << l->text();
        for (const QString& s : {"Arc-Monitoring", "Group 1:", "Group 2:", "Group 3:",
                                 "Normally these devices trip directly the breaker. But to detect these \"Arc\"-trips, "
                                 "a Arc-monitoring"})
            QVERIFY2(texts.contains(s), qPrintable(s));
    }
};

QTEST_MAIN(ArcPageTest)
#include "tst_arc_page.moc"
