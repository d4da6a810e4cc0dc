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
#include "core/model/integer_text.h"
#include "core/model/kel_link.h"
#include "core/page_def.h"
#include "core/screen.h"
#include "tests/support/controller_simulator.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/program_link.h"
#include "tests/support/test_app.h"
#include "tools/paralist.h"

#include <QtTest>
#include <map>

using namespace expected;

namespace {
enum class Transfer { DownloadNo, DownloadYes, Update, ReadBack };
enum class Where { ListRow, PageAmongListRows, PageOutsideListRows };
enum class Typed { Valid, OutOfLimits, NoNumber };

const QString kept_one =
    "Parameter %1 was changed during the download and keeps the value typed; the KEL holds another value.";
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
        return {1,
                "300",
                "321",
                "450",
                "900",
                "4x",
                "Parameter 1  ANSI 50: Instantaneous Overcurrent (Step 1)[%] outside from the limits (100...800)."};
    case Where::PageAmongListRows:
        return {19,
                "110",
                "111",
                "120",
                "160",
                "1x",
                "Parameter 19  ANSI 59: Overvoltage [%] outside from the limits (100...150)."};
    case Where::PageOutsideListRows:
        return {27,
                "105",
                "104",
                "110",
                "130",
                "1x",
                "Parameter 27  ANSI 81H: Overfrequency [%] outside from the limits (100...120)."};
    }
    return {};
}

