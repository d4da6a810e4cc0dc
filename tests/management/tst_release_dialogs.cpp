// The two release dialogs: a check list of the devices, read from every device at opening,
// and OK writing the bit into every listed device (a device added since loading too) or,
// when any cannot be read, into none; the user's device is shown again whatever happens.
#include "core/diary_form.h"
#include "core/model/multi_device.h"
#include "core/model/tracker.h"
#include "management/release_dialogs.h"
#include "management/shore_page.h"
#include "tests/support/fixtures.h"
#include "tests/support/page_test.h"

#include <QComboBox>
#include <QListWidget>
#include <QStyle>
#include <QWindow>
#include <QtTest>

namespace {
// Per dialog: its word in the four devices of the project, the bit on in D1 and D3.
struct Case {
    QString dialog;
    int row;
    int bit;
    QStringList words;  // D1 .. D4
    QString opener;
    QPoint offset;
};
const Case kRelease{"PT_Release_Form",       211,       0x0020, {"$8030", "$8010", "$0130", "$0010"},
                    "Shore_connection_Form", {320, 170}};
const Case kInrush{"inrush_device_form", 147, 0x1000, {"$1223", "$0223", "$9000", "$0000"}, "SyncroForm", {320, 370}};
const Case& case_of(const QString& dialog) { return dialog == kRelease.dialog ? kRelease : kInrush; }

enum class Close { Cancel, WindowSystem };
}  // namespace
Q_DECLARE_METATYPE(Close)

class ReleaseDialogsTest : public WindowTest {
    Q_OBJECT
    TDiaryform* diary = nullptr;
    Form* make_window() override {
        diary = t->make<TDiaryform>();
        t->make<TShore_connection_Form>();
        t->make<TPT_Release_Form>();
        return t->make<Tinrush_device_form>();
    }
    QStringList stand_ins() const override { return {"SyncroForm"}; }

    const Case& c() const {
        QFETCH(QString, dialog);
        return case_of(dialog);
    }
    TReleaseDialog* dialog() const { return t->windows.get<TReleaseDialog>(c().dialog); }
    PageForm* opener() const { return t->windows.get<PageForm>(c().opener); }

    // D1 .. D4 with the dialog's words, parameter 5 holding 10 × the device's number. The
    // odd device's file ends after rows, or its word is replaced by value, as the list's
    // hexadecimal edit stores any text.
    void load_project(int odd_device = 0, int rows = 221, const QString& value = {}) {
        const QString folder = t->start.path() + "/plant";
        for (int d = 1; d <= 4; ++d) {
            QStringList lines = fixtures::parameter_lines(d == odd_device ? rows : 221);
            lines[5] = QString("5,%1,1000,0; Parameter 5").arg(d * 10);
            for (const Case& k : {kRelease, kInrush})
                if (k.row < lines.size())
                    lines[k.row] = QString("%1,%2,$FFFF,$0000; Parameter %1").arg(k.row).arg(k.words[d - 1]);
            fixtures::write_file(folder, QString("D%1.kdx").arg(d), lines);
        }
        t->dialogs.files = {folder};
        main->load_project_click();
        if (!value.isEmpty()) {
            diary->actual_device->setCurrentIndex(odd_device - 1);
            t->state.store_parameter_value(value, c().row, true);
        }
        // A device added with "New Device" while D3 was shown: a copy of D3.
        diary->actual_device->setCurrentIndex(2);
        diary->new_device_name->setText("New_1");
        diary->accept_click();
        // The user works on D2.
        diary->actual_device->setCurrentIndex(1);
        t->dialogs.clear();
    }
    // The word of parameter row in every device, D1 .. New_1.
    QStringList words() const {
        QStringList out;
        for (int d = 1; d <= 5; ++d) out << device_value(t->state, d, c().row);
        return out;
    }
    QList<bool> ticks() const {
        QList<bool> out;
        for (int i = 0; i < dialog()->device_list->count(); ++i)
            out << (dialog()->device_list->item(i)->checkState() == Qt::Checked);
        return out;
    }
    // A click on the check box of line k (from 1), as the user ticks it.
    void tick(int k) {
        QListWidget* list = dialog()->device_list;
        const QRect r = list->visualItemRect(list->item(k - 1));
        const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
        const int box = list->style()->pixelMetric(QStyle::PM_IndicatorWidth);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + margin + box / 2, r.center().y()));
    }
    // The word with the dialog's bit set or cleared, every other bit kept.
    QString with_bit(const QString& word, bool on) const {
        const int w = word.mid(1).toInt(nullptr, 16);
        return QString("$%1").arg(on ? w | c().bit : w & ~c().bit, 4, 16, QChar('0')).toUpper();
    }
    // The user's page shown and active, the diary beside it; then its "Select" (the shore
    // page offers it in a project only).
    void open_dialog() {
        t->state.Paleft = 40;
        t->state.Patop = 30;
        diary->show();
        opener()->open();
        QVERIFY(QTest::qWaitForWindowActive(opener()));
        if (c().opener == kRelease.opener && t->state.project_mode)
            click(opener()->findChild<QWidget*>("Label44"));
        else
            dialog()->open_from(*opener(), c().offset);
        QVERIFY(QTest::qWaitForWindowExposed(dialog()));
    }
    // The table, current_device, chosen_device and the chooser on D2, which the user works on.
    void back_on_the_users_device() {
        QCOMPARE(t->state.grid_device, 2);
        QCOMPARE(t->state.current_device, 2);
        QCOMPARE(t->state.chosen_device, 2);
        QCOMPARE(diary->actual_device->currentIndex(), 1);
        QCOMPARE(cell(5), QString("20"));
        QVERIFY(t->state.Timer3.isActive());
    }
    void closed_to_the_opener() {
        QVERIFY(!dialog()->isVisible());
        QVERIFY(opener()->isEnabled());
        QVERIFY(diary->isVisible());
    }
    static void both_dialogs() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("reception release") << kRelease.dialog;
        QTest::newRow("pre-magnetisation") << kInrush.dialog;
    }

