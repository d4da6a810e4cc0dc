// Windows opened from a page: the page disabled and the diary hidden while one is open, and
// every way of closing it giving both back.
#include "core/child_window.h"
#include "core/diary_form.h"
#include "tests/support/page_test.h"

#include <QWindow>
#include <QtTest>

namespace {
// A dialog as the release dialogs are: OK writes and refreshes the opener, Cancel does not.
class TestDialog : public ChildWindow {
    Q_OBJECT
public:
    explicit TestDialog(App& app) : ChildWindow(app, "PT_Release_Form") {
        resize(400, 300);
        ok = new ClickLabel("OK", canvas());
        ok->setObjectName("Label67");
        ok->setGeometry(20, 200, 80, 30);
        cancel = new ClickLabel("Cancel", canvas());
        cancel->setObjectName("Label1");
        cancel->setGeometry(200, 200, 80, 30);
        connect(ok, &ClickLabel::clicked, this, [this] { close_to_opener(true); });
        connect(cancel, &ClickLabel::clicked, this, [this] { close_to_opener(); });
    }
    ClickLabel* ok;
    ClickLabel* cancel;
};

enum class Close { Ok, Cancel, WindowSystem, CloseCall, HideCall };
}  // namespace
Q_DECLARE_METATYPE(Close)

class ChildWindowTest : public WindowTest {
    Q_OBJECT
    TestDialog* dialog = nullptr;
    TDiaryform* diary = nullptr;
    StandInPage* opener = nullptr;

    Form* make_window() override {
        diary = t->make<TDiaryform>();
        opener = static_cast<StandInPage*>(stand_in("Shore_connection_Form"));
        return dialog = t->make<TestDialog>();
    }

    // The opener shown and active, as the user sees it before its "Select".
    void show_opener(QPoint at = {100, 60}) {
        t->state.Paleft = at.x();
        t->state.Patop = at.y();
        diary->show();
        opener->open();
        QVERIFY(QTest::qWaitForWindowActive(opener));
    }
    void open_dialog(QPoint offset = {320, 170}) {
        dialog->open_from(*opener, offset);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
    }
    void close_by(Close how) {
        switch (how) {
        case Close::Ok:
            click(dialog->ok);
            break;
        case Close::Cancel:
            click(dialog->cancel);
            break;
        // The close box and Alt+F4 reach the program as the window system's close.
        case Close::WindowSystem:
            QVERIFY(dialog->windowHandle()->close());
            break;
        case Close::CloseCall:
            dialog->close();
            break;
        case Close::HideCall:
            dialog->hide();
            break;
        }
        QCoreApplication::processEvents();
    }

private slots:
    void opens_beside_its_opener_data() {
        QTest::addColumn<QPoint>("opener_at");
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("release dialog") << QPoint(100, 60) << QPoint(320, 170);
        QTest::newRow("pre-magnetisation dialog") << QPoint(0, 0) << QPoint(320, 370);
        QTest::newRow("wiring picture, page moved") << QPoint(230, 140) << QPoint(500, 300);
    }
    void opens_beside_its_opener() {
        QFETCH(QPoint, opener_at);
        QFETCH(QPoint, offset);
        show_opener(opener_at);
        open_dialog(offset);
        QCOMPARE(dialog->pos(), opener_at + offset);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->opener(), opener);
        QVERIFY(!opener->isEnabled());
        QVERIFY(opener->isVisible());
        QVERIFY(!diary->isVisible());
        QCOMPARE(t->windows.active(), dialog);
        QCOMPARE(opener->activations, 1);
    }

    // A click on the opener while the window is open is lost, wherever it lands.
    void the_opener_takes_no_click_while_open() {
        show_opener();
        open_dialog();
        QSignalSpy home(opener->home, &ClickLabel::clicked);
        click_through_window(opener->home);
        QCOMPARE(home.count(), 0);
        QVERIFY(opener->isVisible());
        QVERIFY(dialog->isVisible());
        close_by(Close::Cancel);
        click_through_window(opener->home);
        QCOMPARE(home.count(), 1);
    }

    void every_close_gives_the_opener_and_the_diary_back_data() {
        QTest::addColumn<Close>("how");
        QTest::addColumn<int>("fills");
        QTest::newRow("OK") << Close::Ok << 2;
        QTest::newRow("Cancel") << Close::Cancel << 1;
        QTest::newRow("close box or Alt+F4") << Close::WindowSystem << 1;
        QTest::newRow("close()") << Close::CloseCall << 1;
        QTest::newRow("hide()") << Close::HideCall << 1;
    }
    void every_close_gives_the_opener_and_the_diary_back() {
        QFETCH(Close, how);
        QFETCH(int, fills);
        show_opener();
        open_dialog();
        close_by(how);
        QVERIFY(!dialog->isVisible());
        QVERIFY(opener->isEnabled());
        QVERIFY(diary->isVisible());
        QCOMPARE(dialog->opener(), nullptr);
        // The window system hands the focus back to the opener; that alone refills nothing.
        QVERIFY(QTest::qWaitForWindowActive(opener));
        QCoreApplication::processEvents();
        QCOMPARE(opener->activations, fills);
        QCOMPARE(t->windows.active(), opener);
        // The opener was left where it stood; the next page opens there.
        opener->move(40, 50);
        stand_in("VoltageForm")->open();
        QCOMPARE(QPoint(t->state.Paleft, t->state.Patop), QPoint(40, 50));
        QCOMPARE(stand_in("VoltageForm")->pos(), QPoint(40, 50));
    }

    // Opened again after a close, it disables the opener again, and a second close gives it
    // back again.
    void opens_again_after_a_close() {
        show_opener();
        open_dialog();
        close_by(Close::WindowSystem);
        open_dialog();
        QVERIFY(!opener->isEnabled());
        QVERIFY(!diary->isVisible());
        close_by(Close::Ok);
        QVERIFY(opener->isEnabled());
        QVERIFY(diary->isVisible());
        QCOMPARE(opener->activations, 2);
    }
};

QTEST_MAIN(ChildWindowTest)
#include "tst_child_window.moc"