// What the person does during a download: Par. 1 typed in the list and ended with Return,
// Par. 19 typed on the voltage page and ended with Tab, or that page's "Trip" of word 110
// (DG1 $0007) clicked.
enum class Act { TypedInList, TypedOnPage, Clicked };
// When, against the answer to the question: done before it (while it is open), begun before
// it and ended after it, or done after it.
enum class When { BeforeTheAnswer, BegunBeforeEndedAfter, AfterTheAnswer };
constexpr int kWord = 110;
constexpr int kKelWord = 0x0107;
}  // namespace
Q_DECLARE_METATYPE(Transfer)
Q_DECLARE_METATYPE(Where)
Q_DECLARE_METATYPE(Typed)
Q_DECLARE_METATYPE(Act)
Q_DECLARE_METATYPE(When)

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

    // The controller holds DG1's values, except rows 1, 19 and 27 (and those given).
    void fill_controller(const std::map<int, int>& also = {}) {
        sim->fill(kStart, 192, [this, also](int k) {
            for (Where w : {Where::ListRow, Where::PageAmongListRows, Where::PageOutsideListRows})
                if (target(w).row == k) return target(w).kel.toInt();
            if (also.count(k)) return also.at(k);
            return integer_text::parse(t->state.grid1.cell(kValue, k)).value_or(0) & 0xFFFF;
        });
    }
    // The person's act, begun (the field reached and typed into, or the label clicked) and
    // ended (Return or Tab; nothing for a click).
    struct Acting {
        TypingDuringTransferTest* test;
        Act act;
        FieldEdit* field = nullptr;
        void begin() {
            if (act == Act::Clicked) {
                test->t->windows.open("VoltageForm");
                auto* voltage = static_cast<TablePage*>(test->t->windows.find("VoltageForm"));
                QVERIFY(QTest::qWaitForWindowActive(voltage));
                QTest::mouseClick(voltage->bit("Label27"), Qt::LeftButton);
                return;
            }
            field = test->open_field(act == Act::TypedInList ? Where::ListRow : Where::PageAmongListRows);
            QVERIFY(field);
            QTest::mouseClick(field, Qt::LeftButton);
            QTest::qWait(kKeyDelay);
            field->selectAll();
            QTest::keyClicks(field, typed(), Qt::NoModifier, kKeyDelay);
        }
        void end() {
            if (field) QTest::keyClick(field, act == Act::TypedInList ? Qt::Key_Return : Qt::Key_Tab);
        }
        int row() const { return act == Act::Clicked ? kWord : target(where()).row; }
        QString kel() const { return act == Act::Clicked ? integer_text::word_text(kKelWord) : target(where()).kel; }
        QString typed() const { return target(where()).valid; }
        // What the row holds once the act has ended.
        QString given() const { return act == Act::Clicked ? QString("$0005") : typed(); }
        Where where() const { return act == Act::TypedInList ? Where::ListRow : Where::PageAmongListRows; }
    };
    void save() {
        t->dialogs.files = {t->start.filePath("saved.kdx")};
        QTest::mouseClick(diary()->save_dia, Qt::LeftButton);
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
        out.removeAll(kTakeOver);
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
        fill_controller();
        sim->set_latency(120);
        link_program_to(*t, *sim);
        t->dialogs.clear();
    }
    void cleanup() {
        end_program(*t);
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
        const QList<std::pair<const char*, Where>> wheres = {
            {"list row", Where::ListRow},
            {"page field among the list's rows", Where::PageAmongListRows},
            {"page field outside them", Where::PageOutsideListRows}};
        const QList<std::pair<const char*, Typed>> texts = {
            {"valid", Typed::Valid}, {"out of limits", Typed::OutOfLimits}, {"no number", Typed::NoNumber}};
        for (const auto& [tn, transfer] : transfers)
            for (const auto& [wn, where] : wheres)
                for (const auto& [xn, typed] : texts)
                    QTest::addRow("%s, %s, %s", tn, wn, xn) << transfer << where << typed;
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
            sim->set_latency_from(ControllerSimulator::Kind::Read, sim->count(ControllerSimulator::Kind::Read) + 1,
                                  120);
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
        save();

        // One box at most, at the end of the entry; after a Yes, the end of the download
        // names the row that keeps what was typed.
        QStringList said = boxes_from(typing_began);
        QStringList expected = typed == Typed::Valid         ? QStringList{}
                               : typed == Typed::OutOfLimits ? QStringList{to.warning}
                                                             : QStringList{kInvalid};
        if (yes && typed != Typed::NoNumber) expected << kept_one.arg(to.row);
        QCOMPARE(said, expected);
        const QString line = QString("DG1: Par. %1 changed. From %2 to ").arg(to.row);
        if (yes && typed == Typed::NoNumber) {
            // The entry refused gave nothing: the take-over brings the KEL's value.
            QCOMPARE(saved(to.row), to.kel);
            QCOMPARE(booked(to.row), QStringList{line.arg(to.file) + to.kel});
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
    // taken after the take-over stores what was typed, the person's latest act, and one box
    // then names the row.
    void an_entry_open_across_the_take_over_data() {
        QTest::addColumn<Where>("where");
        QTest::addColumn<QString>("before");  // typed before the take-over
        QTest::addColumn<bool>("returned");   // Return too, its box open across the take-over
        QTest::addColumn<QString>("after");   // typed after it
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("boxes");
        const QString dg1_27 = "DG1: Par. 27 changed. From %1 to %2";
        const QString error = integer_text::conversion_error(27, "1-2");
        const QString warning = target(Where::PageOutsideListRows).warning;
        const QString kept = kept_one.arg(27);
        QTest::newRow("no number, its box open") << Where::PageOutsideListRows << "1-2" << true << ""
                                                 << "104" << dg1_27.arg(105).arg(104) << QStringList{error};
        QTest::newRow("refused in the list, its box open")
            << Where::ListRow << "4x" << true << ""
            << "321"
            << "DG1: Par. 1 changed. From 300 to 321" << QStringList{kInvalid};
        QTest::newRow("typed on after it, taken") << Where::PageOutsideListRows << "11" << false << "0"
                                                  << "110" << dg1_27.arg(104).arg(110) << QStringList{kept};
        QTest::newRow("typed on after it, refused") << Where::PageOutsideListRows << "1" << false << "x"
                                                    << "104" << dg1_27.arg(105).arg(104) << QStringList{kInvalid};
        QTest::newRow("typed before it, Return after it") << Where::PageOutsideListRows << "110" << false << ""
                                                          << "110" << dg1_27.arg(104).arg(110) << QStringList{kept};
        QTest::newRow("typed before it out of limits, Return after it")
            << Where::PageOutsideListRows << "130" << false << ""
            << "130" << dg1_27.arg(104).arg(130) << QStringList{warning, kept};
    }
    void an_entry_open_across_the_take_over() {
        QFETCH(Where, where);
        QFETCH(QString, before);
        QFETCH(bool, returned);
        QFETCH(QString, after);
        QFETCH(QString, value);
        QFETCH(QString, line);
        QFETCH(QStringList, boxes);
        const Target to = target(where);
        int held = 0;
        t->dialogs.on_message = [&](const QString& text) {
            if (text == kTakeOver || !link().downloading()) return;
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
        QTest::qWait(700);
        QCOMPARE(boxes_from(typing_began), boxes);
        QCOMPARE(booked(to.row), QStringList{line});
        save();
        QCOMPARE(saved(to.row), value);
    }

    // With "Yes" the person's latest act wins. What is typed or clicked after the question
    // has been answered stays when the download ends, and one box then names the row; what
    // was done before the answer, while the question was open, the KEL's value replaces. An
    // entry begun before the answer and ended after it counts as after. With "No" nothing is
    // taken over. The diary books what happened to the row, and the file saved holds it.
    void the_latest_act_wins_data() {
        QTest::addColumn<Act>("act");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<When>("when");
        const QList<std::pair<const char*, Act>> acts = {{"typed in the list", Act::TypedInList},
                                                         {"typed on a page", Act::TypedOnPage},
                                                         {"a bit clicked", Act::Clicked}};
        const QList<std::pair<const char*, When>> whens = {
            {"before the answer", When::BeforeTheAnswer},
            {"begun before the answer, ended after", When::BegunBeforeEndedAfter},
            {"after the answer", When::AfterTheAnswer}};
        for (const auto& [an, act] : acts)
            for (bool yes : {true, false})
                for (const auto& [wn, when] : whens)
                    if (act != Act::Clicked || when != When::BegunBeforeEndedAfter)
                        QTest::addRow("%s, %s, %s", an, yes ? "Yes" : "No", wn) << act << yes << when;
    }
    void the_latest_act_wins() {
        QFETCH(Act, act);
        QFETCH(bool, yes);
        QFETCH(When, when);
        fill_controller({{kWord, kKelWord}});
        Acting a{this, act};
        t->dialogs.answers = {yes};
        t->dialogs.on_question = [&](const QString&) {
            QVERIFY(QTest::qWaitFor([&] { return link().downloading(); }, 5000));
            if (when == When::AfterTheAnswer) return;
            a.begin();
            if (when == When::BeforeTheAnswer) a.end();
        };
        connection()->Panel1Click();
        QTRY_VERIFY_WITH_TIMEOUT(t->dialogs.answers.empty(), 10000);
        QVERIFY(link().downloading());
        if (when == When::AfterTheAnswer) a.begin();
        if (when != When::BeforeTheAnswer) a.end();
        QVERIFY(link().downloading());
        QCOMPARE(t->state.grid1.cell(kValue, a.row()), a.given());

        sim->set_latency(0);
        QTRY_VERIFY_WITH_TIMEOUT(!link().downloading(), 15000);
        QTest::qWait(700);
        const bool taken_over = yes && when == When::BeforeTheAnswer;
        const QString value = taken_over ? a.kel() : a.given();
        QCOMPARE(t->state.grid1.cell(kValue, a.row()), value);
        if (a.field) QTRY_COMPARE_WITH_TIMEOUT(a.field->text(), value, 3000);
        QCOMPARE(boxes_from(0), yes && !taken_over ? QStringList{kept_one.arg(a.row())} : QStringList{});
        const QStringList lines = booked(a.row());
        QVERIFY2(!lines.isEmpty() && lines.last().endsWith(" to " + value), qPrintable(lines.join(" | ")));
        if (!taken_over) QCOMPARE(lines.size(), 1);
        for (const QString& l : lines)
            QVERIFY2(l.startsWith(QString("DG1: Par. %1 changed. From ").arg(a.row())) &&
                         (l.endsWith(" to " + a.given()) || l.endsWith(" to " + a.kel())),
                     qPrintable(l));
        save();
        QCOMPARE(saved(a.row()), value);
        // Every other row the KEL holds otherwise is taken over with Yes.
        for (Where other : {Where::ListRow, Where::PageAmongListRows, Where::PageOutsideListRows})
            if (target(other).row != a.row())
                QCOMPARE(saved(target(other).row), yes ? target(other).kel : target(other).file);
    }

    // The box at the end of a "Yes" download names, in one, every row typed into since the
    // answer whose value differs from the KEL's; a row typed to the KEL's own value is not
    // named. Each row keeps what was typed.
    void one_box_names_the_rows_that_keep_a_typed_value() {
        sim->set_latency(400);  // time for three entries
        t->dialogs.answers = {true};
        connection()->Panel1Click();
        QTRY_VERIFY_WITH_TIMEOUT(t->dialogs.answers.empty(), 10000);
        QVERIFY(link().downloading());
        for (Where w : {Where::ListRow, Where::PageAmongListRows, Where::PageOutsideListRows}) {
            FieldEdit* f = open_field(w);
            QVERIFY(f);
            QTest::mouseClick(f, Qt::LeftButton);
            f->selectAll();
            // Par. 27 typed to what the KEL holds.
            QTest::keyClicks(f, w == Where::PageOutsideListRows ? target(w).kel : target(w).valid, Qt::NoModifier,
                             kKeyDelay);
            QTest::keyClick(f, Qt::Key_Return);
        }
        QVERIFY(link().downloading());
        sim->set_latency(0);
        QTRY_VERIFY_WITH_TIMEOUT(!link().downloading(), 15000);
        QTest::qWait(700);
        QCOMPARE(boxes_from(0), QStringList{"Parameters 1 and 19 were changed during the download and keep the values "
                                            "typed; the KEL holds other values."});
        save();
        QCOMPARE(saved(1), target(Where::ListRow).valid);
        QCOMPARE(saved(19), target(Where::PageAmongListRows).valid);
        QCOMPARE(saved(27), target(Where::PageOutsideListRows).kel);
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
        const QStringList lines =
            fixtures::without(fixtures::read_lines(fixtures::sample_dir() + "/plant/DG1.kdx"), missing);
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

        save();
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
