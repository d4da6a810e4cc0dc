// The search by ANSI code: what each code shows, codes that find nothing, edits through the
// result rows, the bit-word rows and "Code info".
#include "app/create_windows.h"
#include "core/diary_form.h"
#include "core/page_form.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/page_test.h"
#include "tools/search_page.h"

#include <QComboBox>
#include <QtTest>

using namespace expected;

namespace {
// Text of the message a search that finds nothing shows; the tests compare it word for word with
// the dialog texts.
const QString kUnknown = "This ANSI Code does not exist in the Tarvelo!";

// The whole program as start-up builds it, with a device of the sample plant loaded, so
// "Code info" meets every page the program has and finds nothing for those it lacks.
struct WholeProgram {
    TestApp t;
    // Writes a picture of the given size as Bilder/BG.bmp under the start folder before
    // create_windows runs, so any part whose background loads that file takes that size. The
    // device file is handed over as the answer to the next file dialog, and the dialogs are
    // cleared afterwards so later checks see only what the test itself causes.
    explicit WholeProgram(QSize picture) {
        QDir(t.start.path()).mkpath("Bilder");
        QImage bg(picture, QImage::Format_RGB32);
        bg.fill(Qt::darkGreen);
        bg.save(t.start.path() + "/Bilder/BG.bmp");
        create_windows(t.app);
        t.dialogs.files = {fixtures::sample_dir() + "/plant/DG1.kdx"};
        t.windows.get<TMainForm>("MainForm")->load_file();
        t.dialogs.clear();
    }
    // Deletes every window the registry lists, since create_windows made them all here.
    ~WholeProgram() { qDeleteAll(t.windows.all()); }
    // Can be null if start-up made no "SearchADV" window; code_info_opens_the_page_of_the_code
    // checks for that.
    TSearchADV* search() { return t.windows.get<TSearchADV>("SearchADV"); }
};

// "1 3 - 7": the parameter numbers of the rows, a dash for a row without one.
QStringList numbers(const QString& rows) {
    // Splitting on single blanks gives one entry per row, so a rows string needs exactly one token
    // per row, 15 for S1..S6 T1..T5 F1..F4; "1 3 -" becomes {"1", "3", ""}, matching an empty
    // kNumber field.
    QStringList out = rows.split(' ');
    for (QString& n : out)
        if (n == "-") n.clear();
    return out;
}
}  // namespace

// search is a reference to the base's page pointer, not a copy, so it always names whatever page
// currently holds.
class SearchPageTest : public PageTest<TSearchADV> {
    Q_OBJECT
    TSearchADV*& search = page;
    QStringList stand_ins() const override { return {"Bitmasksearchform"}; }
    // 512 parameter lines, so every parameter a code below shows (up to 190) exists in the table.
    void fill_table() override { load(fixtures::parameter_lines(512)); }

