// The kinds of controls several pages share beyond the basic ones (mirrors, sinks, bound
// choice groups, bit choices, overlays, byte gates, commands on boxes), on a page made only
// for this test.
#include "core/layout_pictures.h"
#include "core/model/integer_text.h"
#include "core/page_def.h"
#include "tests/support/expected.h"
#include "tests/support/page_test.h"

#include <QPlainTextEdit>
#include <QRadioButton>
#include <QtTest>

using namespace expected;

using namespace page_def;

namespace {
// Radio names in the order of the CAN options. radio_colours and checked walk this order, so the
// expected lists in a_bound_group line up as can0, can1, can2, can4.
const QStringList kCans = {"can0", "can1", "can2", "can4"};
// Block labels in the order given to the block. The i-th label paints and toggles bit i of the
// chosen row: $0003 lights the first two, and clicking Label7 on an all-zero word stores $0002.
const QStringList kReactions = {"Label34", "Label7", "Label9", "Label35", "Label8", "Label29", "Label30", "Label31"};
// Labels of the Mode choice in option order: no bit, 0x0100, 0x0200.
const QStringList kMode = {"Label61", "Label62", "Label27"};
// Labels of the Qat choice in option order: no bit, 0x0100, 0x0200, 0x0400.
const QStringList kQat = {"Label13", "Label14", "Label12", "Label45"};

// Returns a changed copy, so a field made by value() or byte_field() can be wrapped in place
// inside the brace-initialised page definition.
FieldDef mirrored(FieldDef f, QStringList mirrors) {
    f.mirrors = std::move(mirrors);
    return f;
}
// Same copy pattern for a field laid outside the sections, giving its ground colour, position and
// width. the_layout checks Edit10 against {1208, 0}, width 2 and a grey Base colour.
FieldDef grounded(FieldDef f, QColor ground, QPoint at, int width) {
    f.ground = ground;
    f.at = at;
    f.width = width;
    return f;
}

// Sub-page 1: a two-way pair with its sink, a one-way mirror into a field, a value field
// and a label, a byte group with its sink and a gated byte, stored read-only fields, a bound
// group of four radios with the field, block and line that follow it, two bit choices, a
// command on its box, a link to the overlay. Sub-page 2: links back to sub-page 1. Sub-page
// 3: an overlay.
PageDef kinds_page(QStringList* log) {
    // The log pointer is captured by the selector, the Activate command and both activation hooks,
    // so tests see what the page ran by reading the fixture's log. The first sub_pages entry
    // becomes part 2, where the Links back section goes through .part = 2, and the overlay entry
    // becomes part 3.
    return {
        .name = "KindsForm",
        .options = {.background_name = "Image2"},
        .sub_pages =
            {{.frame = "Frame101", .home_name = "Label98", .previous_name = "Label97", .next_name = "Label102"},
             {.frame = "Frame121", .overlay = true, .background_name = "Image3"}},
        .grey = 192,
        .bit_store = Store::HexSet,
        .home_name = "Label3",
        .previous_name = "Label73",
        .next_name = "Label74",
        .sections =
            {
                {.title = "Mirrors",
                 .lines = {{"Deadband from               to               in [0.1%].",
                            {mirrored(value("Edit1", 203, 4), {"Edit2"}), mirrored(value("Edit2", 203, 4), {"Edit1"})}},
                           {"Pulse length               ms; interval               ms, not below               ms.",
                            {mirrored(value("Edit4", 204, 4), {"Edit12", "Label36", "Edit3"}), value("Edit3", 205, 4),
                             mirror("Edit12")}},
                           {"Vout=           *0.01", {LabelDef{"Label36", "000"}}},
                           {"Busbars:          ,          ,          ; pulse:          ",
                            {mirrored(byte_field("Edit5", 162, ParameterByte::High), {"Edit6", "Edit7"}),
                             mirrored(byte_field("Edit6", 162, ParameterByte::High), {"Edit5", "Edit7"}),
                             mirrored(byte_field("Edit7", 162, ParameterByte::High), {"Edit5", "Edit6"}),
                             FieldDef{.name = "Edit8",
                                      .kind = FieldKind::Byte,
                                      .rows = 223,
                                      .max_length = 3,
                                      .gate = ExtendedParameterGate::Gated}}},
                           {"Rated power               kW; priority          ; ratio          ",
                            {stored_reference("Edit11", 164, Store::HexSet),
                             stored_reference("Edit13", 199, Store::Direct, true), stored_reference("Edit16", 160)}}}},
                {.title = "CAN",
                 .selector = SelectorDef{.on_select =
                                             [log](TablePage& p, int set) {
                                                 *log << QString("can %1").arg(set);
                                                 // on_select receives the chosen option's position,
                                                 // not its value: choosing can4 logs "can 3". The
                                                 // droop line shows for positions 1 and 2, and the
                                                 // panel bit Label15 shows for position 3.
                                                 // sets_of_controls_show_and_hide_together checks
                                                 // exactly this.
                                                 p.set_shown({"DroopLine"}, set == 1 || set == 2);
                                                 // Both calls run on every select, so going from can2
                                                 // to can4 hides the droop line and shows the panel
                                                 // in the same pass.
                                                 p.set_shown({"Label15"}, set == 3);
                                             },
                                         .options = {{"can0", "CAN 0", 0},
                                                     {"can1", "CAN 1", 1},
                                                     {"can2", "CAN 2", 2},
                                                     {"can4", "CAN 4", 4}},
                                         .bound = &AppState::selected_can,
                                         .coloured = true},
                 .lines =
                     {{"Consumer power               kVA.", {value("Edit14", by("can0", {69, 71, 73, 75}), 5)}},
                      {"Droop:               [0.1%]   ",
                       {value("Edit15", 159, 4),
                        BitDef{.name = "Label16", .shadow = "Label17", .caption = "Fixed", .bit = 0x0200, .rows = 154}},
                       "DroopLine"}},
                 .block = BlockDef{.cover = "Shape37",
                                   .rows = by("can0", {151, 152, 153, 154}),
                                   .labels = {"Label34", "Label7", "Label9", "Label35", "Label8", "Label29", "Label30",
                                              "Label31"},
                                   .operating_fill = QColor(96, 96, 96)}},
                {.part = 2,
                 .title = "Links back",
                 .lines = {{"Underfrequency:", {link_label("Label20", "Underfrequency", "RatedForm", 1)}},
                           {"Restricted to:", {link_label("Label21", "Load Limit", {}, 1)}}}},
            },
        .fields = {grounded(sink("Edit9", "Edit1", " -"), QColor(80, 80, 80), {900, 40}, 20),
                   grounded(sink("Edit10", "Edit6"), QColor(128, 128, 128), {1208, 0}, 2)},
        .bits = {{.name = "Label15",
                  .shadow = "Label18",
                  .caption = "COB-Id 3",
                  .bit = 0x0100,
                  .rows = 154,
                  .tooltip = "Panel 3",
                  .at = {900, 600}}},
        .links = {{.name = "Label66", .caption = "TSP", .at = {900, 80}, .shows = 3}},
        .captions = {{.name = "Label44",
                      .text = "Activate",
                      .at = {900, 700},
                      .on_click = [log](TablePage&) { *log << "activate"; },
                      .box = "Shape3",
                      .shadow = "Label54"},
                     {.name = "Label1",
                      .text = "Select",
                      .at = {1100, 700},
                      .box = "Shape7",
                      .box_fill = QColor(128, 128, 128)}},
        .pictures = {{.name = "Image4", .rect = QRect(900, 760, 60, 40), .drawn = layout_pictures::plant_diagram}},
        .frames = {{.name = "Bevel2", .rect = QRect(890, 30, 60, 40)}},
        .memos = {{.name = "Memo1", .rect = QRect(900, 820, 300, 60), .lines = {"First line", "Second line"}}},
        .bit_choices =
            {{.name = "Mode",
              .rows = 147,
              .options = {{"Label61", "Label60", "No Synchronisation", 0, "Never closed", false, {300, 780}},
                          {"Label62", "Label63", "Manual", 0x0100, "After the start command", false, {560, 780}},
                          {"Label27", "Label28", "Automatic", 0x0200, {}, true, {820, 780}}}},
             {.name = "Qat",
              .rows = 188,
              .options = {{"Label13", "Label19", "QAT 700", 0, "600 V", false, {300, 840}},
                          {"Label14", "Label22", " QAT 701", 0x0100, "200 V", false, {540, 840}},
                          {"Label12", "Label23", " QAT 702", 0x0200, {}, false, {780, 840}},
                          {"Label45", "Label46", "QAT 704", 0x0400, {}, false, {1020, 840}}},
              .framed = true}},
        .activation = {menu_scroll(), hook([log](TablePage& p, FillPass& pass) {
                           // Runs after menu_scroll and before all(). When row 161 cannot be read,
                           // the hook logs "no type", and all() and the last hook still run, so
                           // the log ends with "end". Worked: "$0A0B" gives 11 from the low byte
                           // 0x0B; decimal "300" is 0x012C and gives 44.
                           const auto code = device_type_code(p.state, pass);
                           *log << (code ? QString("type %1").arg(*code) : QString("no type"));
                       }),
                       all(), hook([log](TablePage&, FillPass&) { *log << "end"; })},
    };
}

// Maps the two bit-label colours to short names. Any other colour falls back to its hex name,
// which is how the red block in a_bound_group shows up as "#ff0000".
QString colour_name(QColor c) { return c == kLime ? "lime" : c == kSilver ? "grey" : c.name(); }
// Colours of the named bit labels on one part, kept in the order of names so expectations compare
// position by position.
QStringList colours(TablePage* page, const QStringList& names, int part = 1) {
    QStringList out;
    for (const QString& n : names) out << colour_name(page->bit(n, part)->colour());
    return out;
}
// Caption colours of the radios, read from WindowText because the group is coloured. The checked
// radio is expected lime and the rest grey.
QStringList radio_colours(TablePage* page) {
    QStringList out;
    for (const QString& n : kCans)
        out << colour_name(page->find<QRadioButton>(n)->palette().color(QPalette::WindowText));
    return out;
}
// Names of the checked radios in kCans order. The list is empty when the bound value matches no
// option, as with state 3.
QStringList checked(TablePage* page) {
    QStringList out;
    for (const QString& n : kCans)
        if (page->find<QRadioButton>(n)->isChecked()) out << n;
    return out;
}
}  // namespace

