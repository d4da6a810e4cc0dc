// The function-page controls and the page builder, on a page made only for this test.
#include "core/model/integer_text.h"
#include "core/model/tracker.h"
#include "core/page_def.h"
#include "tests/support/expected.h"
#include "tests/support/page_test.h"

#include <QLocale>
#include <QProcess>
#include <QRadioButton>
#include <QtTest>

using namespace expected;

using namespace page_def;

namespace {
// The colour a clear bit takes on the first part of the page. colours() maps both it and kSilver
// to "grey", so the data tables need not tell the two greys apart.
const QColor kGrey(178, 178, 178);
// The colour of a block label that has never been painted. It stays when the word is empty ("empty
// keeps the layout"), and a click treats it as a set bit (a_label_never_painted_counts_as_set).
const QColor kRed(255, 0, 0);
// The block's eight labels, in the order the page definition lists them. Index i shows bit i of
// the block word's low byte: with "$0081", bit 0 (0x01) lights Label26 and bit 7 (0x80) lights
// Label31. colours() reads the labels in this order, so its result can be compared position by
// position.
const QStringList kReactions = {"Label26", "Label27", "Label62", "Label33", "Label61", "Label29", "Label30", "Label31"};

// Every kind of control: a radio pair choosing the rows of two fields and a block, a
// reference field, links with and without a target, a higher bit with its shows and
// hides, computed values, gated, plain and hint-less fields, byte fields, a bit with its
// own cover, a caption, and a second sub-page that repeats names with its own grey and no
// shadow clicks.
PageDef test_page(QStringList* log) {
    // The definition is built from designated initializers, so the members must appear in
    // PageDef's declaration order. The hooks capture log by pointer, so the QStringList must
    // outlive the page; make_page passes the fixture's own member. by("RadioButton1", {19, 21})
    // lets the radio pair decide the row: Edit1 shows row 19 while the first radio is checked and
    // row 21 under the second, and the block does the same with words 110 and 111. The one entry
    // in sub_pages gives the page two parts ("1/2"), and the section with .part = 2 sits in that
    // second part.
    return {
        .name = "TestForm",
        .sub_pages = {{.frame = "Frame81", .grey = 192, .bit_store = Store::HexSet, .shadow_clicks = false}},
        .shadow = QColor(55, 55, 55),
        .sections =
            {
                {.title = "OverVoltage ANSI 59",
                 .tooltip = "Par: 19;20;21;22;110;111",
                 .selector =
                     SelectorDef{.panel = "Panel1",
                                 .first = "RadioButton1",
                                 .second = "RadioButton2",
                                 .on_select = [log](TablePage&, int set) { *log << QString("set %1").arg(set); }},
                 .lines = {{"Voltage treshold is:              %   of                V(                            ).",
                            {value("Edit1", by("RadioButton1", {19, 21}), 3), reference("Edit2", 160),
                             link_label("Label71", "Rated Voltage", "RatedForm")}},
                           {"Trip Delay is set to                 *10ms. Action could be set here:",
                            {value("Edit3", by("RadioButton1", {20, 22}), 5)}}},
                 .block = BlockDef{.cover = "Shape1",
                                   .rows = by("RadioButton1", {110, 111}),
                                   .labels = {"Label26", "Label27", "Label62", "Label33", "Label61", "Label29",
                                              "Label30", "Label31"},
                                   .shadows = {"Label10", "Label4", "Label3", "Label9", "Label5", "Label6", "Label8",
                                               "Label7"},
                                   .silent_shadows = {"Label4"}}},
                {.title = "Special functions",
                 .lines = {{"Special:",
                            {BitDef{.name = "Label47",
                                    .shadow = "Label15",
                                    .caption = "Start Block",
                                    .bit = 0x0100,
                                    .block = "Shape1",
                                    .on_state =
                                        [](TablePage& p, bool set) {
                                            // Runs with the state of bit 0x0100 of the block word.
                                            // When it is set, Edit7 and its caption Label48 are
                                            // shown; when it is clear, both are hidden.
                                            // a_higher_bit_shows_and_hides_with_its_word and the
                                            // unreadable-word cases check that this follows the
                                            // word.
                                            p.field("Edit7")->setVisible(set);
                                            p.label("Label48")->setVisible(set);
                                        },
                                    .store = Store::Direct}}},
                           {"Protection function blocked for:          *0.1s", {value("Edit7", 100, 3)}, "Label48"}}},
                {.title = "Computed",
                 .lines =
                     {{"Switch-on release:              V", {computed("Edit8", {{185, 160}, 1, 100})}},
                      {"Rated frequency:              Hz, again:              Hz",
                       {computed("Edit9", {{165}, 10, 100}), computed("Edit10", {{165}, 10, 100})}},
                      {"Gated:          plain:          no hint:          high:         low:         ",
                       {FieldDef{.name = "Edit11", .rows = 216, .max_length = 5, .gate = ExtendedParameterGate::Gated},
                        FieldDef{.name = "Edit12", .rows = 230, .max_length = 5, .gate = ExtendedParameterGate::Plain},
                        value("Edit13", 50, 5, false), byte_field("Edit14", 161, ParameterByte::High),
                        byte_field("Edit15", 161, ParameterByte::Low)}},
                      {"Orange only:", {link_label("Label40", "Rated Current")}},
                      {"Not built yet:", {link_label("Label41", "Elsewhere", "NoSuchForm")}}}},
                {.part = 2,
                 .title = "Voltage Channel Failure",
                 .lines = {{"Rated voltage:            V", {reference("Edit1", 160)}}},
                 .block = BlockDef{.cover = "Shape1",
                                   .rows = 139,
                                   .labels = {"Label26", "Label27", "Label62", "Label33", "Label61", "Label29",
                                              "Label30", "Label31"},
                                   .shadows = {"Label8", "Label10", "Label11", "Label15", "Label9", "Label12",
                                               "Label14", "Label13"}}},
            },
        .fields = {{.name = "Edit16", .rows = 43, .max_length = 3, .at = {600, 760}}},
        .bits = {{.name = "Label32",
                  .shadow = "Label54",
                  .caption = "Extension",
                  .bit = 0x8000,
                  .rows = 104,
                  .cover = "Shape2",
                  .on_state = [](TablePage& p, bool set) { p.field("Edit16")->setVisible(set); },
                  .grey = 192,
                  .framed = true,
                  .at = {300, 700}}},
        .captions = {{.name = "Label90", .text = "A caption of its own", .at = {300, 880}}},
        .covers = {{.name = "Shape2", .rect = QRect(560, 750, 300, 40)}},
        .pictures = {{.name = "Image2", .file = "current.bmp", .rect = QRect(900, 300, 40, 30)}},
        .activation = {fill("Edit2"),
                       hook([log](TablePage& p, FillPass&) { *log << "Edit1 '" + p.field("Edit1")->text() + "'"; }),
                       all(), hook([log](TablePage& p, FillPass&) { *log << "end"; })},
    };
}

// Reads each block label's colour on the given part and turns it into a word for comparison. Lime
// becomes "lime", kGrey or kSilver becomes "grey", kRed becomes "red", and any other colour
// becomes its hex name, so an unexpected colour still shows up in a failure message.
QStringList colours(TablePage* page, int part = 1) {
    QStringList out;
    for (const QString& name : kReactions) {
        const QColor c = page->bit(name, part)->colour();
        // || binds tighter than ?:, so the middle test reads (c == kGrey || c == kSilver) ? "grey"
        // : …, and the chain checks lime, then both greys, then red.
        out << (c == kLime ? "lime" : c == kGrey || c == kSilver ? "grey" : c == kRed ? "red" : c.name());
    }
    return out;
}
}  // namespace

class PageControlsTest : public PageTest<TablePage> {
    Q_OBJECT
    QStringList log;

