// The project overview at the largest project, 23 devices: the build of every frame, and
// one drag step (the frame moved by the pointer and the page painted again with its lines).
// A drag step has to stay within a frame of the screen, 16 ms.
#include "core/diary_form.h"
#include "core/main_form.h"
#include "core/model/app_state.h"
#include "core/model/project.h"
#include "core/screen.h"
#include "core/windows.h"
#include "devices/overview_page.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Counts the page's paints, so that the figure is known to include them.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};
const QString kPlant = QStringLiteral(TARVELO_SOURCE_DIR) + "/resources/sample/plant";
constexpr int kDevices = 23;
}  // namespace

class OverviewBench : public QObject {
    Q_OBJECT
    SilentDialogs dialogs;
    AppState state{dialogs};
    Windows windows;
    App app{state, windows};
    QTemporaryDir folder;
    TOverviewform* page = nullptr;

private slots:
    void initTestCase() {
        set_screen_override(1200);
        auto* main = new TMainForm(app);
        windows.add(main);
        windows.add(new TDiaryform(app));
        page = new TOverviewform(app);
        windows.add(page);
        // 23 devices: the sample plant's files over and over.
        const QStringList files = QDir(kPlant).entryList({"*.kdx"}, QDir::Files, QDir::Name);
        QVERIFY(!files.isEmpty());
        for (int i = 0; i < kDevices; ++i)
            QVERIFY(QFile::copy(kPlant + "/" + files[i % files.size()],
                                folder.filePath(QString("DEV%1.kdx").arg(i + 1, 2, 10, QChar('0')))));
        QVERIFY(load_project(state, folder.path()));
        QCOMPARE(project_device_count(state), kDevices);
        page->show();
    }

    void build_of_23_frames() {
        QBENCHMARK {
            page->build_page();
            // The frames of the build before go now, as they would in the event loop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QCOMPARE(page->frames().size(), kDevices);
    }

    void drag_step_with_lines() {
        page->build_page();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Every frame joined to the next one, so that each paint draws a line from every frame.
        for (int d = 1; d < kDevices; ++d) {
            QTest::mousePress(page->frame(d)->shape_up, Qt::LeftButton, {}, {8, 5});
            QTest::mousePress(page->frame(d + 1)->shape_up, Qt::LeftButton, {}, {8, 5});
        }
        page->hide();
        page->show();
        Tbb_frame* f = page->frame(12);
        QWidget* grip = f->device_name;
        QTest::mousePress(grip, Qt::LeftButton, {}, {10, 10});
        QVERIFY(f->dragging());
        QSignalSpy moved(f, &Tbb_frame::moved);
        QCOMPARE(page->drawn_lines().size(), kDevices);
        QImage screen(page->canvas()->size(), QImage::Format_ARGB32_Premultiplied);
        page->canvas()->render(&screen);  // the first paint loads fonts and pictures
        PaintCounter counter;
        page->canvas()->installEventFilter(&counter);
        int step = 0;
        QBENCHMARK {
            // Back and forth by 25 pixels: each move is one step of the frame.
            const QPoint target = f->pos() + QPoint(step++ % 2 ? -25 : 25, 0);
            QTest::mouseMove(grip, grip->mapFrom(page->canvas(), target + QPoint(10 + 8, 10 + 48)));
            // What the moved signal's update asks for: the whole page with its frames and lines.
            page->canvas()->render(&screen);
        }
        QCOMPARE(moved.count(), step);   // every move was a step
        QCOMPARE(counter.paints, step);  // and painted the page
        QTest::mouseRelease(grip, Qt::LeftButton);
        QVERIFY(!f->dragging());
    }

    void cleanupTestCase() { qDeleteAll(windows.all()); }
};

QTEST_MAIN(OverviewBench)
#include "bench_overview.moc"
