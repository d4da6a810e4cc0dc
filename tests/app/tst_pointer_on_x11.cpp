// A click that ends the entry being typed, on the X11 platform of a server of the test's
// own, with the pointer and the keys moved through the server as a person moves them and
// the program's real modal boxes: the press takes the focus from the field, the end of the
// entry shows its box while the press is being handled, and the command clicked still runs
// once, after the box has closed, however the box is closed and whenever the button comes
// up. The list of the plant's DG1; its Par. 1 holds 300, limits 100 to 800.
#include "app/create_windows.h"
#include "core/form.h"
#include "core/main_form.h"
#include "core/model/app_state.h"
#include "core/qt_dialogs.h"
#include "core/windows.h"
#include "tests/support/fixtures.h"
#include "tests/support/x_display.h"
#include "tools/paralist.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>
#include <deque>

namespace {
// The box text expected when the entry "9x" is refused; the table then keeps 300.
const QString kInvalid =
    "This value is invalid and will not be accepted!\nFor the last correct value you have to refresh the page \n"
    "or look in the memo!";
// The box text expected for 900, which lies beyond Par. 1's limits of 100 to 800 but is still
// stored.
const QString kOutside =
    "Parameter 1  ANSI 50: Instantaneous Overcurrent (Step 1)[%] outside from the limits (100...800).";

// The boxes the person sees; only the file chosen comes from the test.
class Boxes : public QtDialogs {
public:
    // The queued files, taken front first, one per open_file call.
    std::deque<QString> files;
    // Returns an empty string once the queue is used up.
    QString open_file(const FileRequest&) override {
        if (files.empty()) return {};
        const QString f = files.front();
        files.pop_front();
        return f;
    }
};

// Set by main before the tests run; initTestCase reads it to decide whether to skip.
XDisplay* x_display = nullptr;

enum class Up { AtOnce, OnceTheBoxIsUp, OnceTheBoxHasClosed };

// Gives the active modal box only once it is visible and its window is exposed, so that X input
// sent to it can land; otherwise null.
QMessageBox* box_up() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed()) return nullptr;
    return box;
}
// Global coordinates, because XInput moves the server's pointer across the screen, not within a
// widget.
QPoint centre(const QWidget* w) { return w->mapToGlobal(w->rect().center()); }
}  // namespace
Q_DECLARE_METATYPE(Up)

class PointerOnX11Test : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> start;
    std::unique_ptr<Boxes> boxes;
    std::unique_ptr<AppState> state;
    std::unique_ptr<Windows> windows;
    std::unique_ptr<App> app;
    std::unique_ptr<XInput> x;

    Tparalist* list() const { return windows->get<Tparalist>("paralist"); }

