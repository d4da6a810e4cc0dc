// The list's description links: the page and part that own each parameter, the CAN they
// choose, the device page of the device's type, and the list again for the rest.
#include "app/create_windows.h"
#include "core/page_form.h"
#include "devices/device_identity.h"
#include "tests/support/fixtures.h"
#include "tests/support/page_test.h"
#include "tools/page_links.h"
#include "tools/paralist.h"

#include <QtTest>

namespace {
// The pages the links lead to, with their parts in the order they are counted.
const QList<QPair<QString, QStringList>> kPages = {
    {"VoltageForm", {"Frame81"}},
    {"Currentlist", {"Frame131", "currentlist3form1"}},
    {"TripForm", {"Frame41"}},
    {"FrequencyForm", {}},
    {"EarthFaultForm", {}},
    {"ConsumerForm", {"Frame111"}},
    {"Safetyform", {}},
    {"Arc_monitoring_form", {}},
    {"TrasformerForm", {"Frame31", "Frame161"}},
    {"PMSForm", {"Frame101"}},
    {"SyncroForm", {"syncro2form1"}},
    {"Shore_connection_Form", {}},
    {"Voltage_CTRL_Form", {"voltage_ctrl_form21"}},
    {"CommunicationForm", {}},
    {"RatedForm", {}},
    {"Spareform", {}},
    {"Loadform", {"Frame51", "Frame91"}},
    {"StartStopForm", {}},
    {"InternalForm", {"Frame61", "internalform31"}},
};

// "226-229 233" as numbers.
QList<int> numbers(const QString& ranges) {
    // Each space-separated item is either "a-b" or a lone number; for a lone number first and last
    // are the same. So "15-22" gives 15 to 22, and "146" gives 146 alone.
    QList<int> out;
    for (const QString& item : ranges.split(' ', Qt::SkipEmptyParts)) {
        const QStringList ends = item.split('-');
        for (int n = ends.first().toInt(); n <= ends.last().toInt(); ++n) out << n;
    }
    return out;
}
}  // namespace

class PageLinksTest : public PageTest<Tparalist> {
    Q_OBJECT
    Tparalist*& list = page;
    QHash<QString, StandInPage*> pages;
    void fill_table() override { load(fixtures::parameter_lines(512)); }

