// Par. 161 holding a text that is no number: every entry of the program that reads it
// says so in one box that names the parameter, so that the user knows where to look, and
// no page opens on a type it could not read. A file that lacks Par. 161 gives no type
// either: the "0" a load puts in its place opens no device page (of code 0), the
// entries that would open one say why, and the pages that only read the type open
// without a word.
#include "app/create_windows.h"
#include "core/diary_form.h"
#include "core/main_form.h"
#include "core/menu_left_form.h"
#include "core/page_form.h"
#include "core/screen.h"
#include "core/widgets.h"
#include "tests/support/fixtures.h"
#include "tests/support/test_app.h"
#include "tools/paralist.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QtTest>

namespace {
const QString kUnreadable = "$05Z";
const QString kNotGiven = "Parameter 161 (device type) is not in the loaded file. No device page was opened.";
}  // namespace

class UnreadableIdentityTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> t;

    TMainForm* main() const { return t->windows.get<TMainForm>("MainForm"); }
    TDiaryform* diary() const { return t->windows.get<TDiaryform>("Diaryform"); }
    Tparalist* list() const { return t->windows.get<Tparalist>("paralist"); }
    PageForm* page(const QString& name) const { return t->windows.get<PageForm>(name); }
    QStringList shown_windows() const {
        QStringList shown;
        for (Form* w : t->windows.all())
            if (w->isVisible() && w->form_name() != "Diaryform") shown << w->form_name();
        return shown;
    }
    void hide_all() {
        for (Form* w : t->windows.all())
            if (w->form_name() != "Diaryform") w->hide();
    }
    // A click on the navigation frame of a page that reads no device type.
    void navigate(const QString& entry) {
        hide_all();
        PageForm* from = page("RatedForm");
        from->open();
        QTest::mouseClick(from->Menu_left_form1->entry(entry), Qt::LeftButton);
    }
    // The list paged down until parameter n shows; its row.
    int list_row(int n) {
        Tparalist* l = list();
        for (int i = 0; i < 600 && l->first_row() + Tparalist::kRows <= n; ++i)
            QTest::mouseClick(l->BT_Down, Qt::LeftButton);
        for (int k = 1; k <= Tparalist::kRows; ++k)
            if (l->field(k, kNumber)->text() == QString::number(n)) return k;
        return 0;
    }

