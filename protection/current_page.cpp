/*
 * Builds the three-part overcurrent page as a PageDef for TablePage. Part 1 has instantaneous
 * overcurrent with its special-function bits. Part 2 has definite- and inverse-time overcurrent
 * with two pictures. Part 3 has unbalanced current. Part 1's rows are chained through constexpr
 * offsets: each row starts from the one above, and the explanation texts line up with those rows
 * at x 680. Start Block's on_state callback, show_blocking_time, shows or hides the blocking-time
 * field when that bit changes. Field names such as Edit3 to Edit6 are reused across parts with
 * different rows.
 */
#include "protection/current_page.h"

using namespace page_def;

namespace {
// Explanations beside the special functions and above the characteristic: a smaller
// type, line under line.
constexpr int kTextPixels = 17;
// This pitch is 22 px, larger than the consumer page's 20 px, and kTieBreakerRow depends on it.
constexpr int kTextPitch = 22;
// Each string becomes its own caption, placed i * 22 px below the first. Captions go to part 1
// unless a part is given.
void add_text(PageDef& d, const QStringList& lines, QPoint at, int part = 1) {
    for (int i = 0; i < lines.size(); ++i)
        d.captions.push_back(
            {.text = lines[i], .at = at + QPoint(0, i * kTextPitch), .part = part, .pixels = kTextPixels});
}

// Shadows without a name: no part of the program looks for them.
BlockDef reactions(const QString& cover, Rows rows, std::array<QString, 8> labels) {
    // No shadows or order are set, so those members keep their BlockDef defaults.
    return {.cover = cover, .rows = std::move(rows), .labels = labels};
}

// Each special function is a single bit tied to the Shape9 block. The bits 0x0200, 0x0400 and
// 0x1000 are distinct from each other and from Start Block's 0x0100.
BitDef special(const QString& name, const QString& caption, int bit, QPoint at) {
    return {.name = name, .caption = caption, .bit = bit, .block = "Shape9", .at = at};
}

// Called with the Start Block bit's state. A set bit shows Edit7 and the BlockedFor line label; a
// cleared bit hides both.
void show_blocking_time(TablePage& page, bool set) {
    page.field("Edit7")->setVisible(set);
    page.label("BlockedFor")->setVisible(set);
}

// This one caption is shared by the three links to RatedForm.
const QString kRated = "Rated Current";

// The rows of "1/3" below the instantaneous overcurrent.
constexpr int kSpecialTop = 236;
// Worked chain: Start Block at 280, Voltage Restrained at 326, picture 366 to 563 (bottom = top +
// 198 - 1), BusBarConnect at 593, TripTieBreaker at 593 + 4*22 + 30 = 711.
constexpr int kStartBlockRow = kSpecialTop + 44;
constexpr int kRestrainedRow = kStartBlockRow + 46;
constexpr QRect kRestrainedPicture{304, kRestrainedRow + 40, 330, 198};
constexpr int kBusBarRow = kRestrainedPicture.bottom() + 30;
// The gap is exactly four text lines plus 30 px, which fits the four-line busbar explanation.
constexpr int kTieBreakerRow = kBusBarRow + 4 * kTextPitch + 30;
// This x is right of the restrained picture, which spans 304 to 633.
constexpr int kTextLeft = 680;
// "2/3": the inverse-time section and its pictures.
constexpr int kInverseTop = 236;
// The two 400×240 pictures sit side by side at x 22 and 500 from y 332. The K-constant line goes
// below them at 332 + 240 + 14 = 586.
constexpr int kPictureTop = kInverseTop + 96;
constexpr QSize kPicture{400, 240};

PageDef current_page() {
    // The blocked-for line is placed at x 304 + 119 + 40 = 463 on Start Block's row, beside the
    // Start Block label at x 304. Each field's row depends on the radio buttons: for example,
    // Edit3 reads row 2 or 4 on part 1 and row 81 or 82 on part 2. Start Block is stored directly
    // and its shadow takes clicks, while the page default leaves shadow clicks off.
    PageDef d{
        .name = "Currentlist",
        .traits = function_page("Current"),
        // "Code info" loads its background, Image2, with another picture.
        .sub_pages = {{.frame = "Frame131",
                       .bit_store = Store::HexSet,
                       .next_hides = true,
                       .hidden_by_icons = true,
                       .background_name = "Image2"},
                      {.frame = "currentlist3form1"}},
        .shadow_clicks = false,
        .sections =
            {
                {.title = "Instantaneous Overcurrent ANSI 50",
                 .selector = SelectorDef{.panel = "Panel1",
                                         .first = "RadioButton1",
                                         .second = "RadioButton2",
                                         .first_caption = "Step 1",
                                         .second_caption = "Step 2"},
                 .lines = {{"Alarm will be activated, if any phase current exceeds               %  of              A( "
                            "                       )",
                            {value("Edit1", by("RadioButton1", {1, 3}), 3), reference("Edit2", 163),
                             link_label("Label53", kRated, "RatedForm")}},
                           {"Trip Delay is set to                 *10ms. Action could be set here:",
                            {value("Edit3", by("RadioButton1", {2, 4}), 5)}}},
                 .block = reactions(
                     "Shape9", by("RadioButton1", {101, 102}),
                     {"Label26", "Label27", "Label62", "Label33", "Label61", "Label29", "Label30", "Label31"})},
                {.title = "Special functions:",
                 .lines = {{"Protection function blocked for:          *0.1s",
                            {value("Edit7", 100, 3)},
                            "BlockedFor",
                            {304 + 119 + 40, kStartBlockRow}}},
                 .at = {300, kSpecialTop}},
                {.part = 2,
                 .title = "Overcurrent (Def.Time)",
                 .selector = SelectorDef{.panel = "Panel1", .first = "RadioButton1", .second = "RadioButton2"},
                 .lines =
                     {{"Current treshold is:          *0.01 A  of               A(                               ).",
                       {value("Edit4", by("RadioButton1", {7, 9}), 3), reference("Edit5", 163),
                        link_label("Label31", kRated, "RatedForm")}},
                      {"Trip Delay is set to            *0.1s. Action could be set here:",
                       {value("Edit6", by("RadioButton1", {8, 10}), 4)}}},
                 .block = reactions(
                     "Shape9", by("RadioButton1", {104, 105}),
                     {"Label16", "Label17", "Label44", "Label39", "Label43", "Label35", "Label36", "Label37"})},
                {.part = 2,
                 .title = "Overcurrent (Inv.Time)",
                 .selector = SelectorDef{.panel = "Panel2", .first = "RadioButton3", .second = "RadioButton4"},
                 .lines = {{"Constant K  is set to            *10ms.  Action could be set here:",
                            {value("Edit3", by("RadioButton3", {81, 82}), 5)},
                            {},
                            {22, kPictureTop + kPicture.height() + 14}}},
                 // The low byte of 141 and 142; the high byte belongs to the start/stop page.
                 .block = reactions(
                     "Shape18", by("RadioButton3", {141, 142}),
                     {"Label21", "Label22", "Label33", "Label28", "Label32", "Label24", "Label25", "Label26"}),
                 .at = {18, kInverseTop}},
                {.part = 3,
                 .title = "Unbalanced Current ANSI 46",
                 .selector = SelectorDef{.panel = "Panel2", .first = "RadioButton3", .second = "RadioButton4"},
                 .lines = {{"The current unbalance is calculated according to the following formula :"},
                           {"I =  {[Max(I1;I2;I3)-Min(I1;I2;I3)]/Irated} > Trip Limit"},
                           {"Current treshold is:          %  of              A(                         ).",
                            {value("Edit4", by("RadioButton3", {11, 13}), 3), reference("Edit5", 163),
                             link_label("Label54", kRated, "RatedForm")}},
                           {"Trip Delay is set to                *10ms. Action could be set here:",
                            {value("Edit6", by("RadioButton3", {12, 14}), 5)}}},
                 .block = reactions(
                     "Shape12", by("RadioButton3", {106, 107}),
                     {"Label16", "Label17", "Label44", "Label39", "Label43", "Label35", "Label36", "Label1"})},
            },
        .bits = {{.name = "Label47",
                  .shadow = "Label15",
                  .caption = "Start Block",
                  .bit = 0x0100,
                  .block = "Shape9",
                  .on_state = show_blocking_time,
                  .shadow_clicks = true,
                  .store = Store::Direct,
                  .at = {304, kStartBlockRow}},
                 special("Label3", "Voltage Restrained Overcurrent", 0x0200, {304, kRestrainedRow}),
                 special("Label21", "BusBarConnect", 0x0400, {304, kBusBarRow}),
                 special("Label23", "TripTieBreaker", 0x1000, {304, kTieBreakerRow})},
        .pictures =
            {{.name = "Image2", .file = "current.bmp", .rect = kRestrainedPicture},
             {.name = "Image3", .file = "FormulaOver.bmp", .rect = QRect(QPoint(22, kPictureTop), kPicture), .part = 2},
             {.name = "Image4",
              .file = "Over(inverse).bmp",
              .rect = QRect(QPoint(500, kPictureTop), kPicture),
              .part = 2}},
        .activation = {fill("Edit2"), fill("Edit5", 3), fill_text("Edit7"), fill("Edit5", 2), select("RadioButton1"),
                       select("RadioButton3", 3), select("RadioButton1", 2), select("RadioButton3", 2),
                       fill_hint("Edit7")},
    };
    // Nine lines from y 326, the restrained row, down to 326 + 8*22 = 502.
    add_text(
        d,
        {"Rated currents of consumers may often be higher than ", "rated currents of (small) generators. In that case ",
         "short-circuit trip limit may be reduced dynamically according ",
         "to the remaining voltage. Between rated voltage and 20 % of ",
         "rated voltage the trip limit is proportional to the remaining ", "voltage.",
         "That means, instantaneous over-current (short circuit) ",
         "protection is replaced by an „underimpedance“ protection and ",
         "is so independent from number and size of generators connected!"},
        {kTextLeft, kRestrainedRow});
    // Four lines from the busbar row at 593, ending at 659, before the tie-breaker row at 711.
    add_text(d,
             {"If it is necessary to block the bus-bar only in case of a short-circuit trip",
              "directly after the connection, activate here:", "(This allows to start an additional generator and ",
              "allows a second attempt to connect to the bus-bar again!)"},
             {kTextLeft, kBusBarRow});
    // Two lines starting on the tie-breaker row.
    add_text(d,
             {"For some software variants it is possible to open the tie-breaker in case",
              "of an alarm. Activation can be done here"},
             {kTextLeft, kTieBreakerRow});
    // Two lines at 280 and 302, between the section top at 236 and the pictures at 332.
    add_text(d,
             {"Tripping delay (trip) of this protection function is current-dependent according to the following "
              "(„very inverse“) characteristic  ",
              "(with maximum phase-current I and rated current Irated):"},
             {22, kInverseTop + 44}, 2);
    // The axes of the characteristic.
    d.captions.push_back({.text = "t1(I)", .at = {446, kPictureTop}, .part = 2, .pixels = kTextPixels});
    // y = 332 + 240 - 26 = 546 and x 906, just past the right edge of Image4 (500 to 899), near
    // its bottom.
    d.captions.push_back(
        {.text = "I", .at = {906, kPictureTop + kPicture.height() - 26}, .part = 2, .pixels = kTextPixels});
    return d;
}
}  // namespace

TCurrentlist::TCurrentlist(App& app) : TablePage(app, current_page()) {}
