// Every command that brings another device into the table, on the sample plant through the
// program's own windows. With an entry still open in a field (the focus stays there while
// the mouse wheel turns the diary's chooser): the entry ends against the device it was
// typed for, with its boxes, and its line is booked before the table leaves that device.
// During a download: the controller's values go into the device shown when it began, and
// into no other.
#include "app/create_windows.h"
#include "core/connection_form.h"
#include "core/diary_form.h"
#include "core/main_form.h"
#include "core/model/kel_link.h"
#include "core/model/multi_device.h"
#include "core/model/project.h"
#include "core/page_controls.h"
#include "core/screen.h"
#include "devices/bb_frame.h"
#include "devices/overview_page.h"
#include "management/internal_page.h"
#include "management/release_dialogs.h"
#include "tests/support/controller_simulator.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/program_link.h"
#include "tests/support/test_app.h"
#include "tools/paralist.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QStyle>
#include <QtTest>

namespace {
enum class Way {
    ChooserWheel,
    ChooserKey,
    ChooserClick,
    Save,
    SaveAs,
    AcceptDevice,
    LoadProject,
    CheckLimits,
    OverviewChange,
    ReleaseOk,
    Activate,
};

const QString kInvalid = "This value is invalid and will not be accepted!";
const QString kOutside = "outside from the limits (100...800).";
const QString kWaitToChoose = "A transfer with the KEL is running. Choose another device when it has ended.";
const QString kWaitToLoad = "A transfer with the KEL is running. Load the project when it has ended.";
constexpr int kKeyDelay = 120;
}  // namespace
Q_DECLARE_METATYPE(Way)

class DeviceSwitchTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> t;
    std::unique_ptr<ControllerSimulator> sim;
    QString plant, other_plant;

    AppState& state() { return t->state; }
    TMainForm* main() const { return t->windows.get<TMainForm>("MainForm"); }
    TDiaryform* diary() const { return t->windows.get<TDiaryform>("Diaryform"); }
    Tparalist* list() const { return t->windows.get<Tparalist>("paralist"); }
    TOverviewform* overview() const { return t->windows.get<TOverviewform>("Overviewform"); }
    TReleaseDialog* release() const { return t->windows.get<TReleaseDialog>("PT_Release_Form"); }
    TInternalForm* internal() const { return t->windows.get<TInternalForm>("InternalForm"); }

    // A copy of the sample plant; "FILE:row=value" gives a row of a device another value.
    QString copy_plant(const QString& name, const QStringList& changes) {
        const QString folder = t->start.filePath(name);
        const QDir sample(fixtures::sample_dir() + "/plant");
        for (const QString& file : sample.entryList({"*.kdx"}, QDir::Files)) {
            QStringList lines = fixtures::read_lines(sample.filePath(file));
            for (const QString& c : changes) {
                if (c.section(':', 0, 0) != file) continue;
                const QString row = c.section(':', 1).section('=', 0, 0);
                for (QString& l : lines)
                    if (l.section(',', 0, 0) == row) l = row + "," + c.section('=', 1) + "," + l.section(',', 2);
            }
            fixtures::write_file(folder, file, lines);
        }
        return folder;
    }
    // Parameter row of the file of device d, as saved.
    QString saved(int d, int row) const {
        for (const QString& l : fixtures::read_lines(t->state.project_devices[d].path))
            if (l.section(',', 0, 0) == QString::number(row)) return l.section(',', 1, 1);
        return "(none)";
    }
    int device(const QString& name) const {
        for (int d = 1; d <= project_device_count(t->state); ++d)
            if (t->state.project_devices[d].name == name) return d;
        return 0;
    }
    QStringList booked(int row) const { return t->state.diary.filter(QString(": Par. %1 changed.").arg(row)); }

    void load(const QString& folder) {
        t->dialogs.files = {folder};
        QTest::mouseClick(main()->load_project.caption, Qt::LeftButton);
        QCOMPARE(t->state.project_folder, folder);
        QCOMPARE(project_device_count(t->state), 7);
        t->dialogs.clear();
    }
    // The windows a command is given in, open before the user turns to the field.
    void prepare(Way way) {
        switch (way) {
        case Way::OverviewChange:
            QVERIFY(t->windows.open("Overviewform"));
            QVERIFY(overview()->frame(2));
            break;
        case Way::ReleaseOk: {
            QVERIFY(t->windows.open("Shore_connection_Form"));
            QTest::mouseClick(t->windows.find("Shore_connection_Form")->findChild<QWidget*>("Label44"), Qt::LeftButton);
            QTRY_VERIFY(release()->isVisible());
            break;
        }
        case Way::Activate:
            QVERIFY(t->windows.open("InternalForm"));
            internal()->show_part(3);
            break;
        default:
            break;
        }
    }
    // The list on DG1, the focus in the value field of Par. 1; text typed at a person's
    // speed, no Return.
    FieldEdit* field = nullptr;
    void type_into_the_list(const QString& text) {
        QVERIFY(t->windows.open("paralist"));
        QVERIFY(QTest::qWaitForWindowActive(list()));
        field = list()->field(1, kValue);
        QCOMPARE(list()->field(1, kNumber)->text(), QString("1"));
        type_into(field, text);
    }
    static void type_into(FieldEdit* f, const QString& text) {
        QTest::mouseClick(f, Qt::LeftButton);
        QVERIFY(f->hasFocus());
        QTest::qWait(kKeyDelay);
        f->selectAll();
        QTest::keyClicks(f, text, Qt::NoModifier, kKeyDelay);
    }
    // The popup's item on a frame, as the user picks it: the right press on its picture.
    static void choose_popup_item(Tbb_frame* f, const QString& item) {
        QTest::mousePress(f->Image1, Qt::RightButton, {}, {20, 20});
        QTest::mouseRelease(f->Image1, Qt::RightButton, {}, {20, 20});
        QMenu* menu = f->PopupMenu_image;
        QVERIFY(menu->isVisible());
        for (QAction* a : menu->actions())
            if (a->text() == item) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        QVERIFY(!menu->isVisible());
    }
    // A click on the check box of line k of the release dialog.
    void tick(int k) {
        QListWidget* lines = release()->device_list;
        const QRect r = lines->visualItemRect(lines->item(k - 1));
        const int margin = lines->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
        const int box = lines->style()->pixelMetric(QStyle::PM_IndicatorWidth);
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, QPoint(r.left() + margin + box / 2, r.center().y()));
    }
    // The command, as the user gives it.
    void perform(Way way) {
        QComboBox* chooser = diary()->actual_device;
        switch (way) {
        case Way::ChooserWheel: {
            // One step down, over the chooser: the focus stays where it was.
            const QPointF at(20, 10);
            QWheelEvent wheel(at, chooser->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(chooser, &wheel);
            break;
        }
        case Way::ChooserKey:
            QTest::keyClick(chooser, Qt::Key_Down);
            break;
        case Way::ChooserClick: {
            QTest::mouseClick(chooser, Qt::LeftButton);
            QAbstractItemView* view = chooser->view();
            QTRY_VERIFY(view->isVisible());
            // The list takes no click as fast as a double click.
            QTest::qWait(QApplication::doubleClickInterval() + 100);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(view->model()->index(1, 0)).center());
            QTRY_VERIFY(!view->isVisible());
            break;
        }
        case Way::Save:
            QTest::mouseClick(diary()->save_dia, Qt::LeftButton);
            break;
        case Way::SaveAs: {
            const QString folder = t->start.filePath("saved_as");
            QDir().mkpath(folder);
            t->dialogs.files = {folder};
            QTest::mouseClick(diary()->save_as, Qt::LeftButton);
            break;
        }
        case Way::AcceptDevice:
            QTest::mouseClick(diary()->new_device, Qt::LeftButton);
            diary()->new_device_name->selectAll();
            QTest::keyClicks(diary()->new_device_name, "New_1");
            QTest::mouseClick(diary()->Accept, Qt::LeftButton);
            break;
        case Way::LoadProject:
            // What was typed is given up for the other plant.
            t->dialogs.choices = {Dialogs::Choice::Discard};
            t->dialogs.files = {other_plant};
            QTest::mouseClick(main()->load_project.caption, Qt::LeftButton);
            break;
        case Way::CheckLimits:
            QTest::mouseClick(diary()->check_limits, Qt::LeftButton);
            break;
        case Way::OverviewChange:
            t->dialogs.inputs = {QString("17")};
            choose_popup_item(overview()->frame(2), "Change 'Down'");
            break;
        case Way::ReleaseOk:
            tick(2);
            QTest::mouseClick(release()->ok, Qt::LeftButton);
            break;
        case Way::Activate:
            QTest::mouseClick(internal()->label("Label44", 3), Qt::LeftButton);
            break;
        }
    }
    // What the command writes of its own, as "DEVICE:row=value" in the saved files.
    static QStringList written_by(Way way) {
        switch (way) {
        case Way::OverviewChange:
            return {"DG2:162=$0011"};
        case Way::ReleaseOk:
            return {"DG2:211=$0030"};
        case Way::Activate:
            return {"DG2:220=$007D"};
        default:
            return {};
        }
    }
    QStringList saved_as_expected(const QStringList& wanted) const {
        QStringList out;
        for (const QString& w : wanted) {
            const int row = w.section(':', 1).section('=', 0, 0).toInt();
            out << QString("%1:%2=%3").arg(w.section(':', 0, 0)).arg(row).arg(saved(device(w.section(':', 0, 0)), row));
        }
        return out;
    }

    TForm1* connection() const { return t->windows.get<TForm1>("Form1"); }
    // Each device's column 1 and current values of rows 1 to 600, as they stand.
    struct Held {
        QStringList loaded, values;
    };
    QVector<Held> held_now() const {
        QVector<Held> out(project_device_count(t->state) + 1);
        for (int d = 1; d < out.size(); ++d)
            for (int k = 1; k <= kLastRow; ++k) {
                const bool shown = d == t->state.grid_device;
                out[d].loaded << (shown ? t->state.grid1.cell(kLoaded, k) : t->state.device_tables[d].loaded(k));
                out[d].values << device_value(t->state, d, k);
            }
        return out;
    }

