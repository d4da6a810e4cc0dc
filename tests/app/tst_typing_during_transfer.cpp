// Typing while the link reads, through the program's own windows: DG1 of the sample plant,
// a VEM700 on COM 1 that answers every frame 120 ms late, keys at a person's speed. A read
// refreshes the parameter list (shown or not) after every block; what is typed goes in
// when its entry ends and nowhere else, and one box at most says so then. The file saved
// afterwards holds what was given, and the diary books it once. The diary's commands end
// what is being typed before they read the table.
#include "app/create_windows.h"
#include "core/connection_form.h"
#include "core/diary_form.h"
#include "core/main_form.h"
#include "core/model/access_code.h"
#include "core/model/integer_text.h"
#include "core/model/kel_link.h"
#include "core/page_def.h"
#include "core/screen.h"
#include "tests/support/controller_simulator.h"
#include "tests/support/fixtures.h"
#include "tests/support/test_app.h"
#include "tools/paralist.h"

#include <QComboBox>
#include <QSettings>
#include <QtTest>
#include <map>

namespace {
enum class Transfer { DownloadNo, DownloadYes, Update, ReadBack };
enum class Where { ListRow, PageAmongListRows, PageOutsideListRows };
enum class Typed { Valid, OutOfLimits, NoNumber };

const QString kQuestion = "Do you want to update your parameter\rwith those of the KEL (Online-Parameter)?";
const QString kInvalid =
    "This value is invalid and will not be accepted!\rFor the last correct value you have to refresh the page \r"
    "or look in the memo!";
constexpr int kKeyDelay = 120;
constexpr int kStart = 0x0670;  // VEM700: 192 parameters

// The field typed into: its row, what DG1 holds there, what the KEL holds, and the texts.
struct Target {
    int row;
    QString file, kel;
    QString valid, outside, no_number;
    QString warning;
};
Target target(Where where) {
    switch (where) {
    case Where::ListRow:
        return {1, "300", "321", "450", "900", "4x",
                "Parameter 1  ANSI 50: Instantaneous Overcurrent (Step 1)[%] outside from the limits (100...800)."};
    case Where::PageAmongListRows:
        return {19, "110", "111", "120", "160", "1x", "Parameter 19  ANSI 59: Overvoltage [%] outside from the limits (100...150)."};
    case Where::PageOutsideListRows:
        return {27, "105", "104", "110", "130", "1x", "Parameter 27  ANSI 81H: Overfrequency [%] outside from the limits (100...120)."};
    }
    return {};
}
}  // namespace
Q_DECLARE_METATYPE(Transfer)
Q_DECLARE_METATYPE(Where)
Q_DECLARE_METATYPE(Typed)

class TypingDuringTransferTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> t;
    std::unique_ptr<ControllerSimulator> sim;

    TMainForm* main() const { return t->windows.get<TMainForm>("MainForm"); }
    TDiaryform* diary() const { return t->windows.get<TDiaryform>("Diaryform"); }
    Tparalist* list() const { return t->windows.get<Tparalist>("paralist"); }
    TForm1* connection() const { return t->windows.get<TForm1>("Form1"); }
    KelLink& link() const { return connection()->link(); }
    const QString& loaded(int row) const { return t->state.grid1.cell(kLoaded, row); }
    QStringList booked(int row) const { return t->state.diary.filter(QString(": Par. %1 changed.").arg(row)); }

    static void choose(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
        emit box->textActivated(box->itemText(index));
    }
    // The controller holds DG1's values, except rows 1, 19 and 27.
    void fill_controller() {
        sim->fill(kStart, 192, [this](int k) {
            for (Where w : {Where::ListRow, Where::PageAmongListRows, Where::PageOutsideListRows})
                if (target(w).row == k) return target(w).kel.toInt();
            return integer_text::parse(t->state.grid1.cell(kValue, k)).value_or(0) & 0xFFFF;
        });
    }
    void connect_link(bool take_over) {
        t->dialogs.answers = {take_over};
        connection()->Panel1Click();
        QTRY_VERIFY_WITH_TIMEOUT(link().downloading(), 3000);
    }
    // The field as the user reaches it, with the window it is on shown.
    FieldEdit* open_field(Where where) {
        Form* window = nullptr;
        FieldEdit* f = nullptr;
        switch (where) {
        case Where::ListRow:
            window = list();
            t->windows.open("paralist");
            f = list()->field(1, kValue);
            break;
        case Where::PageAmongListRows:
            window = t->windows.find("VoltageForm");
            t->windows.open("VoltageForm");
            f = static_cast<TablePage*>(window)->field("Edit1");
            break;
        case Where::PageOutsideListRows:
            window = t->windows.find("FrequencyForm");
            t->windows.open("FrequencyForm");
            f = static_cast<TablePage*>(window)->field("Edit1");
            break;
        }
        if (!QTest::qWaitForWindowActive(window)) qWarning("the window is not active");
        return f;
    }
    QString saved(int row) const {
        for (const QString& l : fixtures::read_lines(t->start.filePath("saved.kdx")))
            if (l.section(',', 0, 0) == QString::number(row)) return l.section(',', 1, 1);
        return "(none)";
    }
    // The boxes from index on, without the take-over question.
    QStringList boxes_from(qsizetype index) const {
        QStringList out = t->dialogs.texts().mid(index);
        out.removeAll(kQuestion);
        return out;
    }