// make_page builds the page from kinds_page, and fill_table gives the rows it reads. Tests check
// widgets, table cells, dialog texts and the log that the page's callbacks write into.
class PageKindsTest : public PageTest<TablePage> {
    Q_OBJECT
    QStringList log;

    // RatedForm is the target of the Underfrequency link; an_overlay_and_links_to_own_sub_pages
    // expects that window to become visible.
    QStringList stand_ins() const override { return {"RatedForm"}; }
    TablePage* make_page() override {
        // Cleared before the page is made, so log.filter counts only what this page logged, e.g.
        // the two "can" entries after choosing can4.
        log.clear();
        return t->make<TablePage>(kinds_page(&log));
    }
    // Rows are given a value and, where listed, limits. The warnings the tests expect, (0...100)
    // for row 203 and (0...1000) for row 160, come from these limits.
    void fill_table() override {
        set(203, "10", "0", "100");
        set(204, "200", "0", "1000");
        set(205, "300", "0", "1000");
        // Row 161 is read by the activation hook as the device type code; $0A0B gives type 11.
        set_word(161, "$0A0B");
        // One word shared by the byte group Edit5, Edit6, Edit7 and the sink Edit10; its high byte
        // 0x0A shows as 10 in each field.
        set_word(162, "$0A0B");
        // Word of the gated byte Edit8, whose low byte 0x03 shows as 3 when the table has enough
        // rows.
        set_word(223, "$1203");
        set(164, "500");
        set(199, "3");
        set(160, "400", "0", "1000");
        // Consumer power rows, one per CAN option, holding 690, 710, 730 and 750, so Edit14's text
        // tells which row the bound group picked.
        for (int r : {69, 71, 73, 75}) set(r, QString::number(r * 10), "0", "1000");
        set(159, "50");
        // All block rows are cleared first, then 152 and 153 are set. CAN 1 therefore lights two
        // block labels, CAN 2 lights one, and CAN 0 and CAN 4 light none.
        for (int r : {151, 152, 153, 154}) set_word(r, "$0000");
        set_word(152, "$0003");
        set_word(153, "$0001");
        // Both choice words start at zero, so each choice paints its no-bit option, and
        // bit_choices can check that a click never touches the other choice's row.
        set_word(147, "$0000");
        set_word(188, "$0000");
        // Read by the bound group when the page activates; a test that wants another radio sets it
        // before open().
        t->state.selected_can = 0;
    }
    // Part 1 is the default, so fields of the first sub-page need no part argument.
    FieldEdit* field(const QString& name, int part = 1) const { return page->field(name, part); }

private slots:
    // Store, then copy, quietly: the edited field stores once, so each refusal and limit
    // warning comes once; a byte group shows only what was stored.
    void mirrors_follow_their_field_data() {
        // Each row added by the _data slot runs the test slot of the same name once, and QFETCH
        // reads that row's columns.
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("typed");
        // Each entry is "name=text" for the edited field or one of its mirrors; fields and labels
        // are both read.
        QTest::addColumn<QStringList>("shown");  // "field=text"
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("messages");
        // Either side of the pair stores row 203 and copies into the other.
        QTest::newRow("lower deadband") << "Edit1"
                                        << "15" << QStringList{"Edit1=15", "Edit2=15"} << 203 << "15" << QStringList{};
        QTest::newRow("upper deadband") << "Edit2"
                                        << "15" << QStringList{"Edit1=15", "Edit2=15"} << 203 << "15" << QStringList{};
        // Refused at the end of the entry: the row and the field go back, the mirror with them.
        QTest::newRow("refused text, one message")
            << "Edit1"
            << "12a" << QStringList{"Edit1=10", "Edit2=10"} << 203 << "10" << QStringList{kInvalid};
        // A value outside 0...100 is still stored and copied everywhere; the only addition is a
        // single warning.
        QTest::newRow("out of limits, one warning") << "Edit2"
                                                    << "150" << QStringList{"Edit1=150", "Edit2=150"} << 203 << "150"
                                                    << QStringList{"Parameter 203  outside from the limits (0...100)."};
        // Edit4 copies into Edit3, which has a row of its own, into the read-only mirror Edit12
        // and into a label. Only row 204 changes.
        QTest::newRow("into a field and a label")
            << "Edit4"
            << "250" << QStringList{"Edit12=250", "Label36=250", "Edit3=250"} << 204 << "250" << QStringList{};
        // 40 is 0x28, written into the high byte of $0A0B, giving $280B; the low byte 0x0B is
        // kept.
        QTest::newRow("a byte group of three")
            << "Edit6"
            << "40" << QStringList{"Edit5=40", "Edit6=40", "Edit7=40"} << 162 << "$280B" << QStringList{};
        // A non-number leaves the word unchanged and all three fields showing the stored 10, with
        // one conversion message.
        QTest::newRow("a byte group, a refused text") << "Edit6"
                                                      << "4x" << QStringList{"Edit5=10", "Edit6=10", "Edit7=10"} << 162
                                                      << "$0A0B" << QStringList{integer_text::conversion_error("4x")};
        // 256 does not fit a byte: ByteField::kRange is shown once and nothing is stored.
        QTest::newRow("a byte group, no byte") << "Edit7"
                                               << "256" << QStringList{"Edit5=10", "Edit6=10", "Edit7=10"} << 162
                                               << "$0A0B" << QStringList{ByteField::kRange};
    }
    void mirrors_follow_their_field() {
        QFETCH(QString, edited);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        QFETCH(int, row);
        QFETCH(QString, stored);
        QFETCH(QStringList, messages);
        open();
        // Opening with the filled table says nothing, so any message compared below comes from the
        // typed entry alone.
        QVERIFY(t->dialogs.texts().isEmpty());
        type(field(edited), typed);
        QCOMPARE(t->dialogs.texts(), messages);
        for (const QString& s : shown) {
            const QString name = s.section('=', 0, 0);
            QWidget* w = page->widget(name);
            // page->widget returns either kind, so labels are read through QLabel::text and fields
            // through the fixture's FieldEdit.
            const QString text = qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text() : field(name)->text();
            QCOMPARE(name + "=" + text, s);
        }
        QCOMPARE(cell(row), stored);
        QCOMPARE(cell(205), QString("300"));  // a mirror that has a row of its own stores nothing
    }