private slots:
    // Skips all tests when there is no X server or XInput cannot start, and fails if Qt did not
    // come up on xcb.
    void initTestCase() {
        if (!x_display->ok()) QSKIP(qPrintable("No X server: " + x_display->why()));
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        x = std::make_unique<XInput>(x_display->name());
        if (!x->ok()) QSKIP(qPrintable(x->why()));
    }
    // Each test runs in a new temporary current directory, loads DG1 through the queued file,
    // checks that Par. 1 holds 300, and waits until the list is exposed and active so that real
    // key and pointer events reach it.
    void init() {
        start = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(start->path());
        boxes = std::make_unique<Boxes>();
        state = std::make_unique<AppState>(*boxes);
        windows = std::make_unique<Windows>();
        app = std::make_unique<App>(App{*state, *windows});
        create_windows(*app);
        show_start_windows(*app);
        boxes->files = {fixtures::sample_dir() + "/plant/DG1.kdx"};
        windows->get<TMainForm>(WindowRole::Home)->load_file();
        QCOMPARE(state->grid1.cell(kValue, 1), QString("300"));
        windows->get<TMainForm>(WindowRole::Home)->list_click();
        QVERIFY(QTest::qWaitForWindowExposed(list(), 20000));
        QVERIFY(QTest::qWaitForWindowActive(list(), 20000));
    }
    // Deletes the windows before the state, windows, boxes and directory they were built over,
    // which are reset in the reverse order of init.
    void cleanup() {
        for (Form* w : windows->all()) delete w;
        app.reset();
        windows.reset();
        state.reset();
        boxes.reset();
        start.reset();
    }

    // Five ways for each of the two boxed entries give ten rows; with the entry taken without a
    // box, there are eleven.
    void a_click_that_ends_an_entry_runs_its_command_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Up>("up");        // when the button comes up
        QTest::addColumn<bool>("by_key");  // the box closed with Return, else by a click on OK
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("stored");
        const struct {
            Up up;
            bool by_key;
            const char* how;
        } ways[] = {
            {Up::AtOnce, true, "clicked, the box closed with Return"},
            {Up::AtOnce, false, "clicked, the box closed on OK"},
            {Up::OnceTheBoxIsUp, true, "held until the box is up, the box closed with Return"},
            {Up::OnceTheBoxIsUp, false, "held until the box is up, the box closed on OK"},
            {Up::OnceTheBoxHasClosed, true, "held until the box has closed with Return"},
        };
        for (const auto& w : ways) {
            // 900 is outside 100 to 800: the box is shown, yet the table holds 900.
            QTest::addRow("outside its limits, %s", w.how) << "900" << w.up << w.by_key << kOutside << "900";
            QTest::addRow("refused, %s", w.how) << "9x" << w.up << w.by_key << kInvalid << "300";
        }
        QTest::newRow("taken without a box") << "450" << Up::AtOnce << false << QString() << "450";
    }
    void a_click_that_ends_an_entry_runs_its_command() {
        QFETCH(QString, typed);
        QFETCH(Up, up);
        QFETCH(bool, by_key);
        QFETCH(QString, box);
        QFETCH(QString, stored);
        // Row 1 of the list is Par. 1, whose value field holds 300 when the test starts.
        FieldEdit* f = list()->field(1, kValue);
        x->click(centre(f));
        QTRY_VERIFY_WITH_TIMEOUT(f->hasFocus(), 10000);
        // Selects the whole 300 so that the typed text replaces it rather than adding to it.
        f->selectAll();
        x->type(typed);
        QTRY_COMPARE_WITH_TIMEOUT(f->text(), typed, 10000);
        // Down has not run yet; its one run moves the first row from 1 to 2.
        QCOMPARE(list()->first_row(), 1);

        QWidget* down = list()->BT_Down;
        QStringList said;
        std::vector<Steps::Step> steps;
        // Pressing Down ends the field's entry; the button is released here only for AtOnce.
        steps.push_back({"the press on Down", {}, [&] {
                             x->move_to(centre(down));
                             x->press();
                             if (up == Up::AtOnce) x->release();
                         }});
        if (!box.isEmpty()) {
            // Waits until the box is active, so that Return or the click reaches the box and not
            // the list.
            steps.push_back({"the box", [] { return box_up() && box_up()->isActiveWindow(); },
                             [&] {
                                 said << box_up()->text();
                                 if (up == Up::OnceTheBoxIsUp) x->release();
                             }});
            // Only waits for the box to be up; the Return or the click on OK then closes it.
            steps.push_back({"the box to close", [] { return box_up() != nullptr; },
                             [&] {
                                 if (by_key)
                                     x->type("\r");
                                 else
                                     x->click(centre(box_up()->button(QMessageBox::Ok)));
                             }});
        }
        // The release comes only after no modal widget remains.
        if (up == Up::OnceTheBoxHasClosed)
            steps.push_back(
                {"the box closed", [] { return !QApplication::activeModalWidget(); }, [&] { x->release(); }});
        // Steps holds the actions; the wait below fails with the name of the step still pending.
        const Steps run(std::move(steps));
        QVERIFY2(QTest::qWaitFor([&] { return run.done() && !QApplication::activeModalWidget(); }, 20000),
                 qPrintable("waiting for " + run.waiting_for()));
        // Down ran after the box closed: the first row is now 2.
        QTRY_COMPARE_WITH_TIMEOUT(list()->first_row(), 2, 10000);
        // The box appeared once with the expected text, or did not appear at all for 450.
        QCOMPARE(said, box.isEmpty() ? QStringList{} : QStringList{box});
        QCOMPARE(state->grid1.cell(kValue, 1), stored);
        // Once: nothing runs it again a moment later.
        QTest::qWait(200);
        // 200 ms later the first row is still 2, so Down ran only once.
        QCOMPARE(list()->first_row(), 2);
        QVERIFY(!QApplication::activeModalWidget());
    }
};

// The X server is started before QApplication, so DISPLAY and the platform are set before Qt
// chooses one.
int main(int argc, char* argv[]) {
    XDisplay display;
    x_display = &display;
    if (display.ok()) {
        qputenv("DISPLAY", display.name().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        // Without X, offscreen still lets the application start, so that initTestCase can skip the
        // tests.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Removing the platform theme keeps the desktop's theme from affecting the boxes.
    qunsetenv("QT_QPA_PLATFORMTHEME");
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tarvelo v1.0");
    PointerOnX11Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pointer_on_x11.moc"