    Tparalist* make_page() override {
        auto* l = t->make<Tparalist>();
        for (const auto& [form, frames] : kPages) {
            WindowTraits traits = known_window(form)->traits;
            traits.hidden_frames = frames;  // the stand-in builds these parts
            pages[form] = t->make<StandInPage>(form, traits);
        }
        // The breaker device page, for the type links.
        t->make<StandInPage>("Currentform", known_window("Currentform")->traits);
        install_device_dispatch(t->app);
        install_parameter_links(t->app);
        return l;
    }
    void load(const QStringList& lines) {
        t->dialogs.files = {fixtures::write_file(t->start.path(), "G1.kdx", lines)};
        main->load_file();
        t->dialogs.clear();
    }
    // The form names of the visible windows. Tests compare it with a single name to show that
    // exactly one window is open.
    QStringList visible_windows() {
        QStringList out;
        for (Form* w : t->windows.all())
            if (w->isVisible()) out << w->form_name();
        return out;
    }

private slots:
    // A parameter of each range: its page opens with the part that holds it and no other,
    // even when another part was left open; the CAN links choose their CAN.
    void a_description_opens_the_page_and_part_that_own_it_data() {
        QTest::addColumn<int>("parameter");
        QTest::addColumn<QString>("form");
        // Parts are counted from 1, and a page has one part more than its listed frames:
        // Currentlist has two frames and parts 1 to 3.
        QTest::addColumn<int>("part");
        // -1 means the link leaves selected_can alone.
        QTest::addColumn<int>("can");  // -1: selected_can as it was
        const QList<std::tuple<QString, QString, int, int>> rows = {
            {"15-22 108-111 146 149 150", "VoltageForm", 1, -1},
            {"85 86 88 135 139", "VoltageForm", 2, -1},
            {"1-4 101 102", "Currentlist", 1, -1},
            {"7-10 81 82 104 105", "Currentlist", 2, -1},
            {"11-14 106 107", "Currentlist", 3, -1},
            {"37-46 119-123", "TripForm", 1, -1},
            {"213", "TripForm", 2, -1},
            {"23-30 112-115", "FrequencyForm", 1, -1},
            {"47-54 124-127 191", "EarthFaultForm", 1, -1},
            {"5 6 103 136 140 158 221 222", "ConsumerForm", 1, -1},
            {"55-58 128 129", "ConsumerForm", 2, -1},
            {"148", "Safetyform", 1, -1},
            {"301-303", "Arc_monitoring_form", 1, -1},
            {"89 166-169 177-180", "TrasformerForm", 1, -1},
            {"94-99 132", "TrasformerForm", 2, -1},
            {"321-323", "TrasformerForm", 3, -1},
            {"63-68 145 189 196 197 199", "PMSForm", 1, -1},
            {"69-80", "PMSForm", 2, -1},
            {"87 90 147 181-185 214", "SyncroForm", 1, -1},
            {"225", "SyncroForm", 2, -1},
            {"211", "Shore_connection_Form", 1, -1},
            {"201-207 209", "Voltage_CTRL_Form", 1, -1},
            {"208", "Voltage_CTRL_Form", 2, -1},
            {"210 231 232", "CommunicationForm", 1, -1},
            {"160 163-165", "RatedForm", 1, -1},
            {"118 137 138", "Spareform", 1, -1},
            {"31-34 59-62 116 117 130 131 175 198 216", "Loadform", 1, -1},
            {"170-174 192", "Loadform", 2, -1},
            {"92 93 230", "Loadform", 3, -1},
            {"83 84 100 141-144 176 190 223 224", "StartStopForm", 1, -1},
            {"133 134 186-188", "InternalForm", 1, -1},
            {"155-157 193 195", "InternalForm", 2, -1},
            {"151", "InternalForm", 3, 0},
            {"152", "InternalForm", 3, 1},
            {"153", "InternalForm", 3, 2},
            {"154", "InternalForm", 3, 4},
            {"159", "InternalForm", 3, 2},
            {"217-220", "InternalForm", 3, -1},
        };
        // The first and the last number of each range.
        for (const auto& [ranges, form, part, can] : rows) {
            // Each range becomes at most two rows, one for its first and one for its last number.
            // The set keeps a lone number such as 213 from being added twice.
            for (const QString& range : ranges.split(' ')) {
                const QList<int> ns = numbers(range);
                for (int n : QSet<int>{ns.first(), ns.last()}) QTest::addRow("%d", n) << n << form << part << can;
            }
        }
    }
    void a_description_opens_the_page_and_part_that_own_it() {
        QFETCH(int, parameter);
        QFETCH(QString, form);
        QFETCH(int, part);
        QFETCH(int, can);
        StandInPage* target = pages[form];
        // The page's last part left open on an earlier visit.
        target->show_part(int(target->sub_pages.size()) + 1);
        // 9 marks the CAN as it was, so rows with can -1 expect 9 still.
        t->state.selected_can = 9;
        main->list_click();
        list->open_parameter_page(QString::number(parameter));
        // Only the owning page is visible, and the list is hidden.
        QCOMPARE(visible_windows(), QStringList{form});
        QCOMPARE(t->state.actual_page_form.data(), target);
        QCOMPARE(target->shown_part(), part);
        // Exactly the sub page numbered part is visible.
        for (SubPage* s : target->sub_pages) QCOMPARE(s->isVisible(), s->number == part);
        QCOMPARE(t->state.selected_can, can < 0 ? 9 : can);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // The table knows every number the list can show: those no page owns are exactly these.
    void numbers_no_page_owns() {
        // These ranges end at 600, so the comparison also requires kLastRow to be 600. Numbers
        // just outside the table, -1 and kLastRow + 1, have no link either.
        const QList<int> expected = numbers("0 35 36 194 200 212 215 226-229 233-300 304-320 324-600");
        QList<int> unowned;
        for (int n = 0; n <= kLastRow; ++n)
            if (!parameter_page_link(n)) unowned << n;
        QCOMPARE(unowned, expected);
        QVERIFY(!parameter_page_link(-1));
        QVERIFY(!parameter_page_link(kLastRow + 1));
    }

    void a_number_no_page_owns_shows_the_list_again_data() {
        QTest::addColumn<int>("parameter");
        for (int n : {35, 194, 250, 300, 320, 324, 512}) QTest::addRow("%d", n) << n;
    }
    void a_number_no_page_owns_shows_the_list_again() {
        QFETCH(int, parameter);
        main->list_click();
        // 30 Down clicks move the list's first row from 1 to 31.
        for (int i = 0; i < 30; ++i) list->BT_DownClick();
        list->open_parameter_page(QString::number(parameter));
        QCOMPARE(visible_windows(), QStringList{"paralist"});
        // An unowned number leaves the list showing the rows it was on.
        QCOMPARE(list->first_row(), 31);  // where it was
        QCOMPARE(t->state.actual_page_form.data(), list);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // 91, 161 and 162 open the page of the device's type with the list's titles; a code
    // with no page, or one that cannot be read, brings the list back.
    void the_identity_links_open_the_device_page_data() {
        QTest::addColumn<int>("parameter");
        QTest::addColumn<QString>("identity");  // Par. 161
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("161, a transfer breaker") << 161 << "$0309"
                                                 << "Currentform"
                                                 << "Transfer Break" << QStringList{};
        QTest::newRow("91, a transfer breaker") << 91 << "$0309"
                                                << "Currentform"
                                                << "Transfer Break" << QStringList{};
        QTest::newRow("162, a tie breaker") << 162 << "$0108"
                                            << "Currentform"
                                            << "Tie Breaker" << QStringList{};
        // A code with no page shows the list again without a message.
        QTest::newRow("code 7: no page") << 161 << "$0207"
                                         << "paralist"
                                         << "" << QStringList{};
        // A code above 14 shows the list again and says the type is not valid.
        QTest::newRow("a code above 14") << 161 << "$010F"
                                         << "paralist"
                                         << "" << QStringList{"The device type is not valid"};
        QTest::newRow("a page not built yet") << 161 << "$0101"
                                              << "paralist"
                                              << "" << QStringList{};
        // An empty Par. 161 cannot be read, so even link 162 reports Par. 161.
        QTest::newRow("no number") << 162 << ""
                                   << "paralist"
                                   << "" << QStringList{"Parameter 161: '' is not a valid integer value"};
    }
    void the_identity_links_open_the_device_page() {
        QFETCH(int, parameter);
        QFETCH(QString, identity);
        QFETCH(QString, shown);
        QFETCH(QString, title);
        QFETCH(QStringList, messages);
        set(161, identity, "$0000", "$FFFF");
        main->list_click();
        // Cleared after the list opens, so only the link's own messages are compared.
        t->dialogs.clear();
        list->open_parameter_page(QString::number(parameter));
        QCOMPARE(visible_windows(), QStringList{shown});
        if (!title.isEmpty()) QCOMPARE(static_cast<StandInPage*>(t->windows.find("Currentform"))->title(), title);
        QCOMPARE(t->dialogs.texts(), messages);
    }

    // Only the identity links read the device type: with Par. 161 unreadable every other
    // link still works and says nothing.
    void an_unreadable_identity_breaks_no_other_link() {
        set(161, "", "$0000", "$FFFF");
        main->list_click();
        // 15 opens VoltageForm and 153 opens InternalForm with a CAN; 35 has no page, so the list
        // stays.
        for (int n : {15, 153, 35}) {
            list->open_parameter_page(QString::number(n));
            if (n == 35)
                QVERIFY(list->isVisible());
            else
                QVERIFY(!list->isVisible());
        }
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Through the list as the user clicks it: the description of a row.
    void a_click_on_a_description() {
        main->list_click();
        // Row 11 belongs to "11-14 106 107", which is Currentlist part 3.
        QTest::mouseClick(list->field(11, kDescription), Qt::LeftButton);  // Par. 11
        QCOMPARE(visible_windows(), QStringList{"Currentlist"});
        QCOMPARE(pages["Currentlist"]->shown_part(), 3);
    }

    // The links on the program as start-up makes it: its pages open at their parts, and a
    // parameter no page owns shows the list again.
    void on_the_built_pages_data() {
        QTest::addColumn<int>("parameter");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("part");
        QTest::newRow("85, voltage 2/2") << 85 << "VoltageForm" << 2;
        QTest::newRow("11, current 3/3") << 11 << "Currentlist" << 3;
        QTest::newRow("7, current 2/3") << 7 << "Currentlist" << 2;
        QTest::newRow("1, current 1/3") << 1 << "Currentlist" << 1;
        QTest::newRow("23, frequency") << 23 << "FrequencyForm" << 1;
        QTest::newRow("160, rated") << 160 << "RatedForm" << 1;
        QTest::newRow("35, no page") << 35 << "paralist" << 1;
    }
    void on_the_built_pages() {
        QFETCH(int, parameter);
        QFETCH(QString, shown);
        QFETCH(int, part);
        // A separate program with its windows made by create_windows. Owned deletes those windows
        // when the scope ends, even when a failed QCOMPARE returns early.
        TestApp program;
        struct Owned {
            Windows& windows;
            ~Owned() { qDeleteAll(windows.all()); }
        } owned{program.windows};
        create_windows(program.app);
        program.dialogs.files = {fixtures::sample_dir() + "/plant/DG1.kdx"};
        auto* home = program.windows.get<TMainForm>("MainForm");
        home->load_file();
        program.dialogs.clear();
        // Currentlist starts on part 3, so the rows expecting parts 1 and 2 show that the link
        // switches the part.
        if (auto* current = program.windows.get<PageForm>("Currentlist")) current->show_part(3);
        home->list_click();
        program.windows.get<Tparalist>("paralist")->open_parameter_page(QString::number(parameter));
        QStringList visible;
        for (Form* w : program.windows.all())
            if (w->isVisible() && w->form_name() != "Diaryform") visible << w->form_name();
        QCOMPARE(visible, QStringList{shown});
        // The part is checked only when the shown window is found as a PageForm.
        if (auto* p = program.windows.get<PageForm>(shown)) QCOMPARE(p->shown_part(), part);
        QVERIFY(program.dialogs.texts().isEmpty());
    }
};

QTEST_MAIN(PageLinksTest)
#include "tst_page_links.moc"