    void fills_refresh_mirrors_which_never_store() {
        QCOMPARE(page->label("Label36")->text(), QString("000"));  // until the first fill
        // Edit12 was declared with mirror(), which lays it out read-only.
        QVERIFY(field("Edit12")->isReadOnly());
        open();
        // The fill copies Edit4's 200 into Edit12 and Label36, and also into Edit3, which then
        // takes its own 300 from row 205.
        QCOMPARE(field("Edit12")->text(), QString("200"));
        QCOMPARE(page->label("Label36")->text(), QString("200"));
        QCOMPARE(field("Edit3")->text(), QString("300"));  // its own fill comes after the mirror's copy
        {
            // The blocker keeps the stale text from reaching the page as an edit, so only the
            // refresh can put 200 back.
            const QSignalBlocker quiet(field("Edit12"));
            field("Edit12")->setText("stale");
        }
        page->refresh();  // the source's text did not change; its mirror is shown again
        QCOMPARE(field("Edit12")->text(), QString("200"));
        // Changing row 204 behind the page and refreshing carries the new 210 to the label mirror.
        t->state.grid1.set_cell(kValue, 204, "210");
        page->refresh();
        QCOMPARE(page->label("Label36")->text(), QString("210"));
        // The byte group refreshes to its high byte without any message.
        QCOMPARE(field("Edit7")->text(), QString("10"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // A sink stores its field's text as it stands, never its own; once the entry has ended
    // it shows what it was laid out with again.
    void a_sink_runs_its_fields_change_data() {
        QTest::addColumn<QString>("sink");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("elsewhere");  // the cell changed behind the page
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("laid_out");
        // Row 203 is changed to 70 behind the page. Typing into the sink stores Edit1's shown 10
        // over it, and the sink shows " -" again.
        QTest::newRow("a value pair") << "Edit9" << 203 << "70"
                                      << "10" << QStringList{"Edit1=10", "Edit2=10"} << " -";
        // Edit6 still shows 10, so the sink writes $0A0B over $050B; Edit10 was laid out empty and
        // returns to empty.
        QTest::newRow("a byte group") << "Edit10" << 162 << "$050B"
                                      << "$0A0B" << QStringList{"Edit5=10", "Edit6=10", "Edit7=10"} << "";
    }
    void a_sink_runs_its_fields_change() {
        QFETCH(QString, sink);
        QFETCH(int, row);
        QFETCH(QString, elsewhere);
        QFETCH(QString, stored);
        QFETCH(QStringList, shown);
        QFETCH(QString, laid_out);
        open();
        t->state.grid1.set_cell(kValue, row, elsewhere);
        // What is typed into the sink is never stored; the entry only triggers the store of its
        // field's text.
        type(field(sink), "x");
        QCOMPARE(cell(row), stored);
        for (const QString& s : shown) QCOMPARE(s.section('=', 0, 0) + "=" + field(s.section('=', 0, 0))->text(), s);
        QCOMPARE(field(sink)->text(), laid_out);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Keys typed into a sink are an entry of its field's: the field's limit warning waits
    // for the end of the entry, once, and the sink shows " -" again.
    void a_sink_stores_with_the_limit_warning() {
        open();
        QCOMPARE(field("Edit9")->text(), QString(" -"));
        // The maximum of row 203 is lowered to 5 behind the page, so Edit1's 10 now lies outside
        // the limits.
        t->state.grid1.set_cell(kMaximum, 203, "5");
        keys(field("Edit9"), "y");
        // The key alone does not end the entry, so no warning has appeared yet.
        QVERIFY(t->dialogs.texts().isEmpty());
        QTest::keyClick(field("Edit9"), Qt::Key_Return);
        QCOMPARE(t->dialogs.texts(), QStringList{"Parameter 203  outside from the limits (0...5)."});
        // The warning does not block the store: row 203 holds the field's text, 10.
        QCOMPARE(cell(203), QString("10"));
        QCOMPARE(field("Edit9")->text(), QString(" -"));
    }

    // A sink's entry ends as any other: clicked and typed into at a person's speed, every key
    // reaches it and nothing is said until the focus leaves or the page is hidden.
    void a_sink_entry_ends_as_any_entry_data() {
        QTest::addColumn<QString>("end");
        QTest::newRow("another field takes the focus") << "focus";
        QTest::newRow("the page hidden") << "home";
    }
    void a_sink_entry_ends_as_any_entry() {
        QFETCH(QString, end);
        open();
        FieldEdit* sink = field("Edit9");
        t->state.grid1.set_cell(kMaximum, 203, "5");
        click(sink);
        // kKeyDelay paces the keys. Both reach the sink, so its text grows from the two characters
        // of " -" to four.
        QTest::keyClicks(sink, "yz", Qt::NoModifier, kKeyDelay);
        QCOMPARE(sink->text().size(), 4);
        QVERIFY(t->dialogs.texts().isEmpty());
        // Moving the focus to Edit3, or clicking the home button Label3, ends the entry with the
        // same single warning.
        if (end == "focus") click(field("Edit3"));
        if (end == "home") click("Label3");
        QCOMPARE(t->dialogs.texts(), QStringList{"Parameter 203  outside from the limits (0...5)."});
        QCOMPARE(sink->text(), QString(" -"));
    }

    void a_bound_group_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("click");
        QTest::addColumn<int>("after");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("block");
        QTest::addColumn<bool>("droop");
        const QString g = "grey", l = "lime";
        const QStringList all_grey(8, g);
        // State 0 at open checks can0, paints it lime, shows 690 from row 69 and an all-grey block
        // from row 151, and keeps the droop line hidden.
        QTest::newRow("the state's radio at the first activation")
            << 0 << "" << 0 << QStringList{"can0"} << QStringList{l, g, g, g} << "690" << all_grey << false;
        // State 2 picks row 73 (730) and block row 153, whose $0001 lights the first block label;
        // position 2 shows the droop line.
        QTest::newRow("a value set elsewhere") << 2 << "" << 2 << QStringList{"can2"} << QStringList{g, g, l, g}
                                               << "730" << QStringList{l, g, g, g, g, g, g, g} << true;
        // Clicking can1 writes 1 into the state, shows 710 from row 71, and row 152's $0003 lights
        // the first two labels.
        QTest::newRow("a click writes the state") << 0 << "can1" << 1 << QStringList{"can1"} << QStringList{g, l, g, g}
                                                  << "710" << QStringList{l, l, g, g, g, g, g, g} << true;
        // State 3 matches no option: no radio is checked, Edit14 is empty, every block label is
        // red and the droop line is expected visible.
        QTest::newRow("a value no radio has")
            << 3 << "" << 3 << QStringList{} << QStringList{g, g, g, g} << "" << QStringList(8, "#ff0000") << true;
    }
    void a_bound_group() {
        QFETCH(int, state);
        QFETCH(QString, click);
        QFETCH(int, after);
        QFETCH(QStringList, checked);
        QFETCH(QStringList, captions);
        QFETCH(QString, value);
        QFETCH(QStringList, block);
        QFETCH(bool, droop);
        QVERIFY(::checked(page).isEmpty());  // none checked as laid out
        // Set before open so the activation picks it up.
        t->state.selected_can = state;
        open();
        if (!click.isEmpty()) choose(click);
        QCOMPARE(t->state.selected_can, after);
        QCOMPARE(::checked(page), checked);
        QCOMPARE(radio_colours(page), captions);
        QCOMPARE(field("Edit14")->text(), value);
        QCOMPARE(colours(page, kReactions), block);
        QCOMPARE(field("Edit15")->isVisible(), droop);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    void a_bound_group_keeps_its_choice_and_stores_into_it() {
        open();
        // The log holds the select that ran at open (position 0) and the one for can4 (position
        // 3).
        choose("can4");
        QCOMPARE(log.filter("can"), (QStringList{"can 0", "can 3"}));
        // The field stores into the row of the chosen option, 75 for can4, and leaves can0's row
        // 69 at 690.
        type(field("Edit14"), "12");
        QCOMPARE(cell(75), QString("12"));
        QCOMPARE(cell(69), QString("690"));
        // Label7 is the second block label. With can4 the block works on row 154, so its all-zero
        // word becomes $0002.
        QTest::mouseClick(page->bit("Label7"), Qt::LeftButton);
        QCOMPARE(cell(154), QString("$0002"));
        choose("can4");  // the radio already checked: nothing runs
        QCOMPARE(log.filter("can").size(), 2);
        // Another device: the choice stays, its row of the new values is shown.
        t->state.grid1.set_cell(kValue, 75, "77");
        page->refresh();
        QCOMPARE(::checked(page), QStringList{"can4"});
        QCOMPARE(field("Edit14")->text(), QString("77"));
        QCOMPARE(t->state.selected_can, 4);
    }

    // A line shown and hidden with what is laid into it, a bit label with its shadow; what
    // is hidden is still filled.
    void sets_of_controls_show_and_hide_together_data() {
        QTest::addColumn<QString>("can");
        QTest::addColumn<bool>("droop");
        QTest::addColumn<bool>("panel");
        QTest::newRow("CAN 0") << "can0" << false << false;
        QTest::newRow("CAN 2") << "can2" << true << false;
        QTest::newRow("CAN 4") << "can4" << false << true;
    }
    void sets_of_controls_show_and_hide_together() {
        QFETCH(QString, can);
        QFETCH(bool, droop);
        QFETCH(bool, panel);
        // Starting from can1 shows the droop line first, so each row checks a change away from
        // that state.
        t->state.selected_can = 1;
        open();
        choose(can);
        QCOMPARE(page->label("DroopLine")->isVisible(), droop);
        QCOMPARE(field("Edit15")->isVisible(), droop);
        QCOMPARE(page->bit("Label16")->isVisible(), droop);
        // Each shadow follows its bit label in being shown or hidden.
        QCOMPARE(page->bit("Label16")->shadow->isVisible(), droop);
        QCOMPARE(page->bit("Label15")->isVisible(), panel);
        QCOMPARE(page->bit("Label15")->shadow->isVisible(), panel);
        // A hidden field is still filled: the refresh puts 45 into Edit15 whether or not it is
        // shown.
        t->state.grid1.set_cell(kValue, 159, "45");
        page->refresh();
        QCOMPARE(field("Edit15")->text(), QString("45"));
    }

    void a_command_on_its_box() {
        open();
        QWidget* box = page->widget("Shape3");
        QLabel* caption = page->label("Label44");
        QLabel* shadow = page->label("Label54");
        // The caption lies inside its box.
        QVERIFY(box->geometry().contains(caption->geometry()));
        // The shadow sits 2 px right of and 2 px below the caption, drawn in black.
        QCOMPARE(shadow->pos(), caption->pos() + QPoint(2, 2));
        QCOMPARE(shadow->palette().color(QPalette::WindowText), QColor(Qt::black));
        // The caption and its shadow both run on_click, which gives two log entries.
        click(caption);
        click(shadow);
        QCOMPARE(log.filter("activate").size(), 2);
        // Hiding the caption by name hides its box and its shadow with it, while the other
        // command's box Shape7 stays shown.
        page->set_shown({"Label44"}, false);
        QVERIFY(box->isHidden() && caption->isHidden() && shadow->isHidden());
        QVERIFY(page->widget("Shape7")->isVisible());
        page->set_shown({"Label44"}, true);
        QVERIFY(box->isVisible() && caption->isVisible() && shadow->isVisible());
    }

    // Own bit set first, the others cleared in order, the other bits kept; the chosen
    // label stores nothing, but for the option that stores when chosen.
    void bit_choices_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("painted");
        QTest::addColumn<QString>("click");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("messages");
        const QString g = "grey", l = "lime";
        // A zero word paints the no-bit option; choosing QAT 701 sets 0x0100.
        QTest::newRow("$0000: none") << 188 << "$0000" << QStringList{l, g, g, g} << "Label14"
                                     << "$0100" << QStringList{g, l, g, g} << QStringList{};
        // $0204 has 0x0200 set, so QAT 702 is painted. Choosing QAT 701 sets 0x0100, clears 0x0200
        // and 0x0400 and keeps the low 0x04: $0104.
        QTest::newRow("$0204, QAT 701 keeps the low byte") << 188 << "$0204" << QStringList{g, g, l, g} << "Label14"
                                                           << "$0104" << QStringList{g, l, g, g} << QStringList{};
        // $0300 holds both 0x0100 and 0x0200, and the 0x0200 label is painted. QAT 704 clears both
        // and sets 0x0400.
        QTest::newRow("$0300: the highest bit wins") << 188 << "$0300" << QStringList{g, g, l, g} << "Label45"
                                                     << "$0400" << QStringList{g, g, g, l} << QStringList{};
        // Clicking the painted option stores nothing, since this option lacks the
        // store-when-chosen flag.
        QTest::newRow("the chosen stores nothing") << 188 << "$0204" << QStringList{g, g, l, g} << "Label12"
                                                   << "$0204" << QStringList{g, g, l, g} << QStringList{};
        // $F5FF holds 0x0100 and 0x0400, and 0x0400 is painted. The no-bit option clears all three
        // choice bits, leaving $F0FF with every other bit kept.
        QTest::newRow("none clears every bit of the choice") << 188 << "$F5FF" << QStringList{g, g, g, l} << "Label13"
                                                             << "$F0FF" << QStringList{l, g, g, g} << QStringList{};
        // Mode row: $0301 paints Automatic, and choosing Manual gives $0101.
        QTest::newRow("$0301: Automatic") << 147 << "$0301" << QStringList{g, g, l} << "Label62"
                                          << "$0101" << QStringList{g, l, g} << QStringList{};
        // Automatic carries the store-when-chosen flag, so clicking it while painted still writes:
        // 0x0100 is cleared, giving $0201.
        QTest::newRow("Automatic stores when chosen") << 147 << "$0301" << QStringList{g, g, l} << "Label27"
                                                      << "$0201" << QStringList{g, g, l} << QStringList{};
        // The no-bit option chosen from Manual clears 0x0100 and keeps the low byte: $0001.
        QTest::newRow("none from Manual") << 147 << "$0101" << QStringList{g, l, g} << "Label61"
                                          << "$0001" << QStringList{l, g, g} << QStringList{};
        // An empty word paints the no-bit option; the click stores nothing and one conversion
        // message for row 147 appears.
        QTest::newRow("an empty word") << 147 << "" << QStringList{l, g, g} << "Label62"
                                       << "" << QStringList{l, g, g}
                                       << QStringList{integer_text::conversion_error(147, "")};
        // An unreadable word also stores nothing; this case expects two conversion messages for
        // row 147.
        QTest::newRow("an unreadable word")
            << 147 << "$01G0" << QStringList{l, g, g} << "Label27"
            << "$01G0" << QStringList{l, g, g}
            << QStringList{integer_text::conversion_error(147, "$01G0"), integer_text::conversion_error(147, "$01G0")};
    }
    void bit_choices() {
        QFETCH(int, row);
        QFETCH(QString, word);
        QFETCH(QStringList, painted);
        QFETCH(QString, click);
        QFETCH(QString, stored);
        QFETCH(QStringList, after);
        QFETCH(QStringList, messages);
        set_word(row, word);
        // Picks the labels of the choice over the row under test.
        const QStringList& labels = row == 147 ? kMode : kQat;
        open();
        QCOMPARE(colours(page, labels), painted);
        QTest::mouseClick(page->bit(click), Qt::LeftButton);
        QCOMPARE(cell(row), stored);
        QCOMPARE(colours(page, labels), after);
        QCOMPARE(t->dialogs.texts(), messages);
        // Neither choice writes the other's row, which fill_table left at $0000.
        QCOMPARE(cell(row == 147 ? 188 : 147), QString("$0000"));
    }

    // A choice over a row the loaded file lacks chooses nothing, not even the option
    // without a bit, and a click does nothing, without a box.
    void a_bit_choice_over_a_row_the_file_lacks() {
        set_word(147, "$0100");
        // Row 147 is marked as not given by the loaded file, though it holds $0100.
        t->state.grid1.set_given(147, false);
        open();
        QCOMPARE(colours(page, kMode), QStringList(3, "grey"));
        for (const QString& label : kMode) {
            QTest::mouseClick(page->bit(label), Qt::LeftButton);
            // The cursor stays an arrow, so no label offers itself for a click.
            QCOMPARE(page->bit(label)->cursor().shape(), Qt::ArrowCursor);
        }
        QCOMPARE(cell(147), QString("$0100"));
        QCOMPARE(colours(page, kMode), QStringList(3, "grey"));
        // If the check fails, the joined texts are printed to show which messages appeared.
        QVERIFY2(t->dialogs.texts().isEmpty(), qPrintable(t->dialogs.texts().join(" | ")));
    }

    // One store per bit of the choice, cumulative on the word read once.
    void a_bit_choice_stores_each_step_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("click");
        QTest::addColumn<QStringList>("stores");
        // Own bit first: $0204 with 0x0100 gives $0304. Then clearing 0x0200 gives $0104, and
        // clearing 0x0400, already clear, stores $0104 again.
        QTest::newRow("QAT 701 from $0204") << 188 << "$0204"
                                            << "Label14" << QStringList{"$0304", "$0104", "$0104"};
        // No own bit, so only the three clears are stored: $0400, $0400, $0000.
        QTest::newRow("none from $0500") << 188 << "$0500"
                                         << "Label13" << QStringList{"$0400", "$0400", "$0000"};
        // Mode has two bits, so two stores: $0100 after setting 0x0100, then $0100 again after
        // clearing 0x0200.
        QTest::newRow("Manual from $0000") << 147 << "$0000"
                                           << "Label62" << QStringList{"$0100", "$0100"};
        // Setting 0x0200 on $0301 changes nothing, then clearing 0x0100 gives $0201.
        QTest::newRow("Automatic chosen again") << 147 << "$0301"
                                                << "Label27" << QStringList{"$0301", "$0201"};
        // No own bit: clearing 0x0100 gives $0001, and clearing 0x0200 stores $0001 again.
        QTest::newRow("none from Manual") << 147 << "$0101"
                                          << "Label61" << QStringList{"$0001", "$0001"};
    }
    void a_bit_choice_stores_each_step() {
        QFETCH(int, row);
        QFETCH(QString, word);
        QFETCH(QString, click);
        QFETCH(QStringList, stores);
        set_word(row, word);
        open();
        QStringList seen;
        // Collects every store of the row under test in order, through AppState::value_stored;
        // stores of other rows are ignored.
        connect(&t->state, &AppState::value_stored, this, [&](int n, const QString& text) {
            if (n == row) seen << text;
        });
        QTest::mouseClick(page->bit(click), Qt::LeftButton);
        QCOMPARE(seen, stores);
    }

    void bit_choices_keep_their_tooltips() {
        open();
        QTest::mouseClick(page->bit("Label62")->shadow, Qt::LeftButton);  // the shadow carries the click
        // The click on the shadow sets Manual's 0x0100 on the zero word.
        QCOMPARE(cell(147), QString("$0100"));
        QCOMPARE(page->bit("Label62")->toolTip(), QString("After the start command"));
        QCOMPARE(page->bit("Label61")->toolTip(), QString("Never closed"));
        QCOMPARE(page->bit("Label15")->toolTip(), QString("Panel 3"));
        // Tooltips survive a refresh.
        page->refresh();
        QCOMPARE(page->bit("Label62")->toolTip(), QString("After the start command"));
    }

    // A label that paints like a bit label and clicks its own way.
    void a_bit_label_with_its_own_click() {
        BitToggleLabel* l = page->bit("Label15");
        // Replaced before open; the label still paints from row 154.
        l->on_click = [this] { log << "own click"; };
        set_word(154, "$0100");
        open();
        // 0x0100 set in row 154 paints Label15 lime.
        QCOMPARE(l->colour(), kLime);
        click(l);
        click(l->shadow);
        QCOMPARE(log.filter("own click").size(), 2);
        // Neither click changed row 154: the label's own click ran in place of a bit toggle.
        QCOMPARE(cell(154), QString("$0100"));
    }

    // Read-only value fields: a fill that changes the text stores it in its way; an equal
    // text stores nothing; no typing.
    void read_only_fields_store_on_fill_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("hint");
        // HexSet stores the hex text upper-cased, $12ab becoming $12AB, while the field shows what
        // was filled.
        QTest::newRow("hex flag") << "Edit11" << 164 << "$12ab"
                                  << "$12AB" << QStringList{} << "";
        // Direct stores the text unchanged even when it is no number; this field also carries a
        // limits hint as its tooltip.
        QTest::newRow("direct") << "Edit13" << 199 << "abc"
                                << "abc" << QStringList{} << "Min.0 / Max. 30000";
        // Decimal store with limits 0...1000: 1500 is stored and warned about once.
        QTest::newRow("decimal, with the limit warning")
            << "Edit16" << 160 << "1500"
            << "1500" << QStringList{"Parameter 160  outside from the limits (0...1000)."} << "";
    }
    void read_only_fields_store_on_fill() {
        QFETCH(QString, name);
        QFETCH(int, row);
        QFETCH(QString, value);
        QFETCH(QString, stored);
        QFETCH(QStringList, messages);
        QFETCH(QString, hint);
        // Changed before open, so the first fill brings a text that differs from the field's
        // laid-out one.
        t->state.grid1.set_cell(kValue, row, value);
        open();
        QCOMPARE(field(name)->text(), value);
        QCOMPARE(cell(row), stored);
        QCOMPARE(t->dialogs.texts(), messages);
        QCOMPARE(field(name)->toolTip(), hint);
        QVERIFY(field(name)->isReadOnly());
        // Read-only fields draw their text in white.
        QCOMPARE(field(name)->palette().color(QPalette::Text), QColor(Qt::white));
        page->refresh();  // the stored text: nothing warned again
        QCOMPARE(t->dialogs.texts(), messages);
        // Typing into a read-only field changes neither its text nor its row.
        type(field(name), "9");
        QCOMPARE(field(name)->text(), stored);
        QCOMPARE(cell(row), stored);
    }

    // A byte field only shows on a fill; an edit writes "$" and four digits; a typed text
    // that is no byte is refused and the stored byte shown again; no cell that cannot give
    // a byte takes an edit.
    void byte_fields_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("fill_messages");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        // With 201 rows the gated byte shows n.a. and refuses the entry, so row 223 keeps $1203.
        QTest::newRow("gated, 201 rows") << 201 << "Edit8"
                                         << "$1203"
                                         << "n.a." << none << "20"
                                         << "$1203"
                                         << "n.a." << none;
        // With 223 rows it shows the low byte 3, and 20 (0x14) replaces it: $1214.
        QTest::newRow("gated, 223 rows") << 223 << "Edit8"
                                         << "$1203"
                                         << "3" << none << "20"
                                         << "$1214"
                                         << "20" << none;
        // Emptying it writes a zero low byte, $1200, and the field stays empty.
        QTest::newRow("gated, emptied") << 223 << "Edit8"
                                        << "$1203"
                                        << "3" << none << ""
                                        << "$1200"
                                        << "" << none;
        // 1x is no number: the word stays, the field shows 10 again, and one conversion message
        // appears.
        QTest::newRow("a text that is no number") << 513 << "Edit5"
                                                  << "$0A0B"
                                                  << "10" << none << "1x"
                                                  << "$0A0B"
                                                  << "10" << QStringList{integer_text::conversion_error("1x")};
        // A decimal cell is read as a number: 300 is 0x012C, high byte 1. Typing 2 writes the
        // result in hex form as $022C.
        QTest::newRow("a decimal cell") << 513 << "Edit5"
                                        << "300"
                                        << "1" << none << "2"
                                        << "$022C"
                                        << "2" << none;
        // A three-digit hex is read as $0A0B; typing 12 (0x0C) gives $0C0B, written with four
        // digits.
        QTest::newRow("a short cell") << 513 << "Edit5"
                                      << "$A0B"
                                      << "10" << none << "12"
                                      << "$0C0B"
                                      << "12" << none;
        // 256 and -1 lie outside 0...255: kRange is shown and nothing is stored.
        QTest::newRow("above 255") << 513 << "Edit5"
                                   << "$0A0B"
                                   << "10" << none << "256"
                                   << "$0A0B"
                                   << "10" << QStringList{ByteField::kRange};
        QTest::newRow("negative") << 513 << "Edit5"
                                  << "$0A0B"
                                  << "10" << none << "-1"
                                  << "$0A0B"
                                  << "10" << QStringList{ByteField::kRange};
        // An empty cell shows nothing and takes no edit, whichever byte the field holds.
        QTest::newRow("an empty cell") << 513 << "Edit5"
                                       << ""
                                       << "" << none << "5"
                                       << ""
                                       << "" << none;
        QTest::newRow("an empty cell, the other byte") << 513 << "Edit8"
                                                       << ""
                                                       << "" << none << "5"
                                                       << ""
                                                       << "" << none;
        // An unreadable cell reports its conversion error during the fill, then ignores typing
        // without a further message.
        QTest::newRow("an unreadable cell") << 513 << "Edit5"
                                            << "$0G0B"
                                            << "" << QStringList{integer_text::conversion_error(162, "$0G0B")} << "5"
                                            << "$0G0B"
                                            << "" << none;
    }
    void byte_fields() {
        QFETCH(int, rows);
        QFETCH(QString, field);
        QFETCH(QString, word);
        QFETCH(QString, shown);
        QFETCH(QStringList, fill_messages);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, after);
        QFETCH(QStringList, messages);
        // Set before open; the two gated rows of the data differ only in this count.
        t->state.row_count = rows;
        // Edit8 works on row 223, and every other case on row 162.
        const int row = field == "Edit8" ? 223 : 162;
        set_word(row, word);
        open();
        QCOMPARE(this->field(field)->text(), shown);
        QCOMPARE(cell(row), word);  // opening the page never rewrites the word
        QCOMPARE(t->dialogs.texts(), fill_messages);
        // Fill messages are cleared so the next comparison sees only the entry's messages.
        t->dialogs.clear();
        FieldEdit* f = this->field(field);
        // An empty entry is made by clearing the text and pressing Return.
        if (typed.isEmpty()) {
            f->selectAll();
            QTest::keyClick(f, Qt::Key_Backspace);
            QTest::keyClick(f, Qt::Key_Return);
        } else {
            type(f, typed);
        }
        QCOMPARE(cell(row), stored);
        QCOMPARE(this->field(field)->text(), after);
        QCOMPARE(t->dialogs.texts(), messages);
    }

    // Counted sub-pages 1/2 and 2/2 and an overlay over them that stays open; links that show
    // a sub-page of their own page.
    void an_overlay_and_links_to_own_sub_pages() {
        open();
        // The overlay is not counted, so parts 1 and 2 show 1/2 and 2/2.
        QCOMPARE(page->counter->text(), QString("1/2"));
        // Only the counted second part is in sub_pages; the overlay is reached through
        // sub_page(3).
        QCOMPARE(page->sub_pages.size(), 1);
        QCOMPARE(page->sub_pages[0]->counter->text(), QString("2/2"));
        // The last counted part disables its next button.
        QVERIFY(!page->sub_pages[0]->next->isEnabled());
        SubPage* box = page->sub_page(3);
        // The overlay starts hidden and has no counter or home button.
        QVERIFY(box->overlay && box->isHidden() && !box->counter && !box->home);
        // Label66 shows part 3 over the page, and the shown part stays 1.
        click("Label66");
        QVERIFY(box->isVisible());
        QCOMPARE(page->shown_part(), 1);
        click(page->next);
        QCOMPARE(page->shown_part(), 2);
        QVERIFY(box->isVisible());
        // A later child in the canvas's list is stacked above an earlier one, so a higher index
        // means the overlay is drawn over part 2.
        auto above = [&] {
            return page->canvas()->children().indexOf(box) > page->canvas()->children().indexOf(page->sub_pages[0]);
        };
        QVERIFY(above());
        click("Label21", 2);  // "Load Limit": sub-page 1 again
        QCOMPARE(page->shown_part(), 1);
        QVERIFY(box->isVisible());
        // Hiding and reopening the page leaves the overlay open.
        page->hide();
        open();
        QVERIFY(box->isVisible());
        // The overlay's back button hides it.
        click(box->back);
        QVERIFY(box->isHidden());
        // To another page and back: on sub-page 1.
        page->show_part(2);
        // A link to another page shows it, hides this page and resets this page to part 1.
        click("Label20", 2);
        QVERIFY(t->windows.find("RatedForm")->isVisible());
        QVERIFY(page->isHidden());
        QCOMPARE(page->shown_part(), 1);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    void the_shell_buttons_by_their_names() {
        // Shell buttons are found by the names given in the definition for each part; the
        // overlay's back button goes by Back on part 3.
        QCOMPARE(page->widget("Label3"), page->home);
        QCOMPARE(page->widget("Label73"), page->previous);
        QCOMPARE(page->widget("Label74"), page->next);
        QCOMPARE(page->widget("Label98", 2), page->sub_pages[0]->home);
        QCOMPARE(page->widget("Label97", 2), page->sub_pages[0]->previous);
        QCOMPARE(page->widget("Label102", 2), page->sub_pages[0]->next);
        QCOMPARE(page->widget("Back", 3), page->sub_page(3)->back);
        // The name is also the objectName, so Qt's findChild finds the same button.
        QCOMPARE(page->findChild<QWidget*>("Label74"), page->next);
    }

    // Backgrounds by name, one replaced while the program runs; pictures of the layout,
    // bevels, a memo, a field's own ground, an Operating box's own grey.
    void the_layout() {
        // Writes a 5 by 4 image, which set_part_background then loads into part 3's background.
        write_picture("BG.bmp", {5, 4});
        QCOMPARE(page->findChild<QLabel*>("Image2"), page->background);
        QCOMPARE(page->sub_page(3)->background->objectName(), QString("Image3"));
        page->set_part_background(3, "BG.bmp");
        QCOMPARE(page->sub_page(3)->background->pixmap().size(), QSize(5, 4));
        QVERIFY(!page->label("Image4")->pixmap().isNull());
        QCOMPARE(page->widget("Bevel2")->geometry(), QRect(890, 30, 60, 40));
        auto* memo = page->find<QPlainTextEdit>("Memo1");
        QVERIFY(memo->isReadOnly());
        QCOMPARE(memo->toPlainText(), QString("First line\nSecond line"));
        // Edit10 keeps its own ground, position and width 2, with a height of 24.
        QCOMPARE(field("Edit10")->palette().color(QPalette::Base), QColor(128, 128, 128));
        QCOMPARE(field("Edit10")->geometry(), QRect(1208, 0, 2, 24));
        open();
        // Grabbed after open. The pixel halfway across the block's frame, 8 px down, carries the
        // operating grey 96, 96, 96.
        const QImage block = page->block("Shape37")->grab().toImage();
        QCOMPARE(block.pixelColor(ReactionBlock::kFrame.width() / 2, 8), QColor(96, 96, 96));
    }

    // A page of long sentences in a smaller type: titles, lines, links and labels take it,
    // and the fields still lie in the gaps measured in that type; underlined captions keep
    // their fields where they were.
    void a_smaller_type() {
        const QString text =
            "Voltage difference must be lower than          % of                 V(                          ).";
        // Title at 21 px and lines at 16 px; the fields are still expected at 17 px.
        auto* small = t->make<TablePage>(PageDef{
            .name = "SmallTypeForm",
            .title_pixels = 21,
            .line_pixels = 16,
            .sections = {{.title = "Synchronising",
                          .title_name = "Title1",
                          .lines = {{text,
                                     {value("Edit1", 182, 2), reference("Edit2", 160),
                                      link_label("Label1", "Rated Voltage", "RatedForm")},
                                     "Line1"},
                                    {"Delay", {value("Edit3", 205, 4), LabelDef{"Label2", "*0.01s."}}}}}},
        });
        QCOMPARE(small->label("Title1")->font().pixelSize(), 21);
        QLabel* line = small->label("Line1");
        QCOMPARE(line->font().pixelSize(), 16);
        QCOMPARE(small->label("Label1")->font().pixelSize(), 16);
        QCOMPARE(small->label("Label2")->font().pixelSize(), 16);
        QCOMPARE(small->field("Edit1")->font().pixelSize(), 17);  // the fields keep theirs
        const QFontMetrics fm(line->font());
        // Returns the x-range of the blanks that follow a word, measured from the line's left edge
        // in the line's own font.
        auto gap = [&](const QString& before, int blanks) {
            const int from = line->x() + fm.horizontalAdvance(text.left(text.indexOf(before) + before.size()));
            return QPair<int, int>(from, from + fm.horizontalAdvance(QString(blanks, ' ')));
        };
        // Each widget must lie inside the run of blanks after its word, with the blank count
        // given.
        const QList<QPair<QWidget*, QPair<int, int>>> in_gaps = {{small->field("Edit1"), gap("than", 10)},
                                                                 {small->field("Edit2"), gap("of", 17)},
                                                                 {small->widget("Label1"), gap("V(", 26)}};
        for (const auto& [w, g] : in_gaps) {
            QVERIFY2(w->x() >= g.first && w->geometry().right() <= g.second, qPrintable(w->objectName()));
            QVERIFY(qAbs(w->geometry().center().y() - line->geometry().center().y()) <= 1);  // on the line's row
        }
        // Geometry kept before underlining to show that underlining does not move the field.
        const QRect field = small->field("Edit1")->geometry();
        // Only the title and the line are underlined; labels and the link stay plain, and the 16
        // px size is kept.
        small->set_underlined({"Title1", "Line1"});
        QVERIFY(small->label("Title1")->font().underline());
        QVERIFY(line->font().underline());
        QCOMPARE(line->font().pixelSize(), 16);
        QVERIFY(!small->label("Label1")->font().underline());
        QVERIFY(!small->label("Label2")->font().underline());
        QCOMPARE(small->field("Edit1")->geometry(), field);
    }

    void the_device_type_code_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("messages");
        // $0A0B gives 11 from the low byte 0x0B.
        QTest::newRow("$0A0B") << "$0A0B"
                               << "type 11" << QStringList{};
        // 300 is 0x012C, and its low byte gives 44.
        QTest::newRow("decimal") << "300"
                                 << "type 44" << QStringList{};
        // An empty or unreadable word logs no type and one conversion message for row 161.
        QTest::newRow("empty") << ""
                               << "no type" << QStringList{integer_text::conversion_error(161, "")};
        QTest::newRow("unreadable") << "$0G0B"
                                    << "no type" << QStringList{integer_text::conversion_error(161, "$0G0B")};
    }
    void the_device_type_code() {
        QFETCH(QString, word);
        QFETCH(QString, code);
        QFETCH(QStringList, messages);
        set_word(161, word);
        open();
        // value(0) returns an empty string if no type entry was logged, so the comparison fails
        // rather than crashing.
        QCOMPARE(log.filter("type").value(0), code);
        QCOMPARE(log.last(), QString("end"));    // the rest of the page fills
        QCOMPARE(t->dialogs.texts(), messages);  // once for the fill
    }

    // A section of its own type, on a page of the standard or a smaller one: its captions, and
    // the links and labels in them, take it (none given: the page's), and the fields lie in
    // the gaps as that type measures them.
    void a_section_sets_the_type_of_its_lines_data() {
        QTest::addColumn<int>("page_pixels");
        QTest::addColumn<int>("section_pixels");
        QTest::addColumn<int>("pixels");
        // Section pixels of 0 means none given, so the page's line size applies.
        QTest::newRow("the page's standard type") << 19 << 0 << 19;
        QTest::newRow("the page's smaller type") << 16 << 0 << 16;
        QTest::newRow("the section's, on a standard page") << 19 << 15 << 15;
        QTest::newRow("the section's, on a smaller page") << 16 << 15 << 15;
    }
    void a_section_sets_the_type_of_its_lines() {
        QFETCH(int, page_pixels);
        QFETCH(int, section_pixels);
        QFETCH(int, pixels);
        const QString text = "Threshold is              % of                A (                        ).";
        SectionDef s{.lines = {{text,
                                {value("Edit1", 203, 4), LabelDef{"Label1", "000"},
                                 link_label("Label2", "Rated Current", "RatedForm")},
                                "Line1"}}};
        s.line_pixels = section_pixels;
        // A link outside the section keeps the page's type.
        PageDef d{.name = "LinesForm", .line_pixels = page_pixels, .sections = {s}};
        // The page-level link Label3 lies outside the section and keeps page_pixels.
        d.links.push_back({.name = "Label3", .caption = "Differential Protection", .at = {300, 400}, .shows = 1});
        auto* lines = t->make<TablePage>(d);
        QLabel* caption = lines->label("Line1");
        for (QWidget* w : {static_cast<QWidget*>(caption), lines->widget("Label1"), lines->widget("Label2")})
            QCOMPARE(w->font().pixelSize(), pixels);
        const QFontMetrics fm(caption->font());
        // The field starts 3 px after the text before its blanks, while the label and the link
        // start 4 px after theirs.
        QCOMPARE(lines->field("Edit1")->x(), caption->x() + fm.horizontalAdvance("Threshold is") + 3);
        QCOMPARE(lines->widget("Label1")->x(),
                 caption->x() + fm.horizontalAdvance("Threshold is              % of") + 4);
        QCOMPARE(lines->widget("Label2")->x(),
                 caption->x() + fm.horizontalAdvance("Threshold is              % of                A (") + 4);
        // The link is exactly as wide as its caption in its own font.
        QCOMPARE(lines->widget("Label2")->width(),
                 QFontMetrics(lines->widget("Label2")->font()).horizontalAdvance("Rated Current"));
        QCOMPARE(lines->widget("Label3")->font().pixelSize(), page_pixels);
    }
};

// Runs every private slot as a test case, with each _data slot feeding the slot of the same name.
QTEST_MAIN(PageKindsTest)
#include "tst_page_kinds.moc"