    // Label71 links to "RatedForm". The links test looks that window up with t->windows.find and
    // checks whether it became visible, so a form of that name has to exist.
    QStringList stand_ins() const override { return {"RatedForm"}; }
    // log is cleared here so that each freshly built page starts an empty log;
    // the_activation_runs_its_steps_in_order compares the whole log. current.bmp is written at 8×6
    // before the page is built, because Image2 loads it and pictures_come_from_the_start_directory
    // expects that pixmap size.
    TablePage* make_page() override {
        log.clear();
        write_picture("current.bmp", {8, 6});
        return t->make<TablePage>(test_page(&log));
    }
    // Rows 19 and 21 are the two sets behind Edit1, with limits 100..150; rows 20 and 22 are the
    // two sets behind Edit3, with limits 0..30000. Every other row uses the limits 0..1000 of the
    // set() overload below. Row 161 gets $0000..$FFFF, so byte fields 10/11 are read from $0A0B.
    void fill_table() override {
        // Worked example: row 19 holds "110" (shown under RadioButton1) and row 21 holds "106"
        // (shown under RadioButton2). Likewise row 20 holds "200" and row 22 holds "500".
        for (int r : {19, 21}) set(r, r == 19 ? "110" : "106", "100", "150");
        for (int r : {20, 22}) set(r, r == 20 ? "200" : "500", "0", "30000");
        set(160, "400");
        set(185, "95");
        set(165, "600");
        set(100, "5");
        set(110, "$0001");
        set(111, "$0000");
        set(139, "$0000");
        set(104, "$0081");
        set(161, "$0A0B", "$0000", "$FFFF");
        set(216, "7", "0", "100");
        set(230, "8", "0", "100");
        set(50, "9", "1", "99");
        set(43, "3");
    }
    // The page's other values with the limits 0..1000.
    void set(int row, const QString& value, const QString& min = "0", const QString& max = "1000") {
        // The call is qualified with WindowTest:: so that it reaches the base's four-argument set
        // rather than recursing into this overload, which only adds the 0 and 1000 defaults.
        WindowTest::set(row, value, min, max);
    }

private slots:
    // Both parts hold a label named Label26. bit(name, part) finds each one separately, while the
    // recursive findChild on the page returns part 1's label and the same search on the sub-page
    // returns part 2's.
    void names_repeat_across_sub_pages() {
        QVERIFY(page->bit("Label26", 1) != page->bit("Label26", 2));
        QCOMPARE(page->findChild<BitToggleLabel*>("Label26"), page->bit("Label26", 1));
        QCOMPARE(page->sub_pages[0]->findChild<BitToggleLabel*>("Label26"), page->bit("Label26", 2));
        QCOMPARE(page->sub_pages[0]->objectName(), QString("Frame81"));
        // The second part begins at x 282 and runs to the page's right edge, 995 pixels high.
        QCOMPARE(page->sub_pages[0]->geometry(), QRect(282, 0, page->width() - 282, 995));
        QCOMPARE(page->counter->text(), QString("1/2"));
        // Labels and shadows pair up by index within their own block: Label26 is labels[0], so its
        // shadow is shadows[0], which is Label10 in part 1 and Label8 in part 2.
        QCOMPARE(page->bit("Label26")->shadow->objectName(), QString("Label10"));
        QCOMPARE(page->bit("Label26", 2)->shadow->objectName(), QString("Label8"));
        QCOMPARE(page->findChild<QWidget*>("Shape1"), page->block("Shape1")->cover());
        // The selector definition names only the buttons, not their texts; the page is expected to
        // show "Prealarm" on the second button.
        QCOMPARE(page->findChild<QRadioButton*>("RadioButton2")->text(), QString("Prealarm"));
        QCOMPARE(page->label("Label90")->text(), QString("A caption of its own"));
    }