    // Queues the file as the answer to the open dialog, loads it through the main window, then
    // clears the dialogs so neither the queued answer nor any load message reaches a later check.
    void load(const QStringList& lines) {
        t->dialogs.files = {fixtures::write_file(t->start.path(), "G1.kdx", lines)};
        main->load_file();
        t->dialogs.clear();
    }
    void enter(const QString& code) { enter_into(search, code); }
    // Empty for a row without a parameter; toInt then gives 0, which the callers use as "no
    // parameter".
    QString number(int r) { return search->field(r, kNumber)->text(); }
    QStringList shown_numbers() { return rows_of(search); }
    // A snapshot of cell(r) for every row from 0 through kLastRow, taken before and after an
    // action to prove that no other parameter changed.
    QStringList column_2() {
        QStringList out;
        for (int r = 0; r <= kLastRow; ++r) out << cell(r);
        return out;
    }
    // Maps a row name such as "S1" or "F3" to its index through TSearchADV::row_name; qFatal stops
    // the run on a misspelt name, so no return value is needed after it.
    int row_of(const QString& name) {
        for (int r = 0; r < TSearchADV::kRows; ++r)
            if (TSearchADV::row_name(r) == name) return r;
        qFatal("no row %s", qPrintable(name));
    }

private slots:
    void before_any_search_every_row_is_empty() {
        main->search_click();
        QVERIFY(search->isVisible());
        // Opening the search must also make it the program's current page.
        QCOMPARE(t->state.actual_page_form.data(), search);
        QCOMPARE(search->Edit67->text(), QString("Code..."));
        // Every row and every one of its six columns must be empty until a first search.
        for (int r = 0; r < TSearchADV::kRows; ++r)
            for (int c = 0; c < 6; ++c) QVERIFY(search->field(r, c)->text().isEmpty());
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Each rows string lists the parameter number of every row in the order S1..S6, T1..T5,
    // F1..F4. For "50": S1=1, S2=3, T1=2, T2=4, T3=100, F1=101, F2=102, and every other row empty.
    void a_code_shows_its_rows_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("rows");  // S1..S6 T1..T5 F1..F4
        QTest::newRow("50") << "50"
                            << "1 3 - - - - 2 4 100 - - 101 102 - -";
        QTest::newRow("50S") << "50S"
                             << "5 - - - - - 6 - - - - 103 - - -";
        QTest::newRow("51") << "51"
                            << "7 9 - - - - 8 10 81 82 - 104 105 141 142";
        QTest::newRow("51LR") << "51LR"
                              << "- - - - - - 100 - - - - - - - -";
        QTest::newRow("46") << "46"
                            << "11 13 - - - - 12 14 - - - 106 107 - -";
        QTest::newRow("27") << "27"
                            << "15 17 - - - - 16 18 - - - 108 109 - -";
        QTest::newRow("59") << "59"
                            << "19 21 - - - - 20 22 - - - 110 111 - -";
        QTest::newRow("81L") << "81L"
                             << "23 25 - - - - 24 26 - - - 112 113 - -";
        QTest::newRow("81H") << "81H"
                             << "27 29 - - - - 28 30 - - - 114 115 - -";
        QTest::newRow("32") << "32"
                            << "31 33 - - - - 32 34 - - - 116 117 - -";
        QTest::newRow("51N") << "51N"
                             << "47 49 - - - - 48 50 - - - 124 125 - -";
        QTest::newRow("59N") << "59N"
                             << "51 53 - - - - 52 54 - - - 126 127 - -";
        QTest::newRow("40") << "40"
                            << "55 57 - - - - 56 58 - - - 128 129 - -";
        QTest::newRow("37") << "37"
                            << "59 61 - - - - 60 62 - - - 130 131 - -";
        QTest::newRow("67N") << "67N"
                             << "91 - - - - - - - - - - - - - -";
        QTest::newRow("87") << "87"
                            << "94 95 96 97 98 99 132 - - - - - - - -";
        QTest::newRow("66") << "66"
                            << "- - - - - - - - - - - 141 142 143 -";
        QTest::newRow("47") << "47"
                            << "- - - - - - - - - - - 146 - - -";
        QTest::newRow("25") << "25"
                            << "181 182 183 184 - - - - - - - - - - -";
        QTest::newRow("76") << "76"
                            << "- - - - - - 190 - - - - 189 - - -";
    }
    void a_code_shows_its_rows() {
        QFETCH(QString, code);
        QFETCH(QString, rows);
        // Gives parameter 190's kLoaded cell a text of its own, so the row "76" shows must copy
        // that column from the table; a row filled from anywhere else would fail the check below.
        t->state.grid1.set_cell(kLoaded, 190, "as read");
        main->search_click();
        enter(code);
        QCOMPARE(shown_numbers(), numbers(rows));
        const ParameterTable& g = t->state.grid1;
        for (int r = 0; r < TSearchADV::kRows; ++r) {
            // p is 0 for a row without a parameter; every column from kLoaded through kDescription
            // of that row must then be empty, and otherwise equal the table's cell for p.
            const int p = number(r).toInt();
            for (int c = kLoaded; c <= kDescription; ++c)
                QCOMPARE(search->field(r, c)->text(), p ? g.cell(c, p) : QString());
        }
        // The last code found is kept; a later miss puts it back into the field.
        QCOMPARE(search->last_found_code, code);
        QCOMPARE(search->Edit67->text(), code);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Each finds nothing: the message, the last code found back in the field, the rows as
    // they were and no value changed.
    void a_text_that_is_no_code_finds_nothing_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("entry");  // what the field holds when Enter is pressed
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("a blank after the code") << "51N "
                                                << "51N ";
        QTest::newRow("a blank before the code") << " 51N"
                                                 << " 51N";
        QTest::newRow("lower case") << "51n"
                                    << "51n";
        QTest::newRow("not in the table") << "99"
                                          << "99";
        QTest::newRow("40 characters, 4 taken") << QString("2727").repeated(10) << "2727";
    }
    void a_text_that_is_no_code_finds_nothing() {
        QFETCH(QString, typed);
        QFETCH(QString, entry);
        main->search_click();
        // A first hit sets the last code and the rows that every miss must leave as they were.
        enter("27");
        const QStringList before = column_2();
        // The click empties the field, so the typed text alone is entered.
        QTest::mouseClick(search->Edit67, Qt::LeftButton);
        QTest::keyClicks(search->Edit67, typed);
        QCOMPARE(search->Edit67->text(), entry);
        QTest::keyClick(search->Edit67, Qt::Key_Return);
        QCOMPARE(t->dialogs.texts(), QStringList{kUnknown});
        QCOMPARE(search->Edit67->text(), QString("27"));
        QCOMPARE(shown_numbers(), numbers("15 17 - - - - 16 18 - - - 108 109 - -"));
        QCOMPARE(column_2(), before);
    }

