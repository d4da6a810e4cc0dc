/*
 * Builds the spare-alarm page as a PageDef and hands it to TablePage. The page opens with one
 * section holding the S-coil field (parameter 118). add_spare then appends, for each entry of
 * kSpares, a text section with its reaction block, a section with the two logic lines, a framed "
 * BIT 8" bit and a cover rectangle over that bit. Every position is the spare's top plus fixed
 * offsets. Once the widgets exist, the built hook makes each block's first reaction label show or
 * hide that spare's " BIT 8" cover.
 */
#include "management/spare_page.h"

using namespace page_def;

namespace {
// Left x of every section and of each " BIT 8" box.
constexpr int kLeft = 300;
// The page's line pitch; the vertical offsets below are also derived from it.
constexpr int kPitch = 27;

// One spare alarm: row is the parameter of its reaction block, block and bit8_cover name widgets,
// labels pair index by index with captions, and top is the y of the title.
struct Spare {
    QString title;
    int row;
    QString block, bit8_cover;
    std::array<QString, 8> labels, captions;
    QString bit8;
    QStringList logic;  // the two lines about " BIT 8"
    int top;
};

// Spare 1 is parameter 137 at y 112 and Spare 2 is parameter 138 at y 514. They differ only in
// widget names, caption spacing and where the logic text breaks.
const Spare kSpares[] = {
    {"Spare 1",
     137,
     "Shape18",
     "Shape15",
     {"Label75", "Label29", "Label62", "Label59", "Label61", "Label30", "Label31", "Label33"},
     {"               Operating", "   Trip", " Deexcitation", "  Engine Stop", " Local Quit", "Start Passing",
      "    Block", "   BusBarBlock"},
     "Label20",
     {"Positive logic is used if Bit 8 is low (Alarm, if terminals are connected), negative logic is used when ",
      "Bit 8 is high:"},
     112},
    {"Spare 2",
     138,
     "Shape26",
     "Shape35",
     {"Label50", "Label42", "Label48", "Label46", "Label47", "Label43", "Label44", "Label45"},
     {"Operating", "   Trip", " Deexcitation", "  Engine Stop", " Local Quit", "Start Passing", "    Block",
      "   BusBarBlock"},
     "Label19",
     {"Positive logic is used if Bit 8 is low (Alarm, if terminals are connected), negative logic is used ",
      " when Bit 8 is high:"},
     514},
};

// Positions within a spare block, from its title down.
constexpr int kLinesTop = 38;
// Three text lines below the title: 38 + 3 * 27 + 4 = 123.
constexpr int kBlockTop = kLinesTop + 3 * kPitch + 4;
// Worked: 123 + 97 + 10 = 230.
constexpr int kLogicTop = kBlockTop + 97 + 10;
// Two logic lines below kLogicTop: 230 + 2 * 27 + 6 = 290. For Spare 1 the box therefore sits at
// (300, 112 + 290) = (300, 402).
constexpr int kBit8Top = kLogicTop + 2 * kPitch + 6;

// Appends to d in a fixed order: the text-and-block section, then the logic section, then the bit,
// then its cover. The bit names s.block, which ties it to that spare's reaction block.
void add_spare(PageDef& d, const Spare& s) {
    d.sections.push_back(
        {.title = s.title,
         .lines =
             {{"Additional alarms may be required to monitor special components attached to the generator/diesel."},
              {"A spare alarm may be activated using input DI2 on the FEX700 (Terminal 16). 24 V is provided "},
              {"by Terminal 15. Action must be defined here:"}},
         .block = BlockDef{.cover = s.block,
                           .rows = s.row,
                           .labels = s.labels,
                           .captions = s.captions,
                           .at = {kLeft, s.top + kBlockTop}},
         .at = {kLeft, s.top}});
    // An untitled section, so the two logic lines follow the block without a heading.
    d.sections.push_back({.lines = {{s.logic[0]}, {s.logic[1]}}, .at = {kLeft, s.top + kLogicTop}});
    // The box takes its size from ReactionBlock::kFrame. The cover is 4 pixels larger on every
    // side, so it is 8 pixels wider and 8 pixels higher than the box.
    const QRect box(QPoint(kLeft, s.top + kBit8Top), ReactionBlock::kFrame);
    d.bits.push_back(
        {.name = s.bit8, .caption = " BIT 8", .bit = 0x0100, .block = s.block, .framed = true, .at = box.topLeft()});
    // Over " BIT 8" while the alarm is not operating.
    d.covers.push_back({.name = s.bit8_cover, .rect = box.adjusted(-4, -4, 4, 4)});
}

// The S-coil section comes first. Both spares are then appended in kSpares order. On activation
// the page fills Edit1 and paints the two blocks' covers.
PageDef spare_page() {
    PageDef d{
        .name = "Spareform",
        .traits = function_page("Spare"),
        .grey = 192,
        .bit_store = Store::HexSet,
        .line_pitch = kPitch,
        .home_name = "Label53",
        .sections = {{.title = "Adjustment S-Coil",
                      .lines = {{"Adjustment S-Coil:", {value("Edit1", 118, 5, false)}}},
                      .at = {kLeft, 16}}},
        .activation = {fill("Edit1"), paint("Shape18"), paint("Shape26")},
    };
    // Each call appends two sections, so the page ends with five sections.
    for (const Spare& s : kSpares) add_spare(d, s);
    // "Operating" lifts both covers of its block, the reactions' and the one over " BIT 8".
    d.built = [](TablePage& page) {
        // Runs once the widgets exist, so page.widget and page.block can find the named cover and
        // block.
        for (const Spare& s : kSpares) {
            QWidget* second = page.widget(s.bit8_cover);
            // label(0) is the "Operating" entry of the block. When it is set the " BIT 8" cover is
            // hidden, and when it is cleared the cover is shown again.
            page.block(s.block)->label(0)->on_state = [second](bool set) { second->setVisible(!set); };
        }
    };
    return d;
}
}  // namespace

// The PageDef is built fresh by spare_page on each construction.
TSpareform::TSpareform(App& app) : TablePage(app, spare_page()) {}
