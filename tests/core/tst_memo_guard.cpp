// The memo guard: the wheel over a page's memo leaves the navigation menu alone, the focus
// goes to the sink once the pointer has left, and the timer runs only while the page is
// the active window.
#include "core/memo_guard.h"
#include "core/menu_left_form.h"
#include "tests/support/page_test.h"

#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {
// A page with a memo laid out as the emergency-generator page's, its focus sink and a
// field to type into; the pointer is wherever the test puts it.
class MemoPage : public PageForm {
    Q_OBJECT
public:
    MemoPage(App& app, const QString& form_name) : PageForm(app, form_name, device_page()) {
        Memo1 = new QPlainTextEdit(canvas());
        Memo1->setObjectName("Memo1");
        Memo1->setGeometry(312, 760, 529, 153);
        QStringList lines;
        for (int i = 0; i < 40; ++i) lines << QString("Line %1 of the memo").arg(i);
        Memo1->setPlainText(lines.join("\n"));
        Edit4 = new FieldEdit(canvas());
        Edit4->setObjectName("Edit4");
        Edit4->setGeometry(1208, 0, 2, 24);
        Edit1 = new FieldEdit(canvas());
        Edit1->setObjectName("Edit1");
        Edit1->setGeometry(608, 624, 40, 24);
        guard = new MemoGuard(*this, Memo1, Edit4, [this] { return memo_counts; });
        guard->pointer = [this] { return pointer_at; };
    }
    void fill() override { ++fills; }

    QPlainTextEdit* Memo1;
    FieldEdit* Edit4;
    FieldEdit* Edit1;
    MemoGuard* guard;
    QPoint pointer_at{0, 0};
    bool memo_counts = true;
    int fills = 0;
};

// The wheel as the window system delivers it to the widget under the pointer, which passes
// it on to its parents when it does not take it.
void wheel_down(QWidget* w) {
    QWheelEvent wheel(QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::sendEvent(w, &wheel);
}

// Where the pointer is given from: the page's inside (the memo at (312, 760) of it), the
// page's outer position with its frame (where the old rule measured from), or the page's
// inside before it was moved.
enum class From { Inside, Outer, InsideBeforeMove };
}  // namespace
Q_DECLARE_METATYPE(From)

class MemoGuardTest : public WindowTest {
    Q_OBJECT
    MemoPage* page = nullptr;
    Form* make_window() override { return page = t->make<MemoPage>("EMGeneratorForm"); }
    QStringList stand_ins() const override { return {"VoltageForm"}; }

    static constexpr QPoint kPageAt{150, 40};
    static constexpr QPoint kMemoInPage{312, 760};
    // The memo's top left corner on the screen while nothing scrolls: the window system
    // places the page's inside within its frame.
    QPoint memo_at() const { return page->geometry().topLeft() + kMemoInPage; }

    void open_page() {
        t->state.Paleft = kPageAt.x();
        t->state.Patop = kPageAt.y();
        open();
    }

private slots:
    void the_pointer_counts_strictly_inside_the_memo_data() {
        QTest::addColumn<From>("from");
        QTest::addColumn<QPoint>("offset");    // from the memo's top left corner
        QTest::addColumn<int>("scrolled");     // the page scrolled down by this much
        QTest::addColumn<QPoint>("moved_to");  // the page moved after its activation
        QTest::addColumn<bool>("over");
        const QPoint none(-1, -1);
        QTest::newRow("centre") << From::Inside << QPoint(264, 76) << 0 << none << true;
        QTest::newRow("just inside the top left") << From::Inside << QPoint(1, 1) << 0 << none << true;
        QTest::newRow("just inside the bottom right") << From::Inside << QPoint(528, 152) << 0 << none << true;
        QTest::newRow("left edge") << From::Inside << QPoint(0, 76) << 0 << none << false;
        QTest::newRow("top edge") << From::Inside << QPoint(264, 0) << 0 << none << false;
        QTest::newRow("right bound") << From::Inside << QPoint(529, 76) << 0 << none << false;
        QTest::newRow("bottom bound") << From::Inside << QPoint(264, 153) << 0 << none << false;
        QTest::newRow("beside it on the page") << From::Inside << QPoint(-100, 76) << 0 << none << false;
        // Measured from the window's outer position the zone sits off by the frame: just
        // inside that zone's corner lies outside the memo.
        QTest::newRow("inside the frame-shifted zone only") << From::Outer << QPoint(1, 1) << 0 << none << false;
        // The page scrolled: the memo stands higher on the screen.
        QTest::newRow("scrolled, the memo's new place") << From::Inside << QPoint(264, 76 - 300) << 300 << none << true;
        QTest::newRow("scrolled, the memo's old place") << From::Inside << QPoint(264, 140) << 300 << none << false;
        // The page moved by the user: the rectangle goes with it.
        QTest::newRow("moved, the memo's new place") << From::Inside << QPoint(5, 5) << 0 << QPoint(400, 10) << true;
        QTest::newRow("moved, the memo's old place")
            << From::InsideBeforeMove << QPoint(5, 5) << 0 << QPoint(400, 10) << false;
    }
    void the_pointer_counts_strictly_inside_the_memo() {
        QFETCH(From, from);
        QFETCH(QPoint, offset);
        QFETCH(int, scrolled);
        QFETCH(QPoint, moved_to);
        QFETCH(bool, over);
        if (scrolled) page->set_scroll_range(1500);
        open_page();
        const QPoint before_move = memo_at();
        if (scrolled) page->findChild<QScrollArea*>()->verticalScrollBar()->setValue(scrolled);
        if (moved_to.x() >= 0) page->move(moved_to);
        const QPoint base = from == From::Inside  ? memo_at()
                            : from == From::Outer ? page->pos() + kMemoInPage
                                                  : before_move;
        page->pointer_at = base + offset;
        page->guard->tick();
        QCOMPARE(page->guard->over_memo(), over);
        QCOMPARE(page->guard->memo_focus_pending, over);
    }

