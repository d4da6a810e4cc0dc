// A "Yes" to the question at connect puts the controller's values into the table while a
// window may be open: every window shown shows them once they are taken over, whether the
// answer came while the download ran or after it had ended, and stays the shown one. A
// field being typed into meanwhile keeps what is typed until its entry ends.
#include "app/create_windows.h"
#include "core/connection_form.h"
#include "core/main_form.h"
#include "core/model/integer_text.h"
#include "core/model/kel_link.h"
#include "core/page_def.h"
#include "core/screen.h"
#include "devices/bb_frame.h"
#include "devices/overview_page.h"
#include "tests/support/controller_simulator.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/program_link.h"
#include "tests/support/test_app.h"
#include "tools/bit_mask_editor.h"
#include "tools/compare_page.h"
#include "tools/paralist.h"
#include "tools/search_page.h"

#include <QCheckBox>
#include <QtTest>

namespace {
// The controller holds the values of the plant's DG1 (the device shown), but these.
const QMap<int, QString> kController = {{1, "350"}, {19, "120"}, {161, "$0502"}, {166, "200"}};
constexpr int kKeyDelay = 120;
}  // namespace

class TakeOverTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> t;
    std::unique_ptr<ControllerSimulator> sim;
    QHash<int, int> file;  // DG1's values

    // The controller holds DG1's values, but those of kController and those given.
    void fill_controller(const QHash<int, int>& also = {}) {
        sim->fill(0x0670, 192, [this, also](int k) {
            if (also.contains(k)) return also[k];
            return kController.contains(k) ? *integer_text::parse(kController[k]) : file.value(k);
        });
    }

    TMainForm* main() const { return t->windows.get<TMainForm>("MainForm"); }
    TForm1* connection() const { return t->windows.get<TForm1>("Form1"); }
    KelLink& link() const { return connection()->link(); }
    TablePage* page(const QString& name) const { return t->windows.get<TablePage>(name); }

    // The window opened as the user opens it, before connecting.
    void open(const QString& window) {
        QVERIFY(t->windows.open(window));
        if (window == "SearchADV") {
            auto* search = t->windows.get<TSearchADV>(window);
            search->Edit67->setText("59");
            search->search();
        }
    }
    // What it shows of the parameter the controller holds otherwise.
    QString shown(const QString& window) const {
        if (window == "VoltageForm") return page(window)->field("Edit1")->text();  // 19
        if (window == "GraphicForm") return page(window)->field("Edit1")->text();  // 161, high byte
        if (window == "Devicetypeform") return page(window)->label("Label18")->text();
        if (window == "SearchADV") {
            auto* search = t->windows.get<TSearchADV>(window);
            for (int r = 0; r < 15; ++r)
                if (search->field(r, kNumber)->text() == "19") return search->field(r, kValue)->text();
            return "(19 not shown)";
        }
        if (window == "paralist") return t->windows.get<Tparalist>(window)->field(1, kValue)->text();  // 1
        if (window == "compareform") return t->windows.get<Tcompareform>(window)->field(1, 2)->text();
        if (window == "Overviewform") return t->windows.get<TOverviewform>(window)->frame(1)->ldevice_number->text();
        return {};
    }
    // Connects; the question is answered Yes while the download runs, or once it has ended
    // (and what is shown then has been looked at).
    void connect_and_take_over(bool late, const std::function<void()>& read_not_taken = {}) {
        t->dialogs.answers = {true};
        if (late)
            t->dialogs.on_question = [this, read_not_taken](const QString&) {
                QVERIFY(QTest::qWaitFor([this] { return !link().downloading(); }, 20000));
                QTest::qWait(200);
                if (read_not_taken) read_not_taken();
            };
        connection()->Panel1Click();
        QTRY_VERIFY_WITH_TIMEOUT(t->state.link.device_connected, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!link().downloading() && t->dialogs.answers.empty(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(t->state.grid1.cell(kValue, 166), kController[166], 5000);
    }

private slots:
    void init() {
        set_screen_override(1200);
        t = std::make_unique<TestApp>();
        create_windows(t->app);
        t->dialogs.files = {fixtures::sample_dir() + "/plant"};
        main()->load_project_click();
        QCOMPARE(t->state.project_devices[1].name, QString("DG1"));
        file.clear();
        for (const QString& line : fixtures::read_lines(t->state.project_devices[1].path))
            if (const auto v = integer_text::parse(line.section(',', 1, 1).trimmed()))
                file[line.section(',', 0, 0).toInt()] = *v;
        sim = std::make_unique<ControllerSimulator>();
        QVERIFY(sim->ok());
        fill_controller();
        link_program_to(*t, *sim);  // the smaller variant: 192 parameters
        t->dialogs.clear();
    }
    void cleanup() {
        end_program(*t);
        t.reset();
        sim.reset();
        set_screen_override(0);
    }

    void the_shown_window_shows_what_was_taken_over_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("late");  // Yes once the download has ended
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        const struct {
            const char* row;
            const char* window;
            const char* before;
            const char* after;
        } windows[] = {
            {"a function page", "VoltageForm", "110", "120"},
            {"a device page", "GraphicForm", "1", "5"},
            {"the device-type page", "Devicetypeform", "Dieselgenerator", "Shaftgenerator"},
            {"the search", "SearchADV", "110", "120"},
            {"the list", "paralist", "300", "350"},
            {"the comparison", "compareform", "300", "350"},
            {"the overview", "Overviewform", "1", "5"},
        };
        for (const auto& w : windows)
            for (bool late : {false, true})
                QTest::newRow(qPrintable(QString(w.row) + (late ? ", Yes after the download" : ", Yes during it")))
                    << w.window << late << w.before << w.after;
    }
    void the_shown_window_shows_what_was_taken_over() {
        QFETCH(QString, window);
        QFETCH(bool, late);
        QFETCH(QString, before);
        QFETCH(QString, after);
        open(window);
        QCOMPARE(shown(window), before);
        QObject* shown_page = t->state.actual_page_form.data();
        t->dialogs.clear();
        bool looked = false;
        connect_and_take_over(late, [&] {
            QCOMPARE(shown(window), before);  // read, not yet taken over
            looked = true;
        });
        QCOMPARE(looked, late);
        QTRY_COMPARE_WITH_TIMEOUT(shown(window), after, 3000);
        QVERIFY(t->windows.find(window)->isVisible());
        QCOMPARE(t->state.actual_page_form.data(), shown_page);
        QCOMPARE(t->dialogs.texts(), QStringList{expected::kTakeOver});
    }

    // A bit-mask editor open while the values are taken over: the word it showed of its row
    // is gone, so it shows the KEL's word, and its write-back writes what it shows then and
    // shows it at once in the list's and the search's rows. The list's editor on Par. 91
    // (DG1 $0000, the KEL $FF02), the search's on the reaction word of "81H", Par. 114 (DG1
    // $0003, the KEL $C67B); the list and the search both show the row.
    void an_open_bit_mask_editor_shows_the_word_taken_over_data() {
        QTest::addColumn<bool>("from_search");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("dg1");
        QTest::addColumn<QString>("ticked");  // "Bit 0" ticked (or unticked) before the take-over
        QTest::addColumn<QString>("kel");
        QTest::addColumn<QString>("written");  // "Bit 0" ticked after it, then written back
        QTest::newRow("the list's editor") << false << 91 << "$0000"
                                           << "$0001"
                                           << "$FF02"
                                           << "$FF03";
        QTest::newRow("the search's editor") << true << 114 << "$0003"
                                             << "$0002"
                                             << "$C67B"
                                             << "$C67A";
    }
    void an_open_bit_mask_editor_shows_the_word_taken_over() {
        QFETCH(bool, from_search);
        QFETCH(int, row);
        QFETCH(QString, dg1);
        QFETCH(QString, ticked);
        QFETCH(QString, kel);
        QFETCH(QString, written);
        fill_controller({{91, 0xFF02}, {114, 0xC67B}});
        sim->set_latency(120);
        auto* list = t->windows.get<Tparalist>("paralist");
        auto* search = t->windows.get<TSearchADV>("SearchADV");
        t->dialogs.answers = {true};
        connection()->Panel1Click();
        QTRY_VERIFY_WITH_TIMEOUT(link().downloading() && t->dialogs.answers.empty(), 5000);

        // Both windows show the row: the list in its eleventh row, the search on its code.
        QVERIFY(t->windows.open("paralist"));
        while (list->first_row() < row - 10) list->BT_DownClick();
        FieldEdit* in_list = list->field(11, kValue);
        QCOMPARE(list->field(11, kNumber)->text(), QString::number(row));
        QVERIFY(t->windows.open("SearchADV"));
        search->Edit67->setText(from_search ? "81H" : "67N");
        search->search();
        FieldEdit* in_search = search->field(from_search ? 11 : 0, kValue);  // F1, or S1
        QCOMPARE(search->field(from_search ? 11 : 0, kNumber)->text(), QString::number(row));
        QCOMPARE(in_list->text(), dg1);
        QCOMPARE(in_search->text(), dg1);

        BitMaskEditor* editor = nullptr;
        if (from_search) {
            QTest::mouseDClick(in_search, Qt::LeftButton);
            editor = t->windows.get<BitMaskEditor>("Bitmasksearchform");
        } else {
            QTest::mouseDClick(in_list, Qt::LeftButton);
            editor = t->windows.get<BitMaskEditor>("Form2");
        }
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->Edit1->text(), dg1);
        QCheckBox* bit0 = editor->box(9);
        QCOMPARE(bit0->text().trimmed(), QString("Bit 0"));
        QTest::mouseClick(bit0, Qt::LeftButton);
        QCOMPARE(editor->Edit1->text(), ticked);
        QVERIFY(link().downloading());

        QTRY_COMPARE_WITH_TIMEOUT(t->state.grid1.cell(kValue, row), kel, 20000);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->Edit1->text(), kel);
        const int word = *integer_text::parse(kel);
        for (int n = 1; n <= 16; ++n) QCOMPARE(editor->box(n)->isChecked(), bool(word & BitMaskEditor::bit_of_box(n)));
        QTRY_COMPARE_WITH_TIMEOUT(in_list->text(), kel, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(in_search->text(), kel, 3000);

        QTest::mouseClick(bit0, Qt::LeftButton);
        QCOMPARE(editor->Edit1->text(), written);
        QTest::mouseClick(editor->write_back, Qt::LeftButton);
        QCOMPARE(t->state.grid1.cell(kValue, row), written);
        QCOMPARE(in_list->text(), written);
        QCOMPARE(in_search->text(), written);
        QTest::qWait(700);
        const QStringList lines = t->state.diary.filter(QString(": Par. %1 changed.").arg(row));
        QVERIFY2(!lines.isEmpty() &&
                     lines.last() == QString("DG1: Par. %1 changed. From %2 to %3").arg(row).arg(kel, written),
                 qPrintable(lines.join(" | ")));
        for (const QString& l : lines) QVERIFY2(!l.endsWith(" to " + ticked), qPrintable(l));
        // Written after the take-over: no box names it.
        QCOMPARE(t->dialogs.texts(), QStringList{expected::kTakeOver});
    }

    // The transformer page open on its "3/3", a value typed into the alarm limit (Par. 321,
    // beyond the 192 parameters the controller gives) while the download runs, the entry
    // still open when the values are taken over: the field keeps what is typed, the table
    // holds it, and nothing is said. Once the entry ends, the page shows the controller's
    // values, the typed one stays and is booked once.
    void a_field_being_typed_into_keeps_its_entry() {
        sim->set_latency(120);
        QVERIFY(t->windows.open("TrasformerForm"));
        TablePage* p = page("TrasformerForm");
        p->show_part(3);
        FieldEdit* limit = p->field("Edit1", 3);
        QCOMPARE(limit->text(), QString("20"));
        QCOMPARE(p->field("Edit6")->text(), QString("100"));  // Par. 166
        t->dialogs.answers = {true};
        connection()->Panel1Click();
        QTRY_VERIFY_WITH_TIMEOUT(sim->count(ControllerSimulator::Kind::Read) >= 2, 5000);
        QVERIFY(link().downloading());
        QTest::mouseClick(limit, Qt::LeftButton);
        QVERIFY(limit->hasFocus());
        limit->selectAll();
        QTest::keyClicks(limit, "35", Qt::NoModifier, kKeyDelay);
        QTRY_VERIFY_WITH_TIMEOUT(!link().downloading(), 20000);
        QCOMPARE(t->state.grid1.cell(kValue, 166), kController[166]);
        QTest::qWait(500);
        QCOMPARE(limit->text(), QString("35"));
        QCOMPARE(t->state.grid1.cell(kValue, 321), QString("35"));
        QCOMPARE(t->state.open_entries.size(), 1);
        QCOMPARE(t->dialogs.texts(), QStringList{expected::kTakeOver});

        QTest::keyClick(limit, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(p->field("Edit6")->text(), kController[166], 3000);
        QCOMPARE(limit->text(), QString("35"));
        QCOMPARE(t->state.grid1.cell(kValue, 321), QString("35"));
        QTRY_COMPARE_WITH_TIMEOUT(t->state.diary.filter(": Par. 321 changed.").size(), 1, 3000);
        QVERIFY2(t->state.diary.filter(": Par. 321 changed.").first().endsWith("From 20 to 35"),
                 qPrintable(t->state.diary.filter(": Par. 321 changed.").first()));
        QCOMPARE(t->dialogs.texts(), QStringList{expected::kTakeOver});
    }
};

QTEST_MAIN(TakeOverTest)
#include "tst_take_over.moc"