private slots:
    // The sample plant, device 1 shown, with Par. 161 that cannot be read; the diary's
    // chooser entry meets the text in device 2 instead, after device 1's page was opened.
    void init() {
        set_screen_override(1200);
        t = std::make_unique<TestApp>();
        create_windows(t->app);
        t->dialogs.files = {fixtures::sample_dir() + "/plant"};
        main()->load_project_click();
        t->state.Timer3.stop();
        QVERIFY(t->state.project_mode);
    }
    void cleanup() {
        qDeleteAll(t->windows.all());
        t.reset();
        set_screen_override(0);
    }

    // The sample plant again, with the line of Par. 161 taken out of one device's file.
    void load_plant_without_161(const QString& device) {
        const QString folder = t->start.path() + "/plant";
        const QDir sample(fixtures::sample_dir() + "/plant");
        for (const QString& file : sample.entryList({"*.kdx"}, QDir::Files)) {
            QStringList lines = fixtures::read_lines(sample.filePath(file));
            if (file == device + ".kdx") lines.removeIf([](const QString& l) { return l.startsWith("161,"); });
            fixtures::write_file(folder, file, lines);
        }
        t->dialogs.files = {folder};
        main()->load_project_click();
        t->state.Timer3.stop();
        QCOMPARE(t->state.project_folder, folder);
    }

    void every_entry_names_the_parameter_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("missing");  // the file lacks Par. 161, rather than holding $05Z
        // The windows shown afterwards, the diary aside: no device page opens; a page the
        // navigation frame opens stands over the main window, which closing the page before
        // it showed, unless it hides it.
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("boxes");
        const QStringList unreadable{"Parameter 161: '$05Z' is not a valid integer value"};
        const QStringList not_given{kNotGiven};
        const struct {
            const char* row;
            const char* entry;
            QStringList shown;
            QStringList shown_when_missing;
            bool opens_a_device_page;
        } entries[] = {
            {"Groups", "Groups", {"MainForm"}, {"MainForm"}, true},
            {"Busbar number", "Busbar number", {"MainForm"}, {"MainForm"}, true},
            {"the diary's device-page icon", "icon", {}, {}, true},
            {"the diary's device chooser", "chooser", {"MainForm"}, {"MainForm"}, true},
            {"the link of 91", "91", {"paralist"}, {"paralist"}, true},
            {"the link of 161", "161", {"paralist"}, {"paralist"}, true},
            {"the link of 162", "162", {"paralist"}, {"paralist"}, true},
            {"the voltage page", "Voltage", {"MainForm", "VoltageForm"}, {"MainForm", "VoltageForm"}, false},
            // It says "n.a." for the type, and hides the main window as it does for any type.
            {"the device-type page", "Device Type", {"MainForm", "Devicetypeform"}, {"Devicetypeform"}, false},
            {"the transformer page",
             "Transformer",
             {"MainForm", "TrasformerForm"},
             {"MainForm", "TrasformerForm"},
             false},
            {"the synchronisation page", "Synchro", {"MainForm", "SyncroForm"}, {"MainForm", "SyncroForm"}, false},
        };
        for (const auto& e : entries) {
            QTest::newRow(e.row) << e.entry << false << e.shown << unreadable;
            QTest::newRow(qPrintable(QString(e.row) + ", the file lacking it"))
                << e.entry << true << e.shown_when_missing << (e.opens_a_device_page ? not_given : QStringList{});
        }
    }
    void every_entry_names_the_parameter() {
        QFETCH(QString, entry);
        QFETCH(bool, missing);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, boxes);
        const int link = entry.toInt();
        // The value the table holds for Par. 161 of the device the entry reads.
        const QString held = missing ? QString("0") : kUnreadable;
        if (missing) load_plant_without_161(entry == "chooser" ? "DG2" : "DG1");
        if (entry == "chooser") {
            QTest::mouseClick(main()->groups_area, Qt::LeftButton);
            QCOMPARE(shown_windows(), QStringList{"GraphicForm"});
            if (!missing) t->state.device_tables[2].set_slot(161, kValue, kUnreadable);
            QCOMPARE(t->state.device_tables[2].slot(161, kValue), held);
        } else if (link == 161 || link == 162) {
            // Shown in the list (an entry typed there that is no number is put back when it
            // ends, so the cell is set): its refill reports it once, before the link.
            if (!missing) t->state.grid1.set_cell(kValue, 161, kUnreadable);
            main()->list_click();
            const int k = list_row(162);
            QVERIFY(k > 1);
            QCOMPARE(list()->field(k - 1, kNumber)->text(), QString("161"));
            QCOMPARE(list()->field(k - 1, kValue)->text(), missing ? QString("n.a.") : kUnreadable);
        } else if (!missing) {
            t->state.grid1.set_cell(kValue, 161, kUnreadable);
        }
        QCOMPARE(t->state.grid1.cell(kValue, 161) == held, entry != "chooser");
        t->dialogs.clear();

        if (entry == "Groups") {
            main()->show();
            QTest::mouseClick(main()->groups_area, Qt::LeftButton);
        } else if (entry == "icon") {
            QTest::mouseClick(diary()->Image3, Qt::LeftButton);
        } else if (entry == "chooser") {
            diary()->actual_device->setCurrentIndex(1);
        } else if (link > 0) {
            main()->list_click();
            const int k = list_row(link);
            QVERIFY(k > 0);
            QTest::mouseClick(list()->field(k, kDescription), Qt::LeftButton);
        } else {
            navigate(entry);
        }

        QCOMPARE(t->dialogs.texts(), boxes);
        QCOMPARE(shown_windows(), shown);
        QCOMPARE(t->state.grid1.cell(kValue, 161), held);  // only read
        if (entry == "Device Type" && missing)
            QCOMPARE(t->windows.find("Devicetypeform")->findChild<QLabel*>("Label18")->text(), QString("n.a."));
    }
};

QTEST_MAIN(UnreadableIdentityTest)
#include "tst_unreadable_identity.moc"