private slots:
    void init() {
        set_screen_override(1200);
        t = std::make_unique<TestApp>();
        create_windows(t->app);
        t->state.start_dir = t->start.path();
        t->state.save_file_path = t->start.filePath("eepreg.kdx");
        t->dialogs.files = {fixtures::sample_dir() + "/plant/DG1.kdx"};
        main()->load_file();
        QCOMPARE(t->state.grid1.cell(kValue, 1), QString("300"));
        sim = std::make_unique<ControllerSimulator>();
        QVERIFY(sim->ok());
        QSettings(access_code::settings_path(t->state.start_dir), QSettings::IniFormat)
            .setValue("ports/COM1", sim->port_path());
        fill_controller();
        sim->set_latency(120);
        choose(connection()->VEM_devicetype, 0);
        choose(connection()->ComboBox1, 0);
        t->dialogs.clear();
    }
    void cleanup() {
        qDeleteAll(t->windows.all());
        t.reset();
        sim.reset();
        set_screen_override(0);
    }

    void typing_lands_when_the_entry_ends_data() {
        QTest::addColumn<Transfer>("transfer");
        QTest::addColumn<Where>("where");
        QTest::addColumn<Typed>("typed");
        const QList<std::pair<const char*, Transfer>> transfers = {{"download, No", Transfer::DownloadNo},
                                                                   {"download, Yes", Transfer::DownloadYes},
                                                                   {"Update", Transfer::Update},
                                                                   {"upload's read-back", Transfer::ReadBack}};
        const QList<std::pair<const char*, Where>> wheres = {{"list row", Where::ListRow},
                                                             {"page field among the list's rows", Where::PageAmongListRows},
                                                             {"page field outside them", Where::PageOutsideListRows}};
        const QList<std::pair<const char*, Typed>> texts = {
            {"valid", Typed::Valid}, {"out of limits", Typed::OutOfLimits}, {"no number", Typed::NoNumber}};
        for (const auto& [tn, transfer] : transfers)
            for (const auto& [wn, where] : wheres)
                for (const auto& [xn, typed] : texts) QTest::addRow("%s, %s, %s", tn, wn, xn) << transfer << where << typed;
    }
    void typing_lands_when_the_entry_ends() {
        QFETCH(Transfer, transfer);
        QFETCH(Where, where);
        QFETCH(Typed, typed);
        const Target to = target(where);
        const QString text = typed == Typed::Valid ? to.valid : typed == Typed::OutOfLimits ? to.outside : to.no_number;

        // The transfer runs, and has read (or read back) the block of the row typed into.
        const bool yes = transfer == Transfer::DownloadYes;
        const bool later = transfer == Transfer::Update || transfer == Transfer::ReadBack;
        // Only the reads of the transfer typed during come late.
        if (later) sim->set_latency(0);
        connect_link(yes);
        QString read_into_column_1 = to.kel;
        if (later) {
            QTRY_VERIFY_WITH_TIMEOUT(!link().downloading(), 10000);
            sim->set_latency_from(ControllerSimulator::Kind::Read, sim->count(ControllerSimulator::Kind::Read) + 1, 120);
            if (transfer == Transfer::Update) {
                QTest::mouseClick(diary()->update, Qt::LeftButton);
                QVERIFY(link().downloading());
            } else {
                QTest::mouseClick(diary()->upload, Qt::LeftButton);
                QTRY_VERIFY_WITH_TIMEOUT(link().uploading(), 3000);
                // The read-back: the KEL holds what was sent, DG1's values.
                read_into_column_1 = to.file;
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(loaded(27), read_into_column_1 == to.file ? QString("105") : QString("104"), 10000);
        QCOMPARE(loaded(to.row), read_into_column_1);
        auto running = [&] { return transfer == Transfer::ReadBack ? link().uploading() : link().downloading(); };
        QVERIFY(running());

        FieldEdit* f = open_field(where);
        QVERIFY(f);
        QCOMPARE(f->text(), to.file);
        const qsizetype typing_began = t->dialogs.shown.size();
        QTest::mouseClick(f, Qt::LeftButton);
        QTest::qWait(kKeyDelay);
        f->selectAll();
        QTest::keyClicks(f, text, Qt::NoModifier, kKeyDelay);
        QCOMPARE(f->text(), text);
        QCOMPARE(boxes_from(typing_began), QStringList{});  // nothing said while it is typed
        QVERIFY(running());
        QTest::keyClick(f, Qt::Key_Return);
        QCOMPARE(t->state.grid1.cell(kValue, to.row), typed == Typed::NoNumber ? to.file : text);

        // The rest of the transfer, quickly; a tick of the tracker; the file saved.
        sim->set_latency(0);
        QTRY_VERIFY_WITH_TIMEOUT(!running(), 15000);
        QTest::qWait(700);
        t->dialogs.files = {t->start.filePath("saved.kdx")};
        QTest::mouseClick(diary()->save_dia, Qt::LeftButton);

        // One box at most, at the end of the entry.
        const QStringList said = boxes_from(typing_began);
        QCOMPARE(said, typed == Typed::Valid         ? QStringList{}
                       : typed == Typed::OutOfLimits ? QStringList{to.warning}
                                                     : QStringList{kInvalid});
        const QString line = QString("DG1: Par. %1 changed. From %2 to ").arg(to.row);
        if (yes) {
            // The take-over at the end of the download brings the KEL's value, over whatever
            // was typed before.
            QCOMPARE(saved(to.row), to.kel);
            QVERIFY(!booked(to.row).isEmpty());
            QVERIFY2(booked(to.row).last().endsWith(" to " + to.kel), qPrintable(booked(to.row).join(" | ")));
            for (const QString& l : booked(to.row))
                QVERIFY2(l == line.arg(read_into_column_1) + text || l == line.arg(text) + to.kel ||
                             l == line.arg(to.file) + to.kel,
                         qPrintable(l));
        } else {
            QCOMPARE(saved(to.row), typed == Typed::NoNumber ? to.file : text);
            QCOMPARE(booked(to.row),
                     typed == Typed::NoNumber ? QStringList{} : QStringList{line.arg(read_into_column_1) + text});
        }
        // No other row changed.
        for (Where other : {Where::ListRow, Where::PageAmongListRows, Where::PageOutsideListRows}) {
            const Target o = target(other);
            if (o.row != to.row) QCOMPARE(saved(o.row), yes ? o.kel : o.file);
        }
    }

    // The take-over of "Yes" comes at the end of the download, while an entry of the
    // frequency page's 81H threshold (27: DG1 105, the KEL 104) or of the list's Par. 1 (300,
    // the KEL 321) is open, or while its box is. A refused entry puts back only what it
    // wrote itself: the KEL's value stays, booked from the value before the entry. An entry
    // taken after the take-over stores what was typed.
    void an_entry_open_across_the_take_over_data() {
        QTest::addColumn<Where>("where");
        QTest::addColumn<QString>("before");  // typed before the take-over
        QTest::addColumn<bool>("returned");   // Return too, its box open across the take-over
        QTest::addColumn<QString>("after");   // typed after it
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("box");
        const QString dg1_27 = "DG1: Par. 27 changed. From %1 to %2";
        const QString error = integer_text::conversion_error(27, "1-2");
        const QString warning = target(Where::PageOutsideListRows).warning;
        QTest::newRow("no number, its box open")
            << Where::PageOutsideListRows << "1-2" << true << "" << "104" << dg1_27.arg(105).arg(104) << error;
        QTest::newRow("refused in the list, its box open") << Where::ListRow << "4x" << true << ""
                                                            << "321" << "DG1: Par. 1 changed. From 300 to 321" << kInvalid;
        QTest::newRow("typed on after it, taken")
            << Where::PageOutsideListRows << "11" << false << "0" << "110" << dg1_27.arg(104).arg(110) << "";
        QTest::newRow("typed on after it, refused")
            << Where::PageOutsideListRows << "1" << false << "x" << "104" << dg1_27.arg(105).arg(104) << kInvalid;
        QTest::newRow("typed before it, Return after it")
            << Where::PageOutsideListRows << "110" << false << "" << "110" << dg1_27.arg(104).arg(110) << "";
        QTest::newRow("typed before it out of limits, Return after it")
            << Where::PageOutsideListRows << "130" << false << "" << "130" << dg1_27.arg(104).arg(130) << warning;
    }
    void an_entry_open_across_the_take_over() {
        QFETCH(Where, where);
        QFETCH(QString, before);
        QFETCH(bool, returned);
        QFETCH(QString, after);
        QFETCH(QString, value);
        QFETCH(QString, line);
        QFETCH(QString, box);
        const Target to = target(where);
        int held = 0;
        t->dialogs.on_message = [&](const QString& text) {
            if (text == kQuestion || !link().downloading()) return;
            ++held;
            QVERIFY(QTest::qWaitFor([&] { return !link().downloading(); }, 15000));
        };
        connect_link(true);
        QTRY_COMPARE_WITH_TIMEOUT(loaded(27), QString("104"), 10000);
        FieldEdit* f = open_field(where);
        QVERIFY(f);
        const qsizetype typing_began = t->dialogs.shown.size();
        QTest::mouseClick(f, Qt::LeftButton);
        QTest::qWait(kKeyDelay);
        f->selectAll();
        QTest::keyClicks(f, before, Qt::NoModifier, kKeyDelay);
        QVERIFY(link().downloading());
        if (returned) {
            QTest::keyClick(f, Qt::Key_Return);
            QCOMPARE(held, 1);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!link().downloading(), 15000);
            QCOMPARE(t->state.grid1.cell(kValue, to.row), to.kel);  // the take-over wrote over the entry
            QTest::keyClicks(f, after, Qt::NoModifier, kKeyDelay);
            QTest::keyClick(f, Qt::Key_Return);
        }
        QCOMPARE(t->state.grid1.cell(kValue, to.row), value);
        QCOMPARE(f->text(), value);
        QCOMPARE(boxes_from(typing_began), box.isEmpty() ? QStringList{} : QStringList{box});
        QTest::qWait(700);
        QCOMPARE(booked(to.row), QStringList{line});
        t->dialogs.files = {t->start.filePath("saved.kdx")};
        QTest::mouseClick(diary()->save_dia, Qt::LeftButton);
        QCOMPARE(saved(to.row), value);
    }

    // A diary command that reads the table ends the entry being typed first, with its box,
    // and books it, also when the click leaves the focus in the field (the list's Par. 1,
    // 300; limits 100 to 800). No transfer runs.
    void a_diary_command_ends_the_entry_being_typed_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("value");  // Par. 1 in the table, and in the file or diary saved
        const QString warning = target(Where::ListRow).warning;
        QTest::newRow("Save, refused") << "save_dia"
                                       << "4x" << QStringList{kInvalid} << "300";
        QTest::newRow("Save, outside its limits") << "save_dia"
                                                  << "900" << QStringList{warning} << "900";
        QTest::newRow("Save, taken") << "save_dia"
                                     << "450" << QStringList{} << "450";
        QTest::newRow("Save Memo, taken") << "memo"
                                          << "450" << QStringList{} << "450";
        QTest::newRow("Check limits, refused")
            << "check_limits"
            << "4x" << QStringList{kInvalid, "Limit check is done", "All the parameters are inside the limits given."}
            << "300";
        QTest::newRow("Upload, refused") << "upload"
                                         << "4x" << QStringList{kInvalid, "Open Comport please"} << "300";
    }
    void a_diary_command_ends_the_entry_being_typed() {
        QFETCH(QString, command);
        QFETCH(QString, typed);
        QFETCH(QStringList, boxes);
        QFETCH(QString, value);
        FieldEdit* f = open_field(Where::ListRow);
        QTest::mouseClick(f, Qt::LeftButton);
        QTest::qWait(kKeyDelay);
        f->selectAll();
        QTest::keyClicks(f, typed, Qt::NoModifier, kKeyDelay);
        QVERIFY(f->entry());
        const QString file = t->start.filePath(command == "memo" ? "diary.txt" : "saved.kdx");
        t->dialogs.files = {file};
        QTest::mouseClick(diary()->findChild<QWidget*>(command), Qt::LeftButton);
        QCOMPARE(t->dialogs.texts(), boxes);
        QCOMPARE(t->state.grid1.cell(kValue, 1), value);
        const QStringList line =
            value == "300" ? QStringList{} : QStringList{"DG1: Par. 1 changed. From 300 to " + value};
        QCOMPARE(booked(1), line);
        if (command == "save_dia") QCOMPARE(saved(1), value);
        if (command == "memo") QCOMPARE(fixtures::read_lines(file).filter(": Par. 1 changed."), line);
    }

    // DG1 without its lines for parameters 100, 110, 160 and 161, and a KEL that has them,
    // taken over with "Yes": the rows show the KEL's values but take no typing and no
    // click, since the file has no line to keep them in; a save writes the file as it was.
    void a_row_only_the_kel_gave_shows_its_value_and_takes_nothing() {
        const QList<int> missing = {100, 110, 160, 161};
        const QStringList lines = fixtures::without(fixtures::read_lines(fixtures::sample_dir() + "/plant/DG1.kdx"), missing);
        t->dialogs.files = {fixtures::write_file(t->start.path(), "DG1.kdx", lines)};
        main()->load_file();
        const std::map<int, int> kel = {{100, 396}, {110, 19135}, {160, 568}, {161, 29788}};
        sim->fill(kStart, 192, [&](int k) {
            return kel.count(k) ? kel.at(k) : integer_text::parse(t->state.grid1.cell(kValue, k)).value_or(0) & 0xFFFF;
        });
        t->dialogs.clear();
        connect_link(true);
        QTRY_VERIFY_WITH_TIMEOUT(!link().downloading(), 15000);
        for (const auto& [row, v] : kel) QCOMPARE(t->state.grid1.cell(kValue, row), QString::number(v));

        // The list shows it and takes no typing.
        t->windows.open("paralist");
        QVERIFY(QTest::qWaitForWindowActive(list()));
        while (list()->first_row() < 151) list()->BT_DownClick();
        FieldEdit* f = list()->field(10, kValue);
        QCOMPARE(list()->field(10, kNumber)->text(), QString("160"));
        QCOMPARE(f->text(), QString("568"));
        QVERIFY(f->isReadOnly());
        QTest::mouseClick(f, Qt::LeftButton);
        f->selectAll();
        QTest::keyClicks(f, "450", Qt::NoModifier, kKeyDelay);
        QTest::keyClick(f, Qt::Key_Return);
        QCOMPARE(f->text(), QString("568"));
        // The voltage page shows the rated voltage and its reaction word, and takes no click.
        t->windows.open("VoltageForm");
        auto* voltage = static_cast<TablePage*>(t->windows.find("VoltageForm"));
        QCOMPARE(voltage->field("Edit2")->text(), QString("568"));
        QTest::mouseClick(voltage->findChild<QWidget*>("Label26"), Qt::LeftButton);
        for (const auto& [row, v] : kel) QCOMPARE(t->state.grid1.cell(kValue, row), QString::number(v));
        QTest::qWait(700);

        t->dialogs.files = {t->start.filePath("saved.kdx")};
        QTest::mouseClick(diary()->save_dia, Qt::LeftButton);
        QStringList written;  // the file's lines as a save writes them: hexadecimal in capitals
        for (const QString& l : lines)
            if (!l.startsWith(';')) written << l.section(';', 0, 0).toUpper() + ";" + l.section(';', 1);
        QCOMPARE(fixtures::read_lines(t->start.filePath("saved.kdx")), written);
        QCOMPARE(boxes_from(0), QStringList{});
        // Booked as taken over, from no value: the file never gave one.
        QCOMPARE(booked(160), QStringList{"DG1: Par. 160 changed. From n.a. to 568"});
    }
};

QTEST_MAIN(TypingDuringTransferTest)
#include "tst_typing_during_transfer.moc"
