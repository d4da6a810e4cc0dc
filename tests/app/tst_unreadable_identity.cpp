// Par. 161 holding a text that is no number: every entry of the program that reads it
// says so in one box that names the parameter, so that the user knows where to look, and
// no page opens on a type it could not read.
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
#include <QtTest>

namespace {
const QString kUnreadable = "$05Z";
}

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

    void every_entry_names_the_parameter_data() {
        QTest::addColumn<QString>("entry");
        // The windows shown afterwards, the diary aside: no device page opens; a page the
        // navigation frame opens stands over the main window, which closing the page before
        // it showed.
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("Groups") << "Groups" << QStringList{"MainForm"};
        QTest::newRow("Busbar number") << "Busbar number" << QStringList{"MainForm"};
        QTest::newRow("the diary's device-page icon") << "icon" << QStringList{};
        QTest::newRow("the diary's device chooser") << "chooser" << QStringList{"MainForm"};
        QTest::newRow("the link of 91") << "91" << QStringList{"paralist"};
        QTest::newRow("the link of 161") << "161" << QStringList{"paralist"};
        QTest::newRow("the link of 162") << "162" << QStringList{"paralist"};
        QTest::newRow("the voltage page") << "Voltage" << QStringList{"MainForm", "VoltageForm"};
        QTest::newRow("the device-type page") << "Device Type" << QStringList{"MainForm", "Devicetypeform"};
        QTest::newRow("the transformer page") << "Transformer" << QStringList{"MainForm", "TrasformerForm"};
        QTest::newRow("the synchronisation page") << "Synchro" << QStringList{"MainForm", "SyncroForm"};
    }
    void every_entry_names_the_parameter() {
        QFETCH(QString, entry);
        QFETCH(QStringList, shown);
        const int link = entry.toInt();
        if (entry == "chooser") {
            QTest::mouseClick(main()->groups_area, Qt::LeftButton);
            QCOMPARE(shown_windows(), QStringList{"GraphicForm"});
            t->state.device_tables[2].set_slot(161, kValue, kUnreadable);
        } else if (link == 161 || link == 162) {
            // Shown in the list (an entry typed there that is no number is put back when it
            // ends, so the cell is set): its refill reports it once, before the link.
            t->state.grid1.set_cell(kValue, 161, kUnreadable);
            main()->list_click();
            const int k = list_row(162);
            QVERIFY(k > 1);
            QCOMPARE(list()->field(k - 1, kNumber)->text(), QString("161"));
            QCOMPARE(list()->field(k - 1, kValue)->text(), kUnreadable);
        } else {
            t->state.grid1.set_cell(kValue, 161, kUnreadable);
        }
        QCOMPARE(t->state.grid1.cell(kValue, 161) == kUnreadable, entry != "chooser");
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

        QCOMPARE(t->dialogs.texts(), QStringList{"Parameter 161: '$05Z' is not a valid integer value"});
        QCOMPARE(shown_windows(), shown);
        QCOMPARE(t->state.grid1.cell(kValue, 161), kUnreadable);  // only read
    }
};

QTEST_MAIN(UnreadableIdentityTest)
#include "tst_unreadable_identity.moc"