    // The field still holds the laid-out "Code...", which is no code. With no earlier hit there is
    // no last code to put back, so the field ends up empty.
    void an_unknown_code_before_any_hit_leaves_the_field_empty() {
        main->search_click();
        QTest::keyClick(search->Edit67, Qt::Key_Return);  // "Code..." as laid out
        QCOMPARE(t->dialogs.texts(), QStringList{kUnknown});
        QCOMPARE(search->Edit67->text(), QString());
        QCOMPARE(shown_numbers(), numbers("- - - - - - - - - - - - - - -"));
    }

    // The fixture's value of each parameter is its own number. So "47" stored after "7a" means the
    // old value stayed, and "$00ff" coming back as "$00FF" shows hex text is stored upper-cased.
    void typing_into_a_result_row_stores_with_the_checks_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("parameter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("messages");
        const QString over47 = "Parameter 47  Parameter 47 [s] outside from the limits (0...1000).";
        QTest::newRow("within the limits") << "51N"
                                           << "S1" << 47 << "150"
                                           << "150" << QStringList{};
        QTest::newRow("outside, warned once at the end") << "51N"
                                                         << "S1" << 47 << "1500"
                                                         << "1500" << QStringList{over47};
        QTest::newRow("letters refused at the end") << "51N"
                                                    << "S1" << 47 << "7a"
                                                    << "47" << QStringList{kInvalid};
        QTest::newRow("a delay") << "51"
                                 << "T3" << 81 << "25"
                                 << "25" << QStringList{};
        QTest::newRow("a reaction word, hex path") << "50"
                                                   << "F2" << 102 << "$00ff"
                                                   << "$00FF" << QStringList{};
        QTest::newRow("the second of 87's limits") << "87"
                                                   << "S4" << 97 << "12"
                                                   << "12" << QStringList{};
    }
    void typing_into_a_result_row_stores_with_the_checks() {
        QFETCH(QString, code);
        QFETCH(QString, row);
        QFETCH(int, parameter);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QStringList, messages);
        main->search_click();
        enter(code);
        FieldEdit* value = search->field(row_of(row), kValue);
        QVERIFY(!value->isReadOnly());
        QStringList before = column_2();
        type(value, typed);
        QCOMPARE(cell(parameter), stored);
        QCOMPARE(t->dialogs.texts(), messages);
        // Row r of the snapshot holds parameter r, so only the edited parameter's entry may
        // differ.
        before[parameter] = stored;
        QCOMPARE(column_2(), before);  // no other parameter
    }

    // A row without a result has no parameter, not the last row of the table: even with
    // 600 parameters nothing typed there is stored.
    void a_row_without_a_result_stores_nothing() {
        // 600 lines make the table reach row 601, past 512, so typing in an empty row would show
        // up if it were stored under the table's last row instead of under no parameter.
        load(fixtures::parameter_lines(600));
        QCOMPARE(t->state.row_count, 601);
        main->search_click();
        enter("67N");
        const QStringList before = column_2();
        // "67N" fills only S1, so each of these rows has no parameter. The text typed stays in the
        // field and is stored nowhere.
        for (const QString& row : {"S2", "T1", "T5", "F1", "F2"}) {
            FieldEdit* value = search->field(row_of(row), kValue);
            QVERIFY(number(row_of(row)).isEmpty());
            type(value, "123");
            QCOMPARE(value->text(), QString("123"));
        }
        QCOMPARE(column_2(), before);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    void the_rows_of_the_editor_take_no_typing() {
        main->search_click();
        enter("87");
        // For "87", S5 and S6 show parameters 98 and 99 and F3, F4 are empty; all four are
        // read-only.
        for (const QString& row : {"S5", "S6", "F3", "F4"}) {
            FieldEdit* value = search->field(row_of(row), kValue);
            QVERIFY(value->isReadOnly());
        }
        QCOMPARE(search->field(row_of("S5"), kValue)->text(), cell(98));
        // Keys typed into a read-only field change neither the field nor the table.
        QTest::keyClicks(search->field(row_of("S5"), kValue), "4");
        QCOMPARE(cell(98), QString("98"));
    }

    // What the bit-mask editor writes into a read-only row is stored as any change.
    void a_text_written_into_a_read_only_row_is_stored() {
        main->search_click();
        enter("51");
        // setText bypasses read-only, and the change it makes is stored like any typed value.
        search->findChild<FieldEdit*>("Edit81")->setText("$0102");  // F3, Par. 141
        QCOMPARE(cell(141), QString("$0102"));
    }

    // A parameter the loaded file lacks shows "n.a." and takes nothing, neither typing nor
    // what the bit-mask editor writes into its row; the next code shows its rows as ever.
    void a_parameter_the_file_lacks_takes_nothing() {
        // Parameters 3 and 141 are left out of the file, so "50" (S2 = 3) and "51" (F3 = 141) each
        // show a missing one.
        load(fixtures::without(fixtures::parameter_lines(512), {3, 141}));
        main->search_click();
        enter("51");
        // The pointer stays valid across searches: the same field later shows parameter 3, then 9
        // again.
        FieldEdit* s2 = search->field(row_of("S2"), kValue);  // Par. 9, which the file has
        QCOMPARE(s2->text(), QString("9"));
        enter("50");
        QCOMPARE(number(row_of("S2")), QString("3"));
        QCOMPARE(s2->text(), QString("n.a."));
        QVERIFY(s2->isReadOnly());
        const QStringList before = column_2();
        // Neither keys nor Return replace "n.a." in a read-only field.
        keys(s2, "12", kKeyDelay);
        QTest::keyClick(s2, Qt::Key_Return);
        QCOMPARE(s2->text(), QString("n.a."));
        enter("51");
        FieldEdit* f3 = search->field(row_of("F3"), kValue);  // Par. 141
        QCOMPARE(f3->text(), QString("n.a."));
        // Even a direct setText, as the bit-mask editor would do, stores nothing for a parameter
        // the file lacks.
        f3->setText("$0102");
        QCOMPARE(column_2(), before);
        QVERIFY2(t->dialogs.texts().isEmpty(), qPrintable(t->dialogs.texts().join(" | ")));
        // After "51" the row shows parameter 9 again, so the field is editable once more.
        QCOMPARE(s2->text(), QString("9"));
        QVERIFY(!s2->isReadOnly());
    }

    // "Par. No." comes before "Par. New": a value that comes into view is stored under its
    // own parameter, never under the one the row showed before.
    void a_search_stores_each_row_under_its_new_parameter() {
        main->search_click();
        enter("27");
        // For "27" S1 shows 15. A value set for 19 directly in the table, then a search for "59",
        // would end up under 15 if the field's change ran while the row still held the old number;
        // the checks prove 15 kept and 19 unchanged.
        t->state.grid1.set_cell(kValue, 19, "777");  // S1 of "59"
        enter("59");
        QCOMPARE(cell(15), QString("15"));
        QCOMPARE(cell(19), QString("777"));
        QCOMPARE(search->field(row_of("S1"), kValue)->text(), QString("777"));
    }

    void a_value_outside_its_limits_warns_when_it_comes_into_view() {
        // Parameter 48 is T1 of "51N"; 5000 is above its limit of 1000, so showing it warns.
        t->state.grid1.set_cell(kValue, 48, "5000");
        main->search_click();
        enter("51N");
        QCOMPARE(t->dialogs.texts(Dialogs::Kind::Warning),
                 QStringList{"Parameter 48  Parameter 48 [s] outside from the limits (0...1000)."});
        t->dialogs.clear();
        // Searching again with nothing changed neither stores nor warns a second time.
        QTest::mouseClick(search->Label1, Qt::LeftButton);  // "Search..": nothing changed, nothing stored
        QVERIFY(t->dialogs.texts().isEmpty());
        t->state.grid1.set_cell(kValue, 48, "6000");
        // With the table value changed to 6000, refilling shows the new value and warns exactly
        // once.
        QTest::mouseClick(search->Label5, Qt::LeftButton);  // the prompt refills as well
        QCOMPARE(search->field(row_of("T1"), kValue)->text(), QString("6000"));
        QCOMPARE(t->dialogs.texts(Dialogs::Kind::Warning).size(), 1);
    }

    void the_device_chooser_shows_the_new_devices_values() {
        const QString folder = t->start.path() + "/plant";
        QStringList g2 = fixtures::parameter_lines(512);
        g2[47] = "47,470,1000,0; Parameter 47 [s]";  // line 0 is the comment
        // Two devices in one project folder; G2 differs from G1 only in parameter 47's value, 470.
        fixtures::write_file(folder, "G1.kdx", fixtures::parameter_lines(512));
        fixtures::write_file(folder, "G2.kdx", g2);
        // The diary is made so its actual_device chooser can switch between G1 and G2.
        auto* diary = t->make<TDiaryform>();
        t->dialogs.files = {folder};
        main->load_project_click();
        t->dialogs.clear();
        main->search_click();
        enter("51N");
        QCOMPARE(search->field(row_of("S1"), kValue)->text(), QString("47"));
        // Switching to G2 refills the rows in place: same number, G2's value, the code kept and no
        // message.
        diary->actual_device->setCurrentIndex(1);
        QCOMPARE(search->field(row_of("S1"), kNumber)->text(), QString("47"));
        QCOMPARE(search->field(row_of("S1"), kValue)->text(), QString("470"));
        QCOMPARE(search->Edit67->text(), QString("51N"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // slot is the F row's number, 1 to 4. A word is handed over only for a text starting with "$"
    // that reads as hex: "$0005" gives 5, "$8001" gives 0x8001, decimal "102" and an empty row
    // give none, and "$12G" gives a message.
    void a_double_click_on_a_reaction_word_opens_the_editor_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("value");  // -1: none handed over
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("F1 $0005") << "50"
                                  << "F1"
                                  << "$0005" << 1 << 5 << QStringList{};
        QTest::newRow("F2 decimal") << "50"
                                    << "F2"
                                    << "102" << 2 << -1 << QStringList{};
        QTest::newRow("F3 $8001") << "51"
                                  << "F3"
                                  << "$8001" << 3 << 0x8001 << QStringList{};
        QTest::newRow("F4 not hexadecimal") << "51"
                                            << "F4"
                                            << "$12G" << 4 << -1 << QStringList{"'$12G' is not a valid integer value"};
        QTest::newRow("F1 of 51LR, empty") << "51LR"
                                           << "F1"
                                           << "" << 1 << -1 << QStringList{};
    }
    void a_double_click_on_a_reaction_word_opens_the_editor() {
        QFETCH(QString, code);
        QFETCH(QString, row);
        QFETCH(QString, text);
        QFETCH(int, slot);
        QFETCH(int, value);
        QFETCH(QStringList, messages);
        // Sets the reaction parameters of "50" (101, 102) and "51" (141, 142) to the same text, so
        // whichever row is clicked holds it.
        for (int p : {101, 102, 141, 142}) t->state.grid1.set_cell(kValue, p, text);
        int got_slot = 0;
        int got_value = -2;
        // Replaces the hook that would open the editor, so the test only records what it receives;
        // got_value left at -2 would mean the hook never ran.
        search->open_bit_mask = [&](int s, std::optional<int> v) {
            got_slot = s;
            got_value = v.value_or(-1);
        };
        main->search_click();
        enter(code);
        // Drops messages from the search itself, such as limit warnings, so only those from the
        // double click are compared.
        t->dialogs.clear();
        QTest::mouseDClick(search->field(row_of(row), kValue), Qt::LeftButton);
        QCOMPARE(got_slot, slot);
        QCOMPARE(got_value, value);
        QCOMPARE(t->dialogs.texts(), messages);
    }

    void home_hides_the_editor_and_the_page() {
        main->search_click();
        Form* editor = stand_in("Bitmasksearchform");
        editor->show();
        // Label12 goes home: the search and its editor hide and the main window shows. Closing the
        // search window has the same effect on the editor.
        QTest::mouseClick(search->Label12, Qt::LeftButton);
        QVERIFY(!search->isVisible());
        QVERIFY(!editor->isVisible());
        QVERIFY(main->isVisible());
        main->search_click();
        editor->show();
        search->close();
        QVERIFY(!editor->isVisible());
        QVERIFY(main->isVisible());
    }

    // On the program as built: the page of the code opens with the part that holds it, and
    // the page's other parts are hidden; a page the program lacks opens nothing.
    void code_info_opens_the_page_of_the_code_data() {
        // part is the sub-page Code info must show. left_open is a part opened beforehand, to
        // prove the visit switches away from it. picture says whether that part's background is
        // the BG.bmp written at start-up.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("left_open");  // a part left open on an earlier visit
        QTest::addColumn<bool>("picture");   // the part's background is "BG.bmp"
        QTest::newRow("50") << "50"
                            << "Currentlist" << 1 << 3 << false;
        QTest::newRow("51 over 3/3") << "51"
                                     << "Currentlist" << 2 << 3 << true;
        QTest::newRow("46 over 2/3") << "46"
                                     << "Currentlist" << 3 << 2 << false;
        QTest::newRow("27") << "27"
                            << "VoltageForm" << 1 << 2 << false;
        QTest::newRow("59") << "59"
                            << "VoltageForm" << 1 << 1 << false;
        QTest::newRow("47") << "47"
                            << "VoltageForm" << 1 << 1 << false;
        QTest::newRow("81L") << "81L"
                             << "FrequencyForm" << 1 << 1 << false;
        QTest::newRow("81H") << "81H"
                             << "FrequencyForm" << 1 << 1 << false;
        QTest::newRow("50S") << "50S"
                             << "ConsumerForm" << 1 << 1 << false;
        QTest::newRow("40") << "40"
                            << "ConsumerForm" << 2 << 1 << true;
        QTest::newRow("51LR") << "51LR"
                              << "StartStopForm" << 1 << 1 << false;
        QTest::newRow("66") << "66"
                            << "StartStopForm" << 1 << 1 << false;
        QTest::newRow("76") << "76"
                            << "StartStopForm" << 1 << 1 << false;
        QTest::newRow("32") << "32"
                            << "Loadform" << 1 << 1 << false;
        QTest::newRow("37") << "37"
                            << "Loadform" << 1 << 1 << false;
        QTest::newRow("51N") << "51N"
                             << "EarthFaultForm" << 1 << 1 << false;
        QTest::newRow("59N") << "59N"
                             << "EarthFaultForm" << 1 << 1 << false;
        QTest::newRow("67N") << "67N"
                             << "EarthFaultForm" << 1 << 1 << false;
        QTest::newRow("87") << "87"
                            << "TrasformerForm" << 2 << 1 << true;
        QTest::newRow("25") << "25"
                            << "SyncroForm" << 1 << 1 << false;
        QTest::newRow("the laid-out text") << "Code..."
                                           << "" << 0 << 1 << false;
        QTest::newRow("no code") << "99"
                                 << "" << 0 << 1 << false;
        QTest::newRow("lower case") << "51n"
                                    << "" << 0 << 1 << false;
    }
    void code_info_opens_the_page_of_the_code() {
        QFETCH(QString, code);
        QFETCH(QString, form);
        QFETCH(int, part);
        QFETCH(int, left_open);
        QFETCH(bool, picture);
        // An odd size, so a background of exactly this size can only have come from BG.bmp.
        const QSize bg(37, 23);
        WholeProgram program(bg);
        TSearchADV* s = program.search();
        QVERIFY(s);
        auto* target = form.isEmpty() ? nullptr : program.t.windows.get<PageForm>(form);
        // Part 1 needs no opening beforehand; any other part is opened so the check below shows
        // that Code info switches parts.
        if (target && left_open > 1) target->show_part(left_open);
        s->open();
        // A first search fills the rows; Code info must leave them exactly as they are.
        enter_into(s, "81L");
        const QStringList rows_before = rows_of(s);
        // Typed without Enter: "Code info" takes the text as it stands.
        QTest::mouseClick(s->Edit67, Qt::LeftButton);
        // A click empties the field, so the laid-out text has to be put back with setText rather
        // than typed.
        if (code != "Code...")
            QTest::keyClicks(s->Edit67, code);
        else
            s->Edit67->setText(code);
        // Label13 is "Code info".
        QTest::mouseClick(s->Label13, Qt::LeftButton);
        QCOMPARE(rows_of(s), rows_before);
        if (!target) {
            // A page the program lacks, or no code: nothing opens and the search stays.
            QVERIFY(s->isVisible());
            QCOMPARE(program.t.state.actual_page_form.data(), s);
            return;
        }
        QVERIFY(target->isVisible());
        QVERIFY(!s->isVisible());
        QCOMPARE(program.t.state.actual_page_form.data(), target);
        QCOMPARE(program.t.state.actual_page_name, form);
        QCOMPARE(target->shown_part(), part);
        // Only the sub-page of the expected part may be visible.
        for (SubPage* sub : target->sub_pages) QCOMPARE(sub->isVisible(), sub->number == part);
        // Part 1 is skipped; for the others, the size of the background tells whether it is
        // BG.bmp.
        if (part > 1) QCOMPARE(target->sub_page(part)->background->pixmap().size() == bg, picture);
        QVERIFY(program.t.dialogs.texts().isEmpty());
    }

private:
    // Types the code into the entry field as the user does: a click empties it.
    static void enter_into(TSearchADV* s, const QString& code) {
        QTest::mouseClick(s->Edit67, Qt::LeftButton);
        QTest::keyClicks(s->Edit67, code);
        QTest::keyClick(s->Edit67, Qt::Key_Return);
    }
    // The number column of every row, read as text.
    static QStringList rows_of(TSearchADV* s) {
        QStringList out;
        for (int r = 0; r < TSearchADV::kRows; ++r) out << s->field(r, kNumber)->text();
        return out;
    }
};

QTEST_MAIN(SearchPageTest)
#include "tst_search_page.moc"
