// The whole program: start-up with every window and its resident memory, the first showing
// of the dearest page, and a device switch through the diary's chooser with the page of
// most controls shown and refilled.
#include "app/create_windows.h"
#include "core/diary_form.h"
#include "core/form.h"
#include "core/main_form.h"
#include "core/model/app_state.h"
#include "core/model/project.h"
#include "core/page_form.h"
#include "core/screen.h"
#include "core/windows.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

namespace {
const QString kPlant = QStringLiteral(TARVELO_SOURCE_DIR) + "/resources/sample/plant";

// Resident memory in MB, as the kernel counts it.
double resident_mb() {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

class PlantDialogs : public SilentDialogs {
public:
    PlantDialogs() : SilentDialogs(true) {}
    QString choose_folder(const QString&, const QString&) override { return kPlant; }
};
}  // namespace

class WholeBench : public QObject {
    Q_OBJECT
    PlantDialogs dialogs;

private slots:
    void start_up_and_device_switch() {
        set_screen_override(1200);
        const double before = resident_mb();
        QElapsedTimer t;
        t.start();
        AppState state(dialogs);
        Windows windows;
        App app{state, windows};
        create_windows(app);
        const double created_ms = t.nsecsElapsed() / 1e6;
        show_start_windows(app);
        QCoreApplication::processEvents();
        const double start_ms = t.nsecsElapsed() / 1e6;
        qInfo(
            "start-up, %d windows created and the main window shown: %.1f ms (%.1f ms of it creating); resident "
            "%.1f MB (%.1f MB before the windows)",
            int(windows.all().size()), start_ms, created_ms, resident_mb(), before);

        windows.get<TMainForm>(WindowRole::Home)->load_project_click();
        QVERIFY(state.project_mode);
        // A page builds its controls at its first showing: the dearest is a click's wait.
        double dearest_ms = 0;
        QString dearest;
        for (Form* w : windows.all()) {
            t.restart();
            w->build_now();
            if (const double ms = t.nsecsElapsed() / 1e6; ms > dearest_ms) dearest_ms = ms, dearest = w->form_name();
        }
        qInfo("first showing of a page: building its controls takes at most %.1f ms (%s)", dearest_ms,
              qPrintable(dearest));
        // The refreshed page with the most controls is the dearest refill.
        PageForm* largest = nullptr;
        int most = 0;
        for (Form* w : windows.all()) {
            auto* page = qobject_cast<PageForm*>(w);
            if (!page || !page->traits().refreshed_by_chooser) continue;
            const int n = int(page->findChildren<QWidget*>().size());
            if (n > most) most = n, largest = page;
        }
        QVERIFY(largest);
        largest->open();
        QCoreApplication::processEvents();
        auto* diary = windows.get<TDiaryform>(WindowRole::Diary);
        auto* chooser = diary->findChild<QComboBox*>("actual_device");
        QVERIFY(chooser && chooser->count() > 1);
        const int runs = 200;
        t.restart();
        for (int i = 0; i < runs; ++i) chooser->setCurrentIndex((chooser->currentIndex() + 1) % chooser->count());
        qInfo("device switch through the chooser, %s (%d widgets) shown and refilled: %.2f ms per switch",
              qPrintable(largest->form_name()), most, t.nsecsElapsed() / 1e6 / runs);
        // The same with the paint of the shown page, as a user sees it.
        t.restart();
        for (int i = 0; i < runs; ++i) {
            chooser->setCurrentIndex((chooser->currentIndex() + 1) % chooser->count());
            largest->repaint();
        }
        qInfo("the same with the page repainted: %.2f ms per switch", t.nsecsElapsed() / 1e6 / runs);
        qDeleteAll(windows.all());
        set_screen_override(0);
    }
};

QTEST_MAIN(WholeBench)
#include "bench_whole.moc"
