// The list and the shell: a refill, a page activation, a wheel notch; the sample plant
// project and a device switch followed by the list's activation.
#include "core/diary_form.h"
#include "core/main_form.h"
#include "core/model/app_state.h"
#include "core/model/project.h"
#include "core/page_form.h"
#include "core/screen.h"
#include "core/windows.h"
#include "tools/paralist.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {
// Folder of the sample project that initTestCase loads; switch_device_and_list_activation relies
// on it holding the seven devices the log line names.
const QString kPlant = QStringLiteral(TARVELO_SOURCE_DIR) + "/resources/sample/plant";

class Page : public PageForm {
public:
    Page(App& app) : PageForm(app, "VoltageForm") { add_sub_page("Frame81"); }
};
}  // namespace

// Members initialise in declaration order, so dialogs comes before the state that takes it, and
// state and windows come before app.
class PagesBench : public QObject {
    Q_OBJECT
    SilentDialogs dialogs;
    AppState state{dialogs};
    Windows windows;
    App app{state, windows};
    TMainForm* main = nullptr;
    Tparalist* list = nullptr;
    Page* page = nullptr;

private slots:
    // Every form goes into windows so that cleanupTestCase deletes it; only load_project sits
    // inside the timed span.
    void initTestCase() {
        set_screen_override(1200);
        main = new TMainForm(app);
        windows.add(main);
        list = new Tparalist(app);
        windows.add(list);
        windows.add(new TDiaryform(app));
        page = new Page(app);
        windows.add(page);
        QElapsedTimer t;
        t.start();
        QVERIFY(load_project(state, kPlant));
        qInfo("loading the sample plant project (7 devices): %.2f ms", t.nsecsElapsed() / 1e6);
        list->open();
    }

    void list_refill() {
        QBENCHMARK { list->refill_rows(); }
    }

    void wheel_notch() {
        // Down then up leaves the list where it started, so every iteration does the same work.
        QBENCHMARK {
            list->FormMouseWheelDown();
            list->FormMouseWheelUp();
        }
    }

    void page_activation_through_the_shell() {
        QBENCHMARK { page->form_activate(); }
    }

    void switch_device_and_list_activation() {
        // d % 7 + 1 walks 2, 3, ..., 7, then 7 % 7 + 1 = 1, so every iteration switches to a
        // different device.
        int d = 1;
        QBENCHMARK {
            d = d % 7 + 1;
            state.current_device = d;
            switch_device(state, d);
            list->form_activate();
        }
    }

    void cleanupTestCase() { qDeleteAll(windows.all()); }
};

QTEST_MAIN(PagesBench)
#include "bench_pages.moc"
