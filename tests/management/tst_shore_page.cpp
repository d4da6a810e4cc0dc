// The shore connection page: eight options of parameter 211 over two parts, and "Select",
// which in a project opens the reception release for every device.
#include "management/release_dialogs.h"
#include "management/shore_page.h"
#include "tests/support/page_test.h"

#include <QtTest>

namespace {
// A label whose bit is clear shows this grey, and one whose bit is set shows page_colour::lime.
// Each colour check compares against one of the two.
const QColor kGrey(178, 178, 178);
}

// Each clickable label of the page shows one bit of parameter 211, in part 1 or in part 2.
// fill_table puts "$2011" there unless a slot sets another word first.
class ShorePageTest : public PageTest<TShore_connection_Form> {
    Q_OBJECT
    void fill_table() override { set_word(211, "$2011"); }
    // isVisibleTo(page) tells whether Label44 would show together with the page, so the answer
    // does not depend on the page itself being on screen.
    bool select_shown() const { return page->widget("Label44")->isVisibleTo(page); }
    // part chooses which of the page's two parts the label is looked up in. Part 2 labels such as
    // Label10 and Label12 need 2.
    QColor colour(const QString& label, int part = 1) const { return page->bit(label, part)->colour(); }

private slots:
    // "$2011" is 0x2000 | 0x0010 | 0x0001. Label26 (0x0001) and Label32 (0x0010) are therefore
    // lime in part 1, Label10 (0x2000) is lime in part 2, and every other label checked is grey.
    void paints_the_word() {
        open();
        const QStringList lime = {"Label26", "Label32"};
        for (const char* l : {"Label26", "Label28", "Label30", "Label33", "Label32", "Label35"})
            QCOMPARE(colour(l), lime.contains(l) ? page_colour::lime : kGrey);
        QCOMPARE(colour("Label10", 2), page_colour::lime);
        QCOMPARE(colour("Label12", 2), kGrey);
        QCOMPARE(page->bit("Label26")->text(), QString("Active"));
        QVERIFY(!select_shown());  // a single file
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Each label switches its own bit and keeps every other, the bits no label shows too.
    void each_label_switches_its_bit_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // Each row names a label's bit, with before and after differing only in that bit. For
        // example, Label28 takes "$2011" to "$2013". Bits no label shows, such as 0x0100 and
        // 0x8000, must survive.
        QTest::newRow("0x0001 set") << "Label26" << 1 << "$8100"
                                    << "$8101";
        QTest::newRow("0x0002 set") << "Label28" << 1 << "$2011"
                                    << "$2013";
        QTest::newRow("0x0004 set") << "Label30" << 1 << "$1040"
                                    << "$1044";
        // A word with every bit set checks a clear: only 0x0008 goes, giving "$FFF7".
        QTest::newRow("0x0008 cleared") << "Label33" << 1 << "$FFFF"
                                        << "$FFF7";
        QTest::newRow("0x0010 cleared") << "Label32" << 1 << "$2011"
                                        << "$2001";
        QTest::newRow("0x0020 set") << "Label35" << 1 << "$0100"
                                    << "$0120";
        QTest::newRow("0x2000 cleared") << "Label10" << 2 << "$2011"
                                        << "$0011";
        QTest::newRow("0x4000 set") << "Label12" << 2 << "$8000"
                                    << "$C000";
    }
    // The second click has to bring back the original word, so each click toggles its bit. The
    // colour must also swap between grey and lime.
    void each_label_switches_its_bit() {
        QFETCH(QString, label);
        QFETCH(int, part);
        QFETCH(QString, before);
        QFETCH(QString, after);
        set_word(211, before);
        open();
        // Part 2 is shown before one of its labels is looked at or clicked.
        if (part == 2) page->show_part(2);
        const QColor was = colour(label, part);
        click(label, part);
        QCOMPARE(cell(211), after);
        QCOMPARE(colour(label, part), was == kGrey ? page_colour::lime : kGrey);
        click(label, part);
        QCOMPARE(cell(211), before);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // "Select" shows while 0x0010 is set, in a project only; the label's click shows and
    // hides it at once.
    void select_follows_the_bit_in_a_project_data() {
        // Each row holds the project mode, the word of 211, whether "Select" shows at opening and
        // whether it shows after Label32 is clicked.
        QTest::addColumn<bool>("project");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("shown_after_click");
        // Label32 owns 0x0010, so its click hides a shown group and shows a hidden one. Outside a
        // project the group stays hidden whatever the word.
        QTest::newRow("project, set") << true << "$2011" << true << false;
        QTest::newRow("project, clear") << true << "$2001" << false << true;
        QTest::newRow("single file, set") << false << "$2011" << false << false;
        QTest::newRow("single file, clear") << false << "$2001" << false << false;
    }
    void select_follows_the_bit_in_a_project() {
        QFETCH(bool, project);
        QFETCH(QString, word);
        QFETCH(bool, shown);
        QFETCH(bool, shown_after_click);
        t->state.project_mode = project;
        set_word(211, word);
        open();
        QCOMPARE(select_shown(), shown);
        // SelectLine1 and Label38 are checked at opening, and SelectLine2 and Shape7 after the
        // click. They must always show and hide together with Label44.
        QCOMPARE(page->widget("SelectLine1")->isVisibleTo(page), shown);
        QCOMPARE(page->widget("Label38")->isVisibleTo(page), shown);
        click("Label32");
        QCOMPARE(select_shown(), shown_after_click);
        QCOMPARE(page->widget("SelectLine2")->isVisibleTo(page), shown_after_click);
        QCOMPARE(page->widget("Shape7")->isVisibleTo(page), shown_after_click);
    }

    // The group follows the device shown: a refill after another word shows or hides it.
    void a_refill_follows_the_new_word() {
        // The word "$2011" from fill_table holds 0x0010, so "Select" shows in a project. refresh
        // then reads the new word "$2001" from the table, which hides it and greys Label32.
        t->state.project_mode = true;
        open();
        QVERIFY(select_shown());
        set_word(211, "$2001");
        page->refresh();
        QVERIFY(!select_shown());
        QCOMPARE(colour("Label32"), kGrey);
    }

    // An empty word leaves the labels and the group as they were; a click then changes
    // nothing and says why once.
    void an_empty_word_changes_nothing() {
        // The cell is emptied with limits $0000 to $FFFF after opening on "$2011". refresh keeps
        // the colours and the group from that word. A click on Label26 then writes nothing, and
        // its colour stays lime.
        t->state.project_mode = true;
        open();
        set(211, "", "$0000", "$FFFF");
        page->refresh();
        QCOMPARE(colour("Label32"), page_colour::lime);
        QVERIFY(select_shown());
        click("Label26");
        QCOMPARE(cell(211), QString(""));
        QCOMPARE(colour("Label26"), page_colour::lime);
        // Exactly one dialog is expected across both the refresh and the click.
        QCOMPARE(t->dialogs.texts().size(), 1);
    }

    // Paleft and Patop are set before opening. The release dialog must appear at the page's
    // position plus 320, 170, and the page stays disabled until Cancel closes the dialog.
    void select_opens_the_release_beside_the_page() {
        auto* release = t->make<TPT_Release_Form>();
        t->state.project_mode = true;
        t->state.Paleft = 60;
        t->state.Patop = 40;
        open();
        click("Label44");
        QVERIFY(release->isVisible());
        QCOMPARE(release->pos(), page->pos() + QPoint(320, 170));
        QVERIFY(!page->isEnabled());
        click(release->cancel);
        QVERIFY(page->isEnabled());
        QVERIFY(!release->isVisible());
    }
};

// QTEST_MAIN builds the application and runs every private slot, and runs a slot that has a _data
// twin once per data row.
QTEST_MAIN(ShorePageTest)
#include "tst_shore_page.moc"
