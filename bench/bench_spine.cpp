// Loading, validating and saving a full parameter file, and start-up.
#include "app/create_windows.h"
#include "core/form.h"
#include "core/main_form.h"
#include "core/model/app_state.h"
#include "core/model/parameter_file.h"
#include "core/model/project.h"
#include "core/windows.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kSample = QStringLiteral(TARVELO_SOURCE_DIR) + "/resources/sample/plant/DG1.kdx";

// Mean time of one call in microseconds: total nanoseconds / 1000 / runs, e.g. 90 000 000 ns over
// 300 runs gives 300 us.
template <class F>
double microseconds_per_run(int runs, F f) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < runs; ++i) f();
    return t.nsecsElapsed() / 1000.0 / runs;
}
}  // namespace

class SpineBench : public QObject {
    Q_OBJECT
    SilentDialogs dialogs{true};
    // Holds out.kdx written by save; QTemporaryDir removes it when the benchmark object is
    // destroyed.
    QTemporaryDir dir;

    // Baseline for load_against_reading_lines: counts the sample's non-empty lines, which must
    // come to 513.
    void read_lines() {
        QFile f(kSample);
        f.open(QIODevice::ReadOnly);
        int n = 0;
        while (!f.atEnd()) n += !f.readLine().isEmpty();
        QVERIFY(n == 513);
    }

private slots:
    void load_against_reading_lines() {
        AppState s(dialogs);
        const int runs = 300;
        const double plain = microseconds_per_run(runs, [&] { read_lines(); });
        // One AppState serves all 300 runs of the load.
        const double load = microseconds_per_run(runs, [&] { QVERIFY(!load_single_file(s, kSample).refused()); });
        qInfo("read 513 lines: %.1f us; load and validate: %.1f us; ratio %.2f", plain, load, load / plain);
    }

    void load_and_validate() {
        AppState s(dialogs);
        QBENCHMARK { load_single_file(s, kSample); }
    }

    void save() {
        AppState s(dialogs);
        // Loaded once outside the timed loop, so only the write of out.kdx, overwritten on each
        // iteration, is measured.
        QVERIFY(!load_single_file(s, kSample).refused());
        const QString out = dir.filePath("out.kdx");
        QBENCHMARK { save_parameter_file(s, out); }
    }

    void start_up() {
        QElapsedTimer t;
        t.start();
        AppState s(dialogs);
        Windows windows;
        App app{s, windows};
        create_windows(app);
        show_start_windows(app);
        // Lets queued events, such as those of the newly shown main window, run before the clock
        // is read.
        QCoreApplication::processEvents();
        qInfo("start-up, every window created and the main window shown: %.1f ms (%d windows)", t.nsecsElapsed() / 1e6,
              int(windows.all().size()));
        qDeleteAll(windows.all());
    }
};

QTEST_MAIN(SpineBench)
#include "bench_spine.moc"