    void the_wheel_reaches_the_menu_only_off_the_memo_data() {
        QTest::addColumn<bool>("on_memo");
        QTest::addColumn<bool>("memo_counts");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<int>("menu_moves");
        QTest::newRow("pointer over the memo") << true << true << false << 0;
        QTest::newRow("pointer elsewhere") << false << true << false << 1;
        // The power-management page with its sub-page 2 over the memo.
        QTest::newRow("over the memo's place, memo covered") << true << false << false << 1;
        // Stopped by "Next" while the pointer was on its way out.
        QTest::newRow("over the memo, guard stopped") << true << true << true << 1;
    }
    void the_wheel_reaches_the_menu_only_off_the_memo() {
        QFETCH(bool, on_memo);
        QFETCH(bool, memo_counts);
        QFETCH(bool, stopped);
        QFETCH(int, menu_moves);
        open_page();
        page->memo_counts = memo_counts;
        page->pointer_at = on_memo ? memo_at() + QPoint(100, 50) : memo_at() + QPoint(100, -200);
        page->guard->tick();
        if (stopped) page->guard->stop();
        wheel_down(page->canvas());
        QCOMPARE(t->state.menu_scroll_position, menu_moves);
    }

    // The wheel over the memo itself scrolls the memo's text; the menu stays.
    void the_wheel_over_the_memo_scrolls_the_memo() {
        open_page();
        page->pointer_at = memo_at() + QPoint(100, 50);
        page->guard->tick();
        QScrollBar* bar = page->Memo1->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        wheel_down(page->Memo1->viewport());
        QVERIFY(bar->value() > 0);
        QCOMPARE(t->state.menu_scroll_position, 0);
    }

    // Into the memo, then out: the sink takes the focus once, at the first tick outside,
    // and changes nothing.
    void the_sink_takes_the_focus_once_after_the_pointer_left() {
        open_page();
        set(91, "$0A1E");
        int sink_changes = 0;
        connect(page->Edit4, &FieldEdit::changed, this, [&] { ++sink_changes; });
        page->Edit1->setFocus();
        page->pointer_at = memo_at() + QPoint(50, 50);
        page->guard->tick();
        click(page->Memo1->viewport());
        QCOMPARE(page->focusWidget(), page->Memo1);
        page->guard->tick();
        QCOMPARE(page->focusWidget(), page->Memo1);
        page->pointer_at = memo_at() + QPoint(50, -50);
        page->guard->tick();
        QCOMPARE(page->focusWidget(), page->Edit4);
        QVERIFY(!page->guard->memo_focus_pending);
        // The user goes on in another field: later ticks leave the focus there.
        page->Edit1->setFocus();
        page->guard->tick();
        page->guard->tick();
        QCOMPARE(page->focusWidget(), page->Edit1);
        QCOMPARE(sink_changes, 0);
        QCOMPARE(cell(91), QString("$0A1E"));
        QVERIFY(t->dialogs.shown.isEmpty());
    }

    void a_pointer_that_never_was_over_the_memo_takes_no_focus() {
        open_page();
        page->Edit1->setFocus();
        page->pointer_at = memo_at() + QPoint(-50, 50);
        for (int i = 0; i < 3; ++i) page->guard->tick();
        QCOMPARE(page->focusWidget(), page->Edit1);
    }

    // The real timer, 100 ms: over the memo within a few ticks, and the sink's focus after
    // the pointer has left.
    void the_timer_follows_the_pointer() {
        open_page();
        QVERIFY(page->guard->running());
        QCOMPARE(page->guard->Timer1.interval(), 100);
        page->pointer_at = memo_at() + QPoint(50, 50);
        QTRY_VERIFY_WITH_TIMEOUT(page->guard->over_memo(), 1000);
        page->pointer_at = memo_at() + QPoint(50, -50);
        QTRY_COMPARE_WITH_TIMEOUT(page->focusWidget(), page->Edit4, 1000);
        QVERIFY(!page->guard->over_memo());
    }

    void runs_while_the_page_is_active() {
        QVERIFY(!page->guard->running());
        open_page();
        QVERIFY(page->guard->running());
        main->open();
        QVERIFY(!page->guard->running());
        page->open();
        QVERIFY(page->guard->running());
        stand_in("VoltageForm")->open();
        QVERIFY(!page->guard->running());
        page->open();
        QVERIFY(page->guard->running());
        page->Home();
        QVERIFY(!page->guard->running());
    }

    // A box or the diary takes the focus and gives it back: the guard watches again,
    // although the page is not filled again.
    void runs_again_when_the_page_takes_the_focus_back() {
        open_page();
        QVERIFY(QTest::qWaitForWindowActive(page));
        const int fills = page->fills;
        QWidget other;
        other.setWindowTitle("a box");
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_VERIFY(!page->guard->running());
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page));
        QTRY_VERIFY(page->guard->running());
        QCOMPARE(page->fills, fills);
    }

    void the_main_window_stops_every_guard() {
        auto* second = t->make<MemoPage>("PMSForm");
        open_page();
        second->guard->start();
        QVERIFY(page->guard->running() && second->guard->running());
        main->open();
        QVERIFY(!page->guard->running());
        QVERIFY(!second->guard->running());
    }
};

QTEST_MAIN(MemoGuardTest)
#include "tst_memo_guard.moc"
