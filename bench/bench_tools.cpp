// The comparison and the search: a refill of the comparison over four devices of 600 rows
// (the differences of every row and device, then the twenty rows) and one search.
#include "core/main_form.h"
#include "core/model/app_state.h"
#include "core/model/codec.h"
#include "core/model/project.h"
#include "core/screen.h"
#include "core/widgets.h"
#include "core/windows.h"
#include "tools/compare_page.h"
#include "tools/search_page.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Parameters 1..599, so the table has 600 rows; each device differs in every seventh value.
void write_device(const QString& path, int device) {
    QString text = "; bench\r\n";
    for (int n = 1; n < kLastRow; ++n) {
        const int v = n % 7 == 0 ? n + device : n;
        text += QString("%1,%2,30000,0; Parameter %1 [s]\r\n").arg(n).arg(v);
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    f.write(codec::to_1252(text));
}
}  // namespace

class ToolsBench : public QObject {
    Q_OBJECT
    SilentDialogs dialogs;
    AppState state{dialogs};
    Windows windows;
    App app{state, windows};
    QTemporaryDir dir;
    Tcompareform* compare = nullptr;
    TSearchADV* search = nullptr;

private slots:
    void initTestCase() {
        set_screen_override(1200);
        windows.add(new TMainForm(app));
        compare = new Tcompareform(app);
        windows.add(compare);
        search = new TSearchADV(app);
        windows.add(search);
        for (int d = 1; d <= 4; ++d) write_device(dir.filePath(QString("G%1.kdx").arg(d)), d);
        QVERIFY(load_project(state, dir.path()));
        QCOMPARE(state.row_count, 600);
        compare->open();
        search->open();
    }

    void comparison_refill_4_devices_600_rows() {
        QBENCHMARK { compare->refresh_rows(); }
    }

    void one_search() {
        // Two codes in turn, so that every search changes the rows it shows.
        const char* codes[] = {"51", "87"};
        int i = 0;
        QBENCHMARK {
            search->Edit67->setText(codes[i++ % 2]);
            search->search();
        }
    }

    void cleanupTestCase() { qDeleteAll(windows.all()); }
};

QTEST_MAIN(ToolsBench)
#include "bench_tools.moc"