private slots:
    void opening_reads_each_device_data() { both_dialogs(); }
    void opening_reads_each_device() {
        load_project();
        open_dialog();
        QListWidget* list = dialog()->device_list;
        QStringList names;
        for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
        QCOMPARE(names, (QStringList{"D1", "D2", "D3", "D4", "New_1"}));
        QCOMPARE(ticks(), (QList<bool>{true, false, true, false, true}));
        // Every line in view, OK and Cancel below the list and inside the window.
        QVERIFY(list->viewport()->height() >= 5 * 28);
        QVERIFY(dialog()->ok->y() > list->geometry().bottom());
        QVERIFY(dialog()->ok->geometry().bottom() < dialog()->height());
        QCOMPARE(dialog()->pos(), opener()->pos() + c().offset);
        QVERIFY(!opener()->isEnabled());
        QVERIFY(!diary->isVisible());
        // Read without switching: the user's device stays shown throughout.
        back_on_the_users_device();
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Every tick turned: each device written, each booked to its own name, the other bits
    // kept; then the user's device is shown again and the page shows its new word.
    void ok_writes_and_books_each_device_data() { both_dialogs(); }
    void ok_writes_and_books_each_device() {
        load_project();
        const QStringList before = words();
        const qsizetype lines = t->state.diary.size();
        open_dialog();
        for (int k = 1; k <= 5; ++k) tick(k);
        QCOMPARE(ticks(), (QList<bool>{false, true, false, true, false}));
        click(dialog()->ok);
        QStringList flipped, booked;
        const QStringList names = {"D1", "D2", "D3", "D4", "New_1"};
        const QList<bool> was = {true, false, true, false, true};
        for (int d = 0; d < 5; ++d) {
            flipped << with_bit(before[d], !was[d]);
            booked
                << QString("%1: Par. %2 changed. From %3 to %4").arg(names[d]).arg(c().row).arg(before[d], flipped[d]);
        }
        QCOMPARE(words(), flipped);
        QCOMPARE(t->state.diary.mid(lines), booked);
        QVERIFY(t->dialogs.texts().isEmpty());
        back_on_the_users_device();
        closed_to_the_opener();
        QCOMPARE(cell(c().row), flipped[1]);
        if (c().opener == kRelease.opener)
            QCOMPARE(t->windows.get<TablePage>(c().opener)->bit("Label35")->colour(), page_colour::lime);
        else
            QCOMPARE(activations_of(opener()), 2);
        // What the user changes next is booked to D2, not to the last device written.
        t->state.store_parameter_value("42", 5, false);
        track_parameter_changes(t->state);
        QCOMPARE(t->state.diary.last(), QString("D2: Par. 5 changed. From 20 to 42"));
    }

    // A tick left as it was stores the word unchanged: no line for that device.
    void ok_books_only_the_changed_devices_data() { both_dialogs(); }
    void ok_books_only_the_changed_devices() {
        load_project();
        const QStringList before = words();
        const qsizetype lines = t->state.diary.size();
        open_dialog();
        tick(5);
        click(dialog()->ok);
        QStringList expected = before;
        expected[4] = with_bit(before[4], false);
        QCOMPARE(words(), expected);
        QCOMPARE(t->state.diary.size(), lines + 1);
        QVERIFY(t->state.diary.last().startsWith("New_1: Par. "));
        back_on_the_users_device();
    }

    void closing_without_ok_writes_nothing_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<Close>("how");
        QTest::newRow("reception release, Cancel") << kRelease.dialog << Close::Cancel;
        QTest::newRow("reception release, close box") << kRelease.dialog << Close::WindowSystem;
        QTest::newRow("pre-magnetisation, Cancel") << kInrush.dialog << Close::Cancel;
        QTest::newRow("pre-magnetisation, Alt+F4") << kInrush.dialog << Close::WindowSystem;
    }
    void closing_without_ok_writes_nothing() {
        QFETCH(Close, how);
        load_project();
        const QStringList before = words();
        const qsizetype lines = t->state.diary.size();
        open_dialog();
        tick(1);
        tick(2);
        if (how == Close::Cancel)
            click(dialog()->cancel);
        else
            QVERIFY(dialog()->windowHandle()->close());
        QCoreApplication::processEvents();
        QCOMPARE(words(), before);
        QCOMPARE(t->state.diary.size(), lines);
        closed_to_the_opener();
        back_on_the_users_device();
        // Opened again, the list is read afresh.
        open_dialog();
        QCOMPARE(ticks(), (QList<bool>{true, false, true, false, true}));
    }

    // One device whose word cannot be read refuses the whole run before anything is
    // written: one box naming it, no device changed, no line.
    void one_unreadable_device_refuses_everything_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("release, D4's file ends before 211")
            << kRelease.dialog << 200 << ""
            << "Device: D4\rParameter 211 is not in the device's file.\rNo device was changed.";
        QTest::newRow("release, D4's word is no number")
            << kRelease.dialog << 221 << "$80G0"
            << "Device: D4\rParameter 211: '$80G0' is not a valid integer value\rNo device was changed.";
        QTest::newRow("pre-magnetisation, D4's file ends before 147")
            << kInrush.dialog << 145 << ""
            << "Device: D4\rParameter 147 is not in the device's file.\rNo device was changed.";
        QTest::newRow("pre-magnetisation, D4's word is no number")
            << kInrush.dialog << 221 << "$1G00"
            << "Device: D4\rParameter 147: '$1G00' is not a valid integer value\rNo device was changed.";
    }
    void one_unreadable_device_refuses_everything() {
        QFETCH(int, rows);
        QFETCH(QString, value);
        QFETCH(QString, refusal);
        load_project(4, rows, value);
        const QStringList before = words();
        const qsizetype lines = t->state.diary.size();
        open_dialog();
        QCOMPARE(ticks()[3], false);  // listed, without a tick
        tick(1);
        tick(2);
        click(dialog()->ok);
        QCOMPARE(t->dialogs.texts(), QStringList{refusal});
        QCOMPARE(words(), before);
        QCOMPARE(t->state.diary.size(), lines);
        back_on_the_users_device();
        closed_to_the_opener();
    }

    // Outside a project the list holds the loaded file only, and OK writes the table as it
    // stands.
    void a_single_file_data() { both_dialogs(); }
    void a_single_file() {
        QStringList lines = fixtures::parameter_lines(221);
        lines[c().row] = QString("%1,%2,$FFFF,$0000; Parameter %1").arg(c().row).arg(c().words[1]);
        t->dialogs.files = {fixtures::write_file(t->start.path(), "G1.kdx", lines)};
        main->load_file();
        t->dialogs.clear();
        const qsizetype before = t->state.diary.size();
        open_dialog();
        QCOMPARE(dialog()->device_list->count(), 1);
        QCOMPARE(dialog()->device_list->item(0)->text(), QString("G1"));
        QCOMPARE(ticks(), QList<bool>{false});
        tick(1);
        click(dialog()->ok);
        const QString set = with_bit(c().words[1], true);
        QCOMPARE(cell(c().row), set);
        QCOMPARE(t->state.grid_device, 1);
        QCOMPARE(t->state.diary.mid(before),
                 QStringList{QString("G1: Par. %1 changed. From %2 to %3").arg(c().row).arg(c().words[1], set)});
        QVERIFY(t->dialogs.texts().isEmpty());
        closed_to_the_opener();
    }
};

QTEST_MAIN(ReleaseDialogsTest)
#include "tst_release_dialogs.moc"