private slots:
    void init() {
        set_screen_override(1200);
        t = std::make_unique<TestApp>();
        create_windows(t->app);
        // The device DG2 expects no other device yet, so "Activate" has something to write.
        plant = copy_plant("plant", {"DG2.kdx:220=$0000"});
        other_plant = copy_plant("other", {"DG1.kdx:1=350"});
        load(plant);
    }
    void cleanup() {
        end_program(*t);
        t.reset();
        sim.reset();
        set_screen_override(0);
    }

    void an_open_entry_ends_before_the_switch_data() {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("returned");  // Return pressed just before the command
        const QList<std::pair<const char*, Way>> ways = {
            {"chooser, wheel", Way::ChooserWheel},
            {"chooser, key", Way::ChooserKey},
            {"chooser, click", Way::ChooserClick},
            {"save", Way::Save},
            {"save as", Way::SaveAs},
            {"accept device", Way::AcceptDevice},
            {"load project", Way::LoadProject},
            {"check limits", Way::CheckLimits},
            {"overview change", Way::OverviewChange},
            {"release dialog OK", Way::ReleaseOk},
            {"CAN activate", Way::Activate},
        };
        for (const auto& [name, way] : ways)
            for (const QString& typed : {"450", "900", "9x"})
                QTest::addRow("%s, %s", name, qPrintable(typed)) << way << typed << false;
        for (const QString& typed : {"450", "900", "9x"}) {
            QTest::addRow("Return, then at once save, %s", qPrintable(typed)) << Way::Save << typed << true;
            QTest::addRow("Return, then at once the chooser's wheel, %s", qPrintable(typed))
                << Way::ChooserWheel << typed << true;
        }
    }
    void an_open_entry_ends_before_the_switch() {
        QFETCH(Way, way);
        QFETCH(QString, typed);
        QFETCH(bool, returned);
        prepare(way);
        if (QTest::currentTestFailed()) return;
        const bool refused = typed == "9x";
        const bool outside = typed == "900";
        // Where the table stands while the entry's box is open.
        QStringList table_under_box;
        t->dialogs.on_message = [&](const QString& text) {
            if (text.startsWith(kInvalid) || text.endsWith(kOutside))
                table_under_box << t->state.project_folder + ":" + t->state.project_devices[t->state.grid_device].name;
        };
        type_into_the_list(typed);
        if (QTest::currentTestFailed()) return;
        if (returned) QTest::keyClick(field, Qt::Key_Return);
        perform(way);
        // The user goes on: Return, a tick of the tracker, and the project saved, unless the
        // command saved it.
        QTest::keyClick(field, Qt::Key_Return);
        QTest::qWait(700);
        if (way != Way::Save && way != Way::SaveAs) diary()->save_dia_click();

        const bool reloaded = way == Way::LoadProject;
        const QString dg1 = reloaded ? "350" : refused ? "300" : typed;
        QCOMPARE(saved(device("DG1"), 1), dg1);
        QCOMPARE(saved(device("DG2"), 1), QString("300"));
        if (way == Way::AcceptDevice) QCOMPARE(saved(device("New_1"), 1), dg1);
        QCOMPARE(saved_as_expected(written_by(way)), written_by(way));
        // Booked once, to DG1; a load starts a new diary.
        const QStringList line = {"DG1: Par. 1 changed. From 300 to " + typed};
        QCOMPARE(booked(1), reloaded || refused ? QStringList{} : line);
        // The entry's one box, shown while DG1 of the plant it was typed for was in the table.
        const QStringList boxes = t->dialogs.texts();
        QCOMPARE(boxes.filter(kInvalid).size(), refused ? 1 : 0);
        QCOMPARE(boxes.filter(kOutside).size(), outside ? 1 : 0);
        QCOMPARE(table_under_box, refused || outside ? QStringList{plant + ":DG1"} : QStringList{});
        // The table, the chooser and the device booked to on the device the command leaves.
        const bool chooser = way == Way::ChooserWheel || way == Way::ChooserKey || way == Way::ChooserClick;
        QCOMPARE(t->state.grid_device, chooser                    ? device("DG2")
                                       : way == Way::AcceptDevice ? device("New_1")
                                                                  : device("DG1"));
        QCOMPARE(t->state.grid_device, t->state.chosen_device);
        QCOMPARE(t->state.current_device, t->state.chosen_device);
        QCOMPARE(diary()->selected_device_number(), t->state.chosen_device);
    }

    // "Load file" over an entry refused in the project: the entry is put back in the project
    // it was typed for, not into the file loaded.
    void a_file_loaded_over_an_entry_keeps_its_own_value() {
        QStringList shown_under_box;
        t->dialogs.on_message = [&](const QString& text) {
            if (text.startsWith(kInvalid))
                shown_under_box << t->state.project_folder + ":" + t->state.current_device_name();
        };
        type_into_the_list("9x");
        if (QTest::currentTestFailed()) return;
        t->dialogs.files = {other_plant + "/DG1.kdx"};
        QTest::mouseClick(main()->load_project.shadow, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(!t->state.project_mode);
        QCOMPARE(t->state.grid1.cell(kValue, 1), QString("350"));
        QCOMPARE(shown_under_box, QStringList{plant + ":DG1"});
    }

    // The entry's box stays open over two ticks of the tracker, and the chooser may be
    // turned on meanwhile: the line still names DG1, and the table changes device once, to
    // the device the chooser shows when the box is closed.
    void the_entrys_box_runs_timers_and_the_chooser_waits_for_it_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("turned_on");
        QTest::newRow("out of limits") << "900" << false;
        QTest::newRow("refused") << "9x" << false;
        QTest::newRow("out of limits, the wheel turned on") << "900" << true;
        QTest::newRow("refused, the wheel turned on") << "9x" << true;
    }
    void the_entrys_box_runs_timers_and_the_chooser_waits_for_it() {
        QFETCH(QString, typed);
        QFETCH(bool, turned_on);
        const bool refused = typed == "9x";
        t->dialogs.hold_open_ms = 1200;
        int boxes = 0;
        t->dialogs.on_message = [&](const QString& text) {
            if (!text.startsWith(kInvalid) && !text.endsWith(kOutside)) return;
            if (++boxes == 1 && turned_on) perform(Way::ChooserWheel);
        };
        type_into_the_list(typed);
        if (QTest::currentTestFailed()) return;
        perform(Way::ChooserWheel);
        QCOMPARE(boxes, 1);
        const int shown = device(turned_on ? "EG1" : "DG2");
        QCOMPARE(diary()->selected_device_number(), shown);
        QCOMPARE(t->state.grid_device, shown);
        QCOMPARE(t->state.current_device, shown);
        diary()->save_dia_click();
        QCOMPARE(saved(device("DG1"), 1), refused ? "300" : typed);
        QCOMPARE(saved(device("DG2"), 1), QString("300"));
        QCOMPARE(saved(device("EG1"), 1), QString("250"));
        QCOMPARE(booked(1), refused ? QStringList{} : QStringList{"DG1: Par. 1 changed. From 300 to " + typed});
    }

    // The busbar "Down" of DG1 on its device page, typed over and the chooser's wheel turned
    // before Return: the byte goes into DG1 or nowhere.
    void a_byte_typed_on_the_device_page_stays_with_its_device_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("dg1");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("a byte") << "30"
                                << "$001E" << QStringList{"DG1: Par. 162 changed. From $000D to $001E"};
        QTest::newRow("no byte") << "300"
                                 << "$000D" << QStringList{};
    }
    void a_byte_typed_on_the_device_page_stays_with_its_device() {
        QFETCH(QString, typed);
        QFETCH(QString, dg1);
        QFETCH(QStringList, lines);
        QTest::mouseClick(main()->groups_area, Qt::LeftButton);
        Form* page = t->windows.find("GraphicForm");
        QVERIFY(page->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(page));
        auto* down = page->findChild<FieldEdit*>("Edit3");
        QCOMPARE(down->text(), QString("13"));
        type_into(down, typed);
        perform(Way::ChooserWheel);
        QTest::qWait(700);
        diary()->save_dia_click();
        QCOMPARE(saved(1, 162), dg1);
        QCOMPARE(saved(2, 162), QString("$000E"));
        QCOMPARE(booked(162), lines);
        QCOMPARE(t->dialogs.texts().filter(ByteField::kRange).size(), lines.isEmpty() ? 1 : 0);
        QCOMPARE(t->state.grid_device, 2);
    }

    // A VEM700 on COM 1 that answers every request 120 ms late, read after connecting
    // (the take-over answered No), DG1 shown; each command is given after the third block
    // was asked for. A command that would bring another device into the table waits for
    // the end of the transfer; the others return to DG1 before anything more is read.
    void a_download_reads_into_the_device_shown_when_it_began_data() {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("chooser, wheel") << Way::ChooserWheel << kWaitToChoose;
        QTest::newRow("chooser, key") << Way::ChooserKey << kWaitToChoose;
        QTest::newRow("chooser, click") << Way::ChooserClick << kWaitToChoose;
        QTest::newRow("accept device") << Way::AcceptDevice << kWaitToChoose;
        QTest::newRow("load project") << Way::LoadProject << kWaitToLoad;
        QTest::newRow("save") << Way::Save << "";
        QTest::newRow("save as") << Way::SaveAs << "";
        QTest::newRow("check limits") << Way::CheckLimits << "";
        QTest::newRow("overview change") << Way::OverviewChange << "";
        QTest::newRow("release dialog OK") << Way::ReleaseOk << "";
        QTest::newRow("CAN activate") << Way::Activate << "";
    }
    void a_download_reads_into_the_device_shown_when_it_began() {
        QFETCH(Way, way);
        QFETCH(QString, refusal);
        sim = std::make_unique<ControllerSimulator>();
        QVERIFY(sim->ok());
        sim->fill(0x0670, 192, [](int k) { return 3 * k; });
        sim->set_latency(120);
        link_program_to(*t, *sim);
        prepare(way);
        if (QTest::currentTestFailed()) return;
        const QVector<Held> before = held_now();
        t->dialogs.clear();
        // Each box stays open a while, as the user reads it, and the link runs under it.
        t->dialogs.hold_open_ms = 300;
        t->dialogs.answers = {false};
        connection()->Panel1Click();
        QTRY_VERIFY_WITH_TIMEOUT(sim->count(ControllerSimulator::Kind::Read) >= 3, 5000);
        QVERIFY(connection()->link().downloading());
        perform(way);
        QTRY_VERIFY_WITH_TIMEOUT(!connection()->link().downloading(), 20000);
        QVERIFY(t->state.link.device_connected);

        QStringList boxes = t->dialogs.texts();
        boxes.removeAll(expected::kTakeOver);
        if (!refusal.isEmpty()) QCOMPARE(boxes, QStringList{refusal});
        QCOMPARE(t->state.project_folder, plant);
        QCOMPARE(project_device_count(t->state), 7);
        QCOMPARE(t->state.grid_device, 1);
        QCOMPARE(t->state.chosen_device, 1);
        QCOMPARE(diary()->selected_device_number(), 1);
        // DG1 read every block; no other device took any of them.
        const QVector<Held> after = held_now();
        for (int k = 1; k <= kLastRow; ++k) {
            const bool hex = t->state.grid1.cell(kMaximum, k).startsWith('$');
            const QString read = hex ? QString("$%1").arg(3 * k, 4, 16, QChar('0')).toUpper() : QString::number(3 * k);
            QCOMPARE(after[1].loaded[k - 1], k <= 192 ? read : before[1].loaded[k - 1]);
        }
        QCOMPARE(after[1].values, before[1].values);
        QStringList written = written_by(way);
        for (int d = 2; d <= 7; ++d) {
            QCOMPARE(after[d].loaded, before[d].loaded);
            for (int k = 1; k <= kLastRow; ++k) {
                const QString name = t->state.project_devices[d].name;
                const QString is = QString("%1:%2=%3").arg(name).arg(k).arg(after[d].values[k - 1]);
                if (after[d].values[k - 1] != before[d].values[k - 1]) QVERIFY2(written.removeOne(is), qPrintable(is));
            }
        }
        QCOMPARE(written, QStringList{});
    }
};

QTEST_MAIN(DeviceSwitchTest)
#include "tst_device_switch.moc"