    // Each row gives the word stored in row 110, the expected eight colours, whether the cover is
    // visible, and the messages. The cover follows bit 0 (Operating): "$00FE" has bit 0 clear, so
    // the cover shows. "decimal 129" is 0x81 and paints the same as "$0081". "$FF00" has no
    // low-byte bits, so every label is grey. An empty word keeps the red of the layout. A
    // non-number clears every label and gives one conversion message for row 110.
    void a_block_paints_its_word_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("colours");
        QTest::addColumn<bool>("cover");
        QTest::addColumn<QStringList>("messages");
        const QStringList red(8, "red");
        QTest::newRow("$0081") << "$0081" << QStringList{"lime", "grey", "grey", "grey", "grey", "grey", "grey", "lime"}
                               << false << QStringList{};
        QTest::newRow("$00FE") << "$00FE" << QStringList{"grey", "lime", "lime", "lime", "lime", "lime", "lime", "lime"}
                               << true << QStringList{};
        QTest::newRow("decimal 129") << "129"
                                     << QStringList{"lime", "grey", "grey", "grey", "grey", "grey", "grey", "lime"}
                                     << false << QStringList{};
        QTest::newRow("high byte not tested") << "$FF00" << QStringList(8, "grey") << true << QStringList{};
        QTest::newRow("empty keeps the layout") << "" << red << true << QStringList{};
        QTest::newRow("not a number: all clear")
            << "$00G1" << QStringList(8, "grey") << true << QStringList{integer_text::conversion_error(110, "$00G1")};
    }
    // The last check shows that a bad block word does not stop the rest of the activation: Edit3
    // still shows row 20's "200".
    void a_block_paints_its_word() {
        QFETCH(QString, word);
        QFETCH(QStringList, colours);
        QFETCH(bool, cover);
        QFETCH(QStringList, messages);
        set(110, word);
        open();
        QCOMPARE(::colours(page), colours);
        QCOMPARE(page->block("Shape1")->cover()->isVisible(), cover);
        QCOMPARE(t->dialogs.texts(), messages);
        QCOMPARE(page->field("Edit3")->text(), QString("200"));  // the rest of the page still fills
    }

    // A word that cannot be read after one that could (another device's, a value changed
    // elsewhere): the neutral state, with the conversion message once for the fill.
    void an_unreadable_word_shows_no_old_bits() {
        set(110, "$0181");
        set(104, "$8081");
        // In the first fill, 110 = $0181 lights Label31 (bit 7) and Label47 (0x0100), and 104 =
        // $8081 lights Label32 (0x8000). The refresh after both cells are made unreadable must
        // then erase all three rather than keep the earlier colours.
        open();
        QCOMPARE(::colours(page)[7], QString("lime"));
        QCOMPARE(page->bit("Label47")->colour(), kLime);  // a higher bit painted with the block
        QCOMPARE(page->bit("Label32")->colour(), kLime);  // a bit of its own row
        set(110, "$01G1");
        set(104, "x");
        // refresh() fills the page again from the cells as they now stand. The block, the higher
        // bit's Edit7 and the own-row bit Label32 with its cover Shape2 all return to the neutral
        // state. Label32 returns in its own grey 192, which is why the test expects kSilver.
        page->refresh();
        QCOMPARE(::colours(page), QStringList(8, "grey"));
        QVERIFY(page->block("Shape1")->cover()->isVisible());
        QCOMPARE(page->bit("Label47")->colour(), kGrey);
        QVERIFY(page->field("Edit7")->isHidden());  // the higher bit's shows and hides follow
        QCOMPARE(page->bit("Label32")->colour(), kSilver);
        QVERIFY(page->find<HatchCover>("Shape2")->isVisible());
        QCOMPARE(t->dialogs.texts(), QStringList{integer_text::conversion_error(110, "$01G1")});
    }

    // Each row gives the starting word, the labels clicked in order, and row 110 after each click.
    // "$1235": Label27 is bit 1 (0x02), which is clear in 0x35, so the first click gives $1237 and
    // the second $1235, while the high byte 0x12 is kept. "3" is read as 0x0003; Label62 is bit 2,
    // giving $0007. "-1" is 0xFFFF; clearing bit 1 gives $FFFD. "$12345" keeps only 0x2345, and
    // setting bit 1 gives $2347. Every result is written as four hex digits.
    void a_click_decides_by_the_colour_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("high byte of another page kept")
            << "$1235" << QStringList{"Label27", "Label27"} << QStringList{"$1237", "$1235"};
        QTest::newRow("lime clears") << "$0081" << QStringList{"Label31", "Label26"} << QStringList{"$0001", "$0000"};
        QTest::newRow("decimal cell, four digits") << "3" << QStringList{"Label62"} << QStringList{"$0007"};
        QTest::newRow("negative cell, four digits") << "-1" << QStringList{"Label27"} << QStringList{"$FFFD"};
        QTest::newRow("long cell, four digits") << "$12345" << QStringList{"Label27"} << QStringList{"$2347"};
    }
    // Whether a click sets or clears a bit is decided by the label's colour before the click: a
    // grey label must end lime and any other colour must end grey. No click may raise a box.
    void a_click_decides_by_the_colour() {
        QFETCH(QString, word);
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, stored);
        set(110, word);
        open();
        for (int i = 0; i < clicks.size(); ++i) {
            BitToggleLabel* l = page->bit(clicks[i]);
            const bool was_grey = l->colour() == kGrey;
            QTest::mouseClick(l, Qt::LeftButton);
            QCOMPARE(cell(110), stored[i]);
            QCOMPARE(l->colour(), was_grey ? kLime : kGrey);
        }
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Starting from an empty word, Label27 is painted red. The cell is then changed behind the
    // page's back to $0003. The click still clears bit 1, giving $0001, because the red label
    // counts as set.
    void a_label_never_painted_counts_as_set() {
        set(110, "");
        open();
        QCOMPARE(page->bit("Label27")->colour(), kRed);
        // set_cell writes the table directly, with no refresh, so the label still shows the red
        // from the fill when it is clicked.
        t->state.grid1.set_cell(kValue, 110, "$0003");
        QTest::mouseClick(page->bit("Label27"), Qt::LeftButton);
        QCOMPARE(cell(110), QString("$0001"));
        QCOMPARE(page->bit("Label27")->colour(), kGrey);
    }

    // The word is converted before anything is painted: a word that cannot be read leaves
    // the label and the cover as they are, with the conversion message once.
    void a_click_on_an_unreadable_word_changes_nothing_data() {
        // "painted" is stored before open() and decides the colours; "clicked" replaces it just
        // before the click.
        QTest::addColumn<QString>("painted");  // the word at the activation
        QTest::addColumn<QString>("clicked");  // the word when the label is clicked
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("colour");
        // A label that was red stays red. In the rows below, a lime label that was painted from
        // $0003 stays lime even though the word can no longer be read.
        QTest::newRow("empty from the start") << ""
                                              << ""
                                              << "Label27" << kRed;
        QTest::newRow("emptied since painted") << "$0003"
                                               << ""
                                               << "Label27" << kLime;
        QTest::newRow("unreadable since painted") << "$0003"
                                                  << "$0G03"
                                                  << "Label27" << kLime;
        // Label26 is Operating (bit 0), which also drives the cover. An unreadable word must leave
        // the cover hidden as it was after painting $0003.
        QTest::newRow("Operating, unreadable") << "$0003"
                                               << "x"
                                               << "Label26" << kLime;
    }
    // The click must give exactly one conversion message for row 110 quoting the clicked text,
    // leave the cell as that text, and leave the label's colour and the cover unchanged.
    void a_click_on_an_unreadable_word_changes_nothing() {
        QFETCH(QString, painted);
        QFETCH(QString, clicked);
        QFETCH(QString, label);
        QFETCH(QColor, colour);
        set(110, painted);
        open();
        // The cover's visibility is recorded after the fill, so the last check proves the click
        // changed nothing rather than comparing with a fixed value.
        const bool covered = page->block("Shape1")->cover()->isVisible();
        t->state.grid1.set_cell(kValue, 110, clicked);
        QTest::mouseClick(page->bit(label), Qt::LeftButton);
        QCOMPARE(t->dialogs.texts(), QStringList{integer_text::conversion_error(110, clicked)});
        QCOMPARE(cell(110), clicked);
        QCOMPARE(page->bit(label)->colour(), colour);
        QCOMPARE(page->block("Shape1")->cover()->isVisible(), covered);
    }

    // click_through_window clicks at a point of the window, so the click goes to whichever widget
    // lies on top there. With bit 0 clear the cover lies over the reactions, so Label27 gets
    // nothing. Label26 sits above the cover: clicking it sets bit 0 ($0001) and hides the cover.
    // Label27 then toggles bit 1 ($0003), and clearing bit 0 again ($0002) brings the cover back.
    void the_cover_follows_operating_and_takes_the_clicks() {
        set(110, "$0000");
        open();
        HatchCover* cover = page->block("Shape1")->cover();
        QVERIFY(cover->isVisible());
        click_through_window(page->bit("Label27"));  // "Trip" beneath the cover
        QCOMPARE(cell(110), QString("$0000"));
        click_through_window(page->bit("Label26"));  // "Operating" above it
        QCOMPARE(cell(110), QString("$0001"));
        QVERIFY(!cover->isVisible());
        click_through_window(page->bit("Label27"));
        QCOMPARE(cell(110), QString("$0003"));
        click_through_window(page->bit("Label26"));
        QCOMPARE(cell(110), QString("$0002"));
        QVERIFY(cover->isVisible());
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Label62's shadow (Label3) passes its click on and toggles bit 2: $0001 becomes $0005.
    // Label27's shadow is Label4, which is listed in silent_shadows, so its click is ignored. The
    // second part was built with shadow_clicks false, so no shadow there stores anything, while
    // its label still toggles word 139 from $0001 to $0003. Each shadow uses the page's shadow
    // colour and sits 2 px right of and 2 px below its label.
    void shadows_carry_the_click_where_the_page_says() {
        set(110, "$0001");
        set(139, "$0001");
        open();
        QTest::mouseClick(page->bit("Label62")->shadow, Qt::LeftButton);
        QCOMPARE(cell(110), QString("$0005"));
        QTest::mouseClick(page->bit("Label27")->shadow, Qt::LeftButton);  // "Label4" has no click
        QCOMPARE(cell(110), QString("$0005"));
        QTest::mouseClick(page->bit("Label27", 2)->shadow, Qt::LeftButton);  // sub-page 2: none do
        QCOMPARE(cell(139), QString("$0001"));
        QTest::mouseClick(page->bit("Label27", 2), Qt::LeftButton);
        QCOMPARE(cell(139), QString("$0003"));
        QCOMPARE(page->bit("Label62")->shadow->palette().color(QPalette::WindowText), QColor(55, 55, 55));
        QCOMPARE(page->bit("Label62")->shadow->pos(), page->bit("Label62")->pos() + QPoint(2, 2));
    }

    // With the values from fill_table, bit 1 of word 110 ($0001) and of word 139 ($0000) is clear,
    // and so is bit 0x8000 of row 104 ($0081). Each of these clear labels therefore shows the grey
    // of its own container: the page's grey for part 1, and grey 192 for part 2 and for Label32.
    void each_sub_page_paints_in_its_own_grey() {
        open();
        QCOMPARE(page->bit("Label27", 1)->colour(), kGrey);
        QCOMPARE(page->bit("Label27", 2)->colour(), kSilver);
        QCOMPARE(page->bit("Label32")->colour(), kSilver);
    }

    // Row 111 starts at $0002. Switching to the second radio moves Edit1 to row 21 (106, hint with
    // limits 100..150), Edit3 to row 22 (500), and the block to word 111, so label 0 turns grey
    // and label 1 lime. Rows 19 and 20 keep their values. Typing and clicking now go to rows 21
    // and 111 only: Label62 takes 111 from $0002 to $0006. Switching back shows row 19 again.
    // on_select logs "set 0" at the activation, then "set 1" and "set 0" for the two switches.
    void a_radio_switch_keeps_each_set_in_its_parameters() {
        set(111, "$0002");
        open();
        QCOMPARE(page->field("Edit1")->text(), QString("110"));
        QTest::mouseClick(page->findChild<QRadioButton*>("RadioButton2"), Qt::LeftButton);
        QCOMPARE(page->field("Edit1")->text(), QString("106"));
        QCOMPARE(page->field("Edit3")->text(), QString("500"));
        QCOMPARE(page->field("Edit1")->toolTip(), QString("Min.100 / Max. 150"));
        QCOMPARE(cell(19), QString("110"));
        QCOMPARE(cell(20), QString("200"));
        QCOMPARE(colours(page).mid(0, 2), (QStringList{"grey", "lime"}));  // word 111
        QVERIFY(t->dialogs.texts().isEmpty());
        type(page->field("Edit1"), "105");
        QCOMPARE(cell(21), QString("105"));
        QCOMPARE(cell(19), QString("110"));
        // "1" and "10" lie below the limits of the parameter typed into, 21, but the entry
        // ends inside them.
        QVERIFY(t->dialogs.texts().isEmpty());
        QTest::mouseClick(page->bit("Label62"), Qt::LeftButton);
        QCOMPARE(cell(111), QString("$0006"));
        QCOMPARE(cell(110), QString("$0001"));
        QTest::mouseClick(page->findChild<QRadioButton*>("RadioButton1"), Qt::LeftButton);
        QCOMPARE(page->field("Edit1")->text(), QString("110"));
        QCOMPARE(cell(21), QString("105"));
        QCOMPARE(log.filter("set"), (QStringList{"set 0", "set 1", "set 0"}));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // A click on the radio already checked runs nothing: no refill, no repeated warning;
    // a radio that becomes checked, by a click or by the program, shows its set.
    void only_a_radio_that_becomes_checked_shows_its_set() {
        set(19, "151", "100", "150");
        // Row 19 holds 151, above its maximum of 150, so the first fill warns once. That warning
        // is the baseline for the count checks below.
        open();
        QCOMPARE(t->dialogs.texts().size(), 1);
        {
            // The blocker keeps setText from emitting the field's signals, so "x" is never stored
            // into row 19. Only a refill could replace it, which makes the text a marker for
            // whether one happened.
            const QSignalBlocker quiet(page->field("Edit1"));
            page->field("Edit1")->setText("x");  // a refill would show 151 again and warn
        }
        choose("RadioButton1");
        QCOMPARE(log.filter("set"), QStringList{"set 0"});
        QCOMPARE(page->field("Edit1")->text(), QString("x"));
        QCOMPARE(t->dialogs.texts().size(), 1);
        // Choosing the set that is already shown through the selector's own call must not run
        // on_select either.
        page->selector("RadioButton1")->choose(0);
        QCOMPARE(log.filter("set"), QStringList{"set 0"});
        // A button checked by the program counts the same as a click: the set is logged and row
        // 21's 106 is shown.
        page->find<QRadioButton>("RadioButton2")->setChecked(true);
        QCOMPARE(log.filter("set"), (QStringList{"set 0", "set 1"}));
        QCOMPARE(page->field("Edit1")->text(), QString("106"));
        choose("RadioButton1");
        QCOMPARE(log.filter("set"), (QStringList{"set 0", "set 1", "set 0"}));
        // Going back to the first set refills Edit1 from row 19. The out-of-range 151 shows again
        // and brings its second warning.
        QCOMPARE(page->field("Edit1")->text(), QString("151"));
        QCOMPARE(t->dialogs.texts().size(), 2);
    }

    // Typing "90" into a field whose limits are 100 to 800 stores each keystroke at once and
    // warns once, when the entry ends, about the value then stored; no key is lost to a box
    // that opened after the first one.
    void the_limit_warning_waits_for_the_end_of_the_entry_data() {
        // Each row names one way of ending the entry; the test expects the same single warning
        // after every one of them.
        QTest::addColumn<QString>("end");
        QTest::newRow("Enter") << "enter";
        QTest::newRow("Tab") << "tab";
        QTest::newRow("another field takes the focus") << "focus";
        QTest::newRow("Home") << "home";
        QTest::newRow("the page filled again") << "refill";
    }
    // Row 19 gets limits 100..800. Every keystroke is stored at once, as the seen list shows ("1",
    // "15", "150"), and even the out-of-range intermediate values raise no box. Only the end of
    // the entry warns, naming the value then stored (90). A second Return after that must not warn
    // again.
    void the_limit_warning_waits_for_the_end_of_the_entry() {
        QFETCH(QString, end);
        set(19, "110", "100", "800");
        open();
        // Focus, Tab and Return only reach the field once the page is the active window, so the
        // test waits for that before typing.
        QVERIFY(QTest::qWaitForWindowActive(page));
        FieldEdit* field = page->field("Edit1");
        field->setFocus();
        QStringList seen;
        // Recording the cell on each changed signal proves that the row is written during typing,
        // not when the entry ends.
        QObject::connect(field, &FieldEdit::changed, [&] { seen << cell(19); });
        keys(field, "150");
        QCOMPARE(seen, (QStringList{"1", "15", "150"}));
        keys(field, "90");
        QCOMPARE(cell(19), QString("90"));
        QVERIFY(t->dialogs.texts().isEmpty());
        if (end == "enter") QTest::keyClick(field, Qt::Key_Return);
        if (end == "tab") QTest::keyClick(field, Qt::Key_Tab);
        if (end == "focus") page->field("Edit3")->setFocus();
        if (end == "home") click(page->home);
        if (end == "refill") page->refresh();
        QCOMPARE(t->dialogs.texts(), QStringList{"Parameter 19  outside from the limits (100...800)."});
        QCOMPARE(cell(19), QString("90"));
        QTest::keyClick(field, Qt::Key_Return);  // once only
        QCOMPARE(t->dialogs.texts().size(), 1);
    }

    // Row 21 holds 151, above 150. Choosing set 1 through the selector checks the second radio,
    // shows 151 and warns about parameter 21, while row 19 stays at 110. A refresh shows the set
    // chosen last and, with nothing changed, raises no second warning.
    void a_switch_stores_the_shown_set_again_with_its_warning() {
        set(21, "151", "100", "150");
        open();
        t->dialogs.clear();
        page->selector("RadioButton1")->choose(1);
        QVERIFY(page->findChild<QRadioButton*>("RadioButton2")->isChecked());
        QCOMPARE(page->field("Edit1")->text(), QString("151"));
        QCOMPARE(t->dialogs.texts(), QStringList{"Parameter 21  outside from the limits (100...150)."});
        QCOMPARE(cell(19), QString("110"));
        page->refresh();  // the set chosen last is shown again, and nothing changed
        QCOMPARE(page->field("Edit1")->text(), QString("151"));
        QCOMPARE(t->dialogs.texts().size(), 1);
    }

    // Edit1 was built with a length of 3, yet the fill shows the full "-32768" and keeps it in the
    // cell: the length only limits typing, so "1234" is cut to "123". The fill warns once about
    // the limits. A refresh with the same value stays silent, and a refresh with the in-range 120
    // both shows it and stays silent.
    void a_fill_stores_only_changed_texts_and_is_never_cut() {
        set(19, "-32768", "100", "150");
        open();
        QCOMPARE(page->field("Edit1")->text(), QString("-32768"));
        QCOMPARE(cell(19), QString("-32768"));
        QCOMPARE(t->dialogs.texts(), QStringList{"Parameter 19  outside from the limits (100...150)."});
        page->refresh();
        QCOMPARE(t->dialogs.texts().size(), 1);
        t->state.grid1.set_cell(kValue, 19, "120");
        page->refresh();
        QCOMPARE(page->field("Edit1")->text(), QString("120"));
        QCOMPARE(t->dialogs.texts().size(), 1);
        type(page->field("Edit1"), "1234");
        QCOMPARE(page->field("Edit1")->text(), QString("123"));  // only typing is held to 3
    }

    // Each row sets the table's row count, then checks the field over a row: its text, its hint,
    // and the cell after "12" is typed. When the count does not reach the field's row, gated and
    // plain fields alike show "n.a.", have no hint, are read-only, and keep their row unchanged.
    // When the count does reach it, the value and hint show and typing stores "12".
    void the_gate_on_small_sets_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("stored");
        // "n.a." takes no typing, in either variant: a number typed over it would go into a
        // row the small set does not have.
        QTest::newRow("gated, 201") << 201 << "Edit11" << 216 << "n.a."
                                    << ""
                                    << "7";
        // Here the table has 216 rows and the field's row is 216, so it lies inside and the gated
        // field behaves like any other.
        QTest::newRow("gated, 216") << 216 << "Edit11" << 216 << "7"
                                    << "Min.0 / Max. 100"
                                    << "12";
        QTest::newRow("plain, 201") << 201 << "Edit12" << 230 << "n.a."
                                    << ""
                                    << "8";
        QTest::newRow("plain, 230") << 230 << "Edit12" << 230 << "8"
                                    << "Min.0 / Max. 100"
                                    << "12";
        // A row the loaded file does not have: a save would not write what is typed there.
        QTest::newRow("gated, beyond the file") << 215 << "Edit11" << 216 << "n.a."
                                                << ""
                                                << "7";
        QTest::newRow("no gate, beyond the file") << 49 << "Edit13" << 50 << "n.a."
                                                  << ""
                                                  << "9";
        // With 160 rows, row 161 lies outside; the byte field shows "n.a." and the whole word
        // $0A0B is left untouched.
        QTest::newRow("a byte beyond the file") << 160 << "Edit14" << 161 << "n.a."
                                                << ""
                                                << "$0A0B";
    }
    // row_count is changed before open(), so the fill already sees the smaller table. The cell is
    // recorded first to prove that showing "n.a." writes nothing.
    void the_gate_on_small_sets() {
        QFETCH(int, rows);
        QFETCH(QString, field);
        QFETCH(int, row);
        QFETCH(QString, shown);
        QFETCH(QString, hint);
        QFETCH(QString, stored);
        t->state.row_count = rows;
        const QString before = cell(row);
        open();
        QCOMPARE(page->field(field)->text(), shown);
        QCOMPARE(page->field(field)->toolTip(), hint);
        QCOMPARE(cell(row), before);  // "n.a." is refused without a message
        QVERIFY(t->dialogs.texts().isEmpty());
        QCOMPARE(page->field(field)->isReadOnly(), shown == "n.a.");
        type(page->field(field), "12");
        QCOMPARE(cell(row), stored);
    }

    // A row the loaded file lacks, though it lies within the file's rows (as a load leaves
    // it: the row holds the "0" nobody gave). A field over it shows "n.a." without a hint
    // and takes no typing; a value computed from it shows "n.a." without a box; its bits
    // show clear, without the pointing hand, and a click does nothing, without a box.
    void controls_over_a_row_the_file_lacks_data() {
        // Each row names a row that is marked as not given by the file but still holds "0", and
        // the control placed over it. Fields are expected to show "n.a."; labels are expected to
        // show the grey of their container.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("shown");  // a field's text, or the colours of the block
        QTest::newRow("a value field") << 19 << "Edit1"
                                       << "n.a.";
        QTest::newRow("a field without hint") << 50 << "Edit13"
                                              << "n.a.";
        QTest::newRow("a reference field") << 160 << "Edit2"
                                           << "n.a.";
        QTest::newRow("an operand of a computed value") << 185 << "Edit8"
                                                        << "n.a.";
        QTest::newRow("a byte field") << 161 << "Edit14"
                                      << "n.a.";
        QTest::newRow("a reaction") << 110 << "Label27"
                                    << "grey";
        QTest::newRow("Operating") << 110 << "Label26"
                                   << "grey";
        QTest::newRow("a higher bit") << 110 << "Label47"
                                      << "grey";
        QTest::newRow("a bit of its own row") << 104 << "Label32"
                                              << "silver";
    }
    // Word 110 = $0103 and row 104 = $8081 have bits set, so each control would show lime if the
    // row were read. The set(row, "0") that follows overwrites whichever of the two is under test.
    // set_given(row, false) then marks that row as missing from the file.
    void controls_over_a_row_the_file_lacks() {
        QFETCH(int, row);
        QFETCH(QString, control);
        QFETCH(QString, shown);
        set(110, "$0103");
        set(104, "$8081");
        set(row, "0");
        t->state.grid1.set_given(row, false);
        open();
        // QVERIFY2 prints the collected dialog texts if any box was raised, so a failure shows
        // what was said.
        QVERIFY2(t->dialogs.texts().isEmpty(), qPrintable(t->dialogs.texts().join(" | ")));
        // The control is a FieldEdit for the field rows and a BitToggleLabel otherwise, and the
        // two paths check different things.
        if (auto* f = qobject_cast<FieldEdit*>(widget(control))) {
            QCOMPARE(f->text(), shown);
            QCOMPARE(f->toolTip(), QString());
            QVERIFY(f->isReadOnly());
            // kKeyDelay types at the pace used for a person's entry, so every key gets the chance
            // to be refused one by one.
            keys(f, "12", kKeyDelay);
            QTest::keyClick(f, Qt::Key_Return);
            QCOMPARE(f->text(), shown);
        } else {
            BitToggleLabel* l = page->bit(control);
            QCOMPARE(l->colour(), shown == "grey" ? kGrey : kSilver);
            QCOMPARE(l->cursor().shape(), Qt::ArrowCursor);
            // For row 110 the whole block goes neutral: all eight labels grey, the cover shown,
            // and the higher bit's Edit7 hidden. For row 104 it is Label32's own cover Shape2 that
            // shows.
            if (row == 110) {
                QCOMPARE(::colours(page), QStringList(8, "grey"));
                QVERIFY(page->block("Shape1")->cover()->isVisible());
                QVERIFY(page->field("Edit7")->isHidden());  // the higher bit's hide follows
            } else {
                QVERIFY(page->find<HatchCover>("Shape2")->isVisible());
            }
            QTest::mouseClick(l, Qt::LeftButton);
            QTest::mouseClick(l->shadow, Qt::LeftButton);
            QCOMPARE(l->colour(), shown == "grey" ? kGrey : kSilver);
        }
        // Neither typing nor clicks may have changed the row away from the "0" it held.
        QCOMPARE(cell(row), QString("0"));
        QVERIFY2(t->dialogs.texts().isEmpty(), qPrintable(t->dialogs.texts().join(" | ")));
        // The rest of the page fills as ever.
        QCOMPARE(page->field("Edit3")->text(), QString("200"));
        // The second part runs on word 139 and is unaffected, so its Label26 keeps its normal
        // clear colour.
        QCOMPARE(page->bit("Label26", 2)->colour(), kSilver);
        // A row the file gives again (another file, another device) is shown and typed into.
        t->state.grid1.set_given(row, true);
        page->refresh();
        if (auto* f = qobject_cast<FieldEdit*>(widget(control)))
            QVERIFY(f->text() != "n.a.");
        else
            QCOMPARE(page->bit(control)->cursor().shape(), Qt::PointingHandCursor);
    }

    // A row only the KEL gave: the take-over wrote its value into a row the loaded file has
    // no line for, so it holds no limits and no save writes it. Its controls show the value
    // but take no typing and no click, without a box.
    void controls_over_a_row_only_the_kel_gave_data() {
        // Each row names a row and its control, together with what is shown from the values of
        // fill_table. Edit14 shows 10, the high byte 0x0A of $0A0B. Label26 is lime because 110 =
        // $0001. Label27 and Label47 are grey because bits 0x02 and 0x0100 are clear. Label32
        // shows silver because bit 0x8000 of $0081 is clear.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("shown");  // a field's text, or the label's colour
        QTest::newRow("a value field") << 19 << "Edit1"
                                       << "110";
        QTest::newRow("a field without hint") << 50 << "Edit13"
                                              << "9";
        QTest::newRow("a byte field") << 161 << "Edit14"
                                      << "10";
        QTest::newRow("a reaction") << 110 << "Label27"
                                    << "grey";
        QTest::newRow("Operating") << 110 << "Label26"
                                   << "lime";
        QTest::newRow("a higher bit") << 110 << "Label47"
                                      << "grey";
        QTest::newRow("a bit of its own row") << 104 << "Label32"
                                              << "silver";
    }
    // The table is marked as having a loaded file, and the row keeps its value but loses its
    // limits. The assertions expect such a row to be shown but locked: fields are read-only,
    // labels have the arrow cursor, clicks change nothing, and no box is raised.
    void controls_over_a_row_only_the_kel_gave() {
        QFETCH(int, row);
        QFETCH(QString, control);
        QFETCH(QString, shown);
        t->state.file_loaded = true;
        const QString value = cell(row);
        set(row, value, "", "");
        open();
        if (auto* f = qobject_cast<FieldEdit*>(widget(control))) {
            QCOMPARE(f->text(), shown);
            QVERIFY(f->isReadOnly());
            keys(f, "12", kKeyDelay);
            QTest::keyClick(f, Qt::Key_Return);
            QCOMPARE(f->text(), shown);
        } else {
            BitToggleLabel* l = page->bit(control);
            const QColor colour = shown == "lime" ? kLime : shown == "grey" ? kGrey : kSilver;
            QCOMPARE(l->colour(), colour);
            QCOMPARE(l->cursor().shape(), Qt::ArrowCursor);
            QTest::mouseClick(l, Qt::LeftButton);
            // The shadow is only clicked when the label has one, so a shadowless bit would not
            // dereference null.
            if (l->shadow) QTest::mouseClick(l->shadow, Qt::LeftButton);
            QCOMPARE(l->colour(), colour);
        }
        QCOMPARE(cell(row), value);
        QVERIFY2(t->dialogs.texts().isEmpty(), qPrintable(t->dialogs.texts().join(" | ")));
    }

    // The same limits go onto rows 19, 50 and 160, and the row names the field whose hint is
    // checked. With empty limits the text is still built around them ("Min. / Max. "). Edit13 was
    // built with hints off, and the reference field Edit2 never has a hint.
    void hints_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("hint");
        QTest::newRow("limits") << "Edit1"
                                << "0"
                                << "150"
                                << "Min.0 / Max. 150";
        QTest::newRow("no limits") << "Edit1"
                                   << ""
                                   << ""
                                   << "Min. / Max. ";
        QTest::newRow("a field without hint") << "Edit13"
                                              << "1"
                                              << "99"
                                              << "";
        QTest::newRow("a reference field") << "Edit2"
                                           << "1"
                                           << "99"
                                           << "";
    }
    void hints() {
        QFETCH(QString, field);
        QFETCH(QString, min);
        QFETCH(QString, max);
        QFETCH(QString, hint);
        // Every row behind a field in the table gets the limits, so each field's hint is checked
        // against the values it would read.
        for (int r : {19, 50, 160}) {
            t->state.grid1.set_cell(kMinimum, r, min);
            t->state.grid1.set_cell(kMaximum, r, max);
        }
        open();
        QCOMPARE(page->field(field)->toolTip(), hint);
    }

    // The expected results match the product of the operands times the definition's second number,
    // divided by its third. For Edit8 that is 95×400×1/100 = 380, and 93×690/100 = 641.7. For
    // Edit9 it is 600×10/100 = 60 and 599×10/100 = 59.9. A whole result has no decimal part; any
    // other result uses the system's decimal point.
    void computed_values_data() {
        QTest::addColumn<QString>("p185");
        QTest::addColumn<QString>("p160");
        QTest::addColumn<QString>("p165");
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("frequency");
        // The separator is read from the system locale, the same place the page takes it from, so
        // these rows hold under any locale the suite runs in.
        const QString dp = QLocale::system().decimalPoint();
        QTest::newRow("95 x 400 / 100") << "95"
                                        << "400"
                                        << "600"
                                        << "380"
                                        << "60";
        QTest::newRow("93 x 690 / 100") << "93"
                                        << "690"
                                        << "599"
                                        << "641" + dp + "7"
                                        << "59" + dp + "9";
        // Negative operands keep their sign: -5×400/100 = -20, and -1×10/100 = -0.1, including the
        // sign of the leading zero.
        QTest::newRow("negative") << "-5"
                                  << "400"
                                  << "-1"
                                  << "-20"
                                  << "-0" + dp + "1";
    }
    // Edit9 and Edit10 read the same definition and must agree. Edit2 is a reference to row 160
    // and shows its text unchanged. Computed fields take no typing.
    void computed_values() {
        QFETCH(QString, p185);
        QFETCH(QString, p160);
        QFETCH(QString, p165);
        QFETCH(QString, release);
        QFETCH(QString, frequency);
        set(185, p185);
        set(160, p160);
        set(165, p165);
        open();
        QCOMPARE(page->field("Edit8")->text(), release);
        QCOMPARE(page->field("Edit9")->text(), frequency);
        QCOMPARE(page->field("Edit10")->text(), frequency);
        QCOMPARE(page->field("Edit2")->text(), p160);
        QVERIFY(page->field("Edit8")->isReadOnly());
    }

    // Both locales compute 93×690/100. Only the decimal separator of the shown "641.7" differs
    // between the two rows.
    void computed_values_follow_the_system_separator_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown");
        QTest::newRow("point") << "en_US.UTF-8"
                               << "641.7";
        QTest::newRow("comma") << "de_DE.UTF-8"
                               << "641,7";
    }
    // When TARVELO_EXPECT_SHOWN is unset, this is the outer run. For each row it starts the test
    // binary again, running only this function, with LC_ALL and LANG set to the row's locale. The
    // child, seeing the variable, skips the row that is not its own and checks the field against
    // the expected text. The outer run passes only if the child exits with 0, and prints the
    // child's output otherwise.
    void computed_values_follow_the_system_separator() {
        QFETCH(QString, locale);
        QFETCH(QString, shown);
        // The environment variable is what tells the child run apart from the outer one. It also
        // carries the expected text across the process boundary.
        const QString expected = qEnvironmentVariable("TARVELO_EXPECT_SHOWN");
        if (!expected.isEmpty()) {
            // The run below, under the locale asked for.
            if (shown != expected) QSKIP("the other locale's row");
            set(185, "93");
            set(160, "690");
            open();
            QCOMPARE(page->field("Edit8")->text(), expected);
            return;
        }
        // The system's separator is read once per process: run this test again under
        // the locale.
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", locale);
        env.insert("LANG", locale);
        env.insert("TARVELO_EXPECT_SHOWN", shown);
        run.setProcessEnvironment(env);
        // The function name given as an argument makes the child run just this test function
        // rather than the whole class.
        run.start(QCoreApplication::applicationFilePath(), {"computed_values_follow_the_system_separator"});
        // The child is given up to 120 s to finish.
        QVERIFY(run.waitForFinished(120000));
        QVERIFY2(run.exitCode() == 0, run.readAllStandardOutput().constData());
    }

    // Row 165 holds "abc" and row 185 is empty, so every computed field has a bad operand. Only
    // one message is expected, about row 185's empty text. All three computed fields end empty,
    // while the rest of the page (Edit13, part 2's Edit1, the block, the last hook) still fills.
    void a_bad_operand_empties_its_fields_and_the_page_still_fills() {
        set(165, "abc");
        set(185, "");
        // The texts are set to "old" first, so the empty fields prove that the fill cleared them
        // rather than leaving them unfilled.
        page->field("Edit8")->setText("old");
        page->field("Edit9")->setText("old");
        open();
        QCOMPARE(t->dialogs.texts(), QStringList{"Parameter 185: '' is not a valid floating point value"});
        QCOMPARE(page->field("Edit8")->text(), QString());
        QCOMPARE(page->field("Edit9")->text(), QString());
        QCOMPARE(page->field("Edit10")->text(), QString());
        QCOMPARE(page->field("Edit13")->text(), QString("9"));
        QCOMPARE(page->field("Edit1", 2)->text(), QString("400"));
        QCOMPARE(page->bit("Label26")->colour(), kLime);
        QCOMPARE(log.last(), QString("end"));
    }

    // The activation list runs in order: fill Edit2, log Edit1's text, fill everything, log "end".
    // On the first open Edit1 has not been filled yet when it is logged (''). "set 0" comes from
    // the selector's on_select during all(). On refresh Edit1 still holds 110 from the previous
    // fill, so the log reads "Edit1 '110'".
    void the_activation_runs_its_steps_in_order() {
        open();
        QCOMPARE(log, (QStringList{"Edit1 ''", "set 0", "end"}));
        page->refresh();
        QCOMPARE(log.mid(3), (QStringList{"Edit1 '110'", "set 0", "end"}));
    }

    // Label47 is bit 0x0100 of the block word, which the radio pair picks. With word 110 = $0001
    // it is clear, so Edit7 and Label48 are hidden. A click on its shadow sets the bit ($0101) and
    // shows Edit7 with row 100's 5. After switching to word 111 ($0000) the field hides again, and
    // a click then writes 111 ($0100) while leaving 110 as it was.
    void a_higher_bit_shows_and_hides_with_its_word() {
        set(110, "$0001");
        open();
        BitToggleLabel* start = page->bit("Label47");
        QCOMPARE(start->colour(), kGrey);
        QVERIFY(page->field("Edit7")->isHidden());
        QVERIFY(page->label("Label48")->isHidden());
        QTest::mouseClick(start->shadow, Qt::LeftButton);
        QCOMPARE(cell(110), QString("$0101"));
        QVERIFY(!page->field("Edit7")->isHidden());
        QCOMPARE(page->field("Edit7")->text(), QString("5"));
        QTest::mouseClick(page->findChild<QRadioButton*>("RadioButton2"), Qt::LeftButton);  // word 111 = $0000
        QVERIFY(page->field("Edit7")->isHidden());
        QTest::mouseClick(start, Qt::LeftButton);
        QCOMPARE(cell(111), QString("$0100"));
        QCOMPARE(cell(110), QString("$0101"));
    }

    // Label32 is bit 0x8000 of row 104 and carries its own cover, Shape2. With $0081 the bit is
    // clear, so the cover shows and Edit16 is hidden. Each click toggles the bit ($8081, then
    // $0081 again), the cover follows, and Edit16 shows or hides with it.
    void a_bit_with_its_own_cover() {
        open();
        BitToggleLabel* ext = page->bit("Label32");
        auto* cover = page->find<HatchCover>("Shape2");
        QVERIFY(cover->isVisible());
        QVERIFY(page->field("Edit16")->isHidden());
        QTest::mouseClick(ext, Qt::LeftButton);
        QCOMPARE(cell(104), QString("$8081"));
        QVERIFY(!cover->isVisible());
        QVERIFY(!page->field("Edit16")->isHidden());
        QCOMPARE(page->field("Edit16")->text(), QString("3"));  // filled while hidden too
        QTest::mouseClick(ext, Qt::LeftButton);
        QCOMPARE(cell(104), QString("$0081"));
        QVERIFY(cover->isVisible());
    }

    // The picture takes its geometry from the definition and its pixmap from the 8×6 current.bmp
    // that make_page wrote, so it must have been loaded from that file.
    void pictures_come_from_the_start_directory() {
        QLabel* picture = page->label("Image2");
        QCOMPARE(picture->geometry(), QRect(900, 300, 40, 30));
        QCOMPARE(picture->pixmap().size(), QSize(8, 6));
    }

    // Row 161 holds $0A0B: Edit14 shows the high byte 0x0A = 10 and Edit15 the low byte 0x0B = 11.
    // Typing 30 (0x1E) replaces only the high byte, giving $1E0B, and typing 5 then replaces only
    // the low byte, giving $1E05.
    void byte_fields_show_and_store_one_byte() {
        open();
        QCOMPARE(page->field("Edit14")->text(), QString("10"));
        QCOMPARE(page->field("Edit15")->text(), QString("11"));
        type(page->field("Edit14"), "30");
        QCOMPARE(cell(161), QString("$1E0B"));
        type(page->field("Edit15"), "5");
        QCOMPARE(cell(161), QString("$1E05"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Typed at a person's speed, every key reaches the field and nothing is said while the
    // entry lasts; Enter ends it with one box about the text it ends with. An entry that
    // ends refused leaves its row as it was before the entry, and the field shows that.
    void a_typed_entry_speaks_once_at_its_end_data() {
        // texts gives the field after each key; stored and shown give the row and the field after
        // Return. A refused entry puts the row and the field back to their values before the
        // entry. "12x\b5" takes the letter back with a backspace, so 125 is taken. "$FF" is 255,
        // above 150: it is stored as typed with a limit warning. "$6e" is 110, inside the limits:
        // it is stored in upper case while the field keeps the text as typed. A byte over 255, or
        // a byte that is not a number, leaves $0A0B and shows 10 again.
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("texts");  // the field after each key
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        const QString over = "Parameter 19  outside from the limits (100...150).";
        QTest::newRow("a letter") << "Edit3" << 20 << "12x4" << QStringList{"1", "12", "12x", "12x4"}
                                  << QStringList{kInvalid} << "200"
                                  << "200";
        QTest::newRow("a letter taken back")
            << "Edit3" << 20 << "12x\b5" << QStringList{"1", "12", "12x", "12", "125"} << QStringList{} << "125"
            << "125";
        QTest::newRow("a dollar after digits")
            << "Edit3" << 20 << "3$" << QStringList{"3", "3$"} << QStringList{kInvalid} << "200"
            << "200";
        QTest::newRow("a dollar value beyond the limits")
            << "Edit1" << 19 << "$FF" << QStringList{"$", "$F", "$FF"} << QStringList{over} << "$FF"
            << "$FF";
        QTest::newRow("a dollar value within them")
            << "Edit1" << 19 << "$6e" << QStringList{"$", "$6", "$6e"} << QStringList{} << "$6E"
            << "$6e";
        QTest::newRow("a byte beyond 255")
            << "Edit14" << 161 << "300" << QStringList{"3", "30", "300"} << QStringList{ByteField::kRange} << "$0A0B"
            << "10";
        QTest::newRow("a byte that is no number") << "Edit14" << 161 << "3x" << QStringList{"3", "3x"}
                                                  << QStringList{integer_text::conversion_error("3x")} << "$0A0B"
                                                  << "10";
    }
    // The second Return must not repeat the message, because the first Return already ended that
    // entry.
    void a_typed_entry_speaks_once_at_its_end() {
        QFETCH(QString, field);
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, messages);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        open();
        FieldEdit* f = page->field(field);
        QStringList seen;
        QObject::connect(f, &FieldEdit::changed, f, [&] { seen << f->text(); });
        keys(f, typed, kKeyDelay);
        QCOMPARE(seen, texts);
        QVERIFY(t->dialogs.texts().isEmpty());
        QTest::keyClick(f, Qt::Key_Return);
        QCOMPARE(t->dialogs.texts(), messages);
        QCOMPARE(cell(row), stored);
        QCOMPARE(f->text(), shown);
        QTest::keyClick(f, Qt::Key_Return);  // that entry is over
        QCOMPARE(t->dialogs.texts(), messages);
    }

    // Ticks of the tracker between the keys book nothing while the entry lasts; once it
    // has ended, a refused entry has nothing to book and a taken one its value.
    void the_tracker_waits_for_the_end_of_the_entry_data() {
        // "300" is refused as a byte, so after the entry nothing differs from the baseline. "30"
        // sets the high byte to 0x1E, and one line is booked for G1: $0A0B to $1E0B.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("booked");
        QTest::newRow("refused") << "300" << QStringList{};
        QTest::newRow("taken") << "30" << QStringList{"G1: Par. 161 changed. From $0A0B to $1E0B"};
    }
    // The setup rebuilds what a load leaves. Device 1 is named G1, row 161's loaded value matches
    // its cell, grid2 holds every row as the baseline, and the diary holds only its header line.
    // The queued connection runs the tracker after each key event has returned, as a timer tick
    // between keys would. The diary must still have just its header before Return, and the
    // explicit tick after Return books the result.
    void the_tracker_waits_for_the_end_of_the_entry() {
        QFETCH(QString, typed);
        QFETCH(QStringList, booked);
        // As a load leaves it: the loaded value and the baseline.
        t->state.project_devices[1].name = "G1";
        t->state.grid1.set_cell(kLoaded, 161, cell(161));
        // The tracker compares rows against grid2. Copying every row up to kLastRow ensures that
        // only the typed row can differ.
        for (int r = 1; r <= kLastRow; ++r) t->state.grid2.set(r, cell(r));
        t->state.diary = {"Parameters changed on date: today"};
        open();
        FieldEdit* f = page->field("Edit14");
        QObject::connect(
            f, &FieldEdit::changed, f, [this] { track_parameter_changes(t->state); }, Qt::QueuedConnection);
        keys(f, typed, kKeyDelay);
        QCoreApplication::processEvents();
        QCOMPARE(t->state.diary.size(), 1);
        QTest::keyClick(f, Qt::Key_Return);
        QCoreApplication::processEvents();
        track_parameter_changes(t->state);
        QCOMPARE(t->state.diary.mid(1), booked);
    }

    // Label71 has a target (RatedForm); Label40 has none; Label41's target, NoSuchForm, does not
    // exist as a window.
    void links_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("to a page") << "Label71" << true;
        QTest::newRow("orange without action") << "Label40" << false;
        QTest::newRow("to a page not built yet") << "Label41" << false;
    }
    // Every link is orange (255,128,0), whether or not it leads anywhere. Only a link whose target
    // exists hides the page, shows the target and records it as actual_page_name. MainForm is then
    // hidden but kept.
    void links() {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        open();
        auto* label = page->find<LinkLabel>(link);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 128, 0));
        QTest::mouseClick(label, Qt::LeftButton);
        // RatedForm is looked up in every row: for the links that do not open it, it must stay
        // hidden and the page must stay visible.
        Form* rated = t->windows.find("RatedForm");
        QCOMPARE(rated->isVisible(), opens);
        QCOMPARE(page->isVisible(), !opens);
        if (opens) {
            QCOMPARE(t->state.actual_page_name, QString("RatedForm"));
            QVERIFY(!t->windows.find("MainForm")->isVisible());  // hidden, not closed
        }
    }

    // The caption's runs of spaces are the gaps the fields go into. start(word) is the caption's x
    // plus the width of the text before the word's first occurrence, and end(word) adds the word's
    // own width. Edit1 must lie between "is:" and "%", Edit2 between " of" and "V(", and the
    // link's left edge between "V(" and ")." Edit1 must also sit within 2 px of the caption's
    // vertical centre.
    void fields_sit_in_the_gaps_of_their_caption() {
        open();
        QLabel* caption = nullptr;
        // Only direct children of the canvas are searched, so labels nested inside other widgets
        // cannot be taken for the caption.
        for (QLabel* l : page->canvas()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            if (l->text().startsWith("Voltage treshold is:")) caption = l;
        QVERIFY(caption);
        const QFontMetrics fm(caption->font());
        const QString text = caption->text();
        auto start = [&](const QString& word) {
            return caption->x() + fm.horizontalAdvance(text.left(text.indexOf(word)));
        };
        auto end = [&](const QString& word) { return start(word) + fm.horizontalAdvance(word); };
        FieldEdit* e1 = page->field("Edit1");
        FieldEdit* e2 = page->field("Edit2");
        QWidget* link = page->widget("Label71");
        QVERIFY(e1->x() >= end("is:") && e1->geometry().right() < start("%"));
        QVERIFY(e2->x() >= end(" of") && e2->geometry().right() < start("V("));
        QVERIFY(link->x() >= end("V(") && link->x() < start(")."));
        QVERIFY(qAbs(e1->geometry().center().y() - caption->geometry().center().y()) <= 2);
    }

    // A value field's text and hint as separate steps, and a computed field showing its
    // operand's text before its value.
    void steps_for_text_hint_and_a_row_as_it_stands() {
        // The note hook records Edit1's text, Edit1's hint and Edit2's text after each step of a
        // page built just for this test.
        QStringList seen;
        auto note = [&seen](TablePage& p, FillPass&) {
            seen << p.field("Edit1")->text() + "|" + p.field("Edit1")->toolTip() + "|" + p.field("Edit2")->text();
        };
        auto* steps = t->make<TablePage>(PageDef{
            .name = "StepsForm",
            .sections = {{.lines = {{"Value:          rated:          ",
                                     {value("Edit1", 19, 3), computed("Edit2", {{165}, 10, 100})}}}}},
            .activation = {shown("Edit2", 165), hook(note), fill_text("Edit1"), hook(note), fill_hint("Edit1"),
                           hook(note), fill("Edit2"), hook(note)},
        });
        steps->open();
        // shown("Edit2", 165) puts row 165's raw 600 into Edit2. fill_text("Edit1") adds 110
        // without a hint, and fill_hint adds the hint for limits 100..150. The final fill("Edit2")
        // replaces 600 with its computed value, 600×10/100 = 60.
        QCOMPARE(seen, (QStringList{"||600", "110||600", "110|Min.100 / Max. 150|600", "110|Min.100 / Max. 150|60"}));
    }

    // The first row leaves next_hides at its default (false); the second sets it, so the second
    // part hides when its own Next is pressed.
    void a_sub_page_whose_next_hides_it_data() {
        QTest::addColumn<bool>("next_hides");
        QTest::newRow("as the shell does") << false;
        QTest::newRow("hidden by its next") << true;
    }
    // Three parts: the page's Next opens FrameB and FrameB's Next opens FrameC. FrameB stays
    // visible under FrameC unless next_hides is set, and shown_part reports 3 either way. Previous
    // on FrameC shows FrameB and hides FrameC.
    void a_sub_page_whose_next_hides_it() {
        QFETCH(bool, next_hides);
        auto* three = t->make<TablePage>(PageDef{
            .name = "ThreeForm", .sub_pages = {{.frame = "FrameB", .next_hides = next_hides}, {.frame = "FrameC"}}});
        three->open();
        SubPage* second = three->sub_pages[0];
        SubPage* third = three->sub_pages[1];
        QTest::mouseClick(three->next, Qt::LeftButton);
        QTest::mouseClick(second->next, Qt::LeftButton);
        QVERIFY(third->isVisible());
        QCOMPARE(second->isHidden(), next_hides);
        QCOMPARE(three->shown_part(), 3);
        QTest::mouseClick(third->previous, Qt::LeftButton);
        QVERIFY(second->isVisible());
        QVERIFY(third->isHidden());
    }

    // A page's own line pitch; a section at a given left that still stacks downwards.
    void line_pitch_and_a_section_at_its_own_left() {
        // With line_pitch 27, consecutive lines of a section start 27 px apart. A section without
        // .at begins its labels at x 304. An x of 340 places the labels at 344, 4 px in, as in the
        // default case. A y of -1 keeps stacking below the previous section, so L3 lies below L2.
        // .at = {-1, 700} keeps the default left and sets the top, so L4 sits at (304, 700).
        auto* dense = t->make<TablePage>(PageDef{
            .name = "DenseForm",
            .line_pitch = 27,
            .sections = {{.lines = {{"First", {}, "L1"}, {"Second", {}, "L2"}}},
                         {.lines = {{"Third", {}, "L3"}}, .at = {340, -1}},
                         {.part = 1, .lines = {{"Fourth", {}, "L4"}}, .at = {-1, 700}}},
        });
        QCOMPARE(dense->label("L2")->y() - dense->label("L1")->y(), 27);
        QCOMPARE(dense->label("L1")->x(), 304);
        QCOMPARE(dense->label("L3")->x(), 344);
        QVERIFY(dense->label("L3")->y() > dense->label("L2")->y());
        QCOMPARE(dense->label("L4")->pos(), QPoint(304, 700));
    }
};

// QTEST_MAIN builds the application and runs the private slots. Any function names on the command
// line limit the run to those functions, which is what the child process in
// computed_values_follow_the_system_separator relies on.
QTEST_MAIN(PageControlsTest)
#include "tst_page_controls.moc"
