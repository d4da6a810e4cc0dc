/*
 * Defines the earth-fault page for TablePage. Part 1 offers three framed function bits (51N, 87N,
 * 67N) in a row. Below them are current settings and voltage-displacement settings, each switched
 * between two row sets by its radio pair, and then a ZCT ratio field. 67N's on_state callback
 * shows the direction frame, its labels and Edit8 when set. A link opens part 2, a twenty-line
 * tutorial followed by a picture. The direction field and the tutorial are appended after the
 * initializer because their positions are computed.
 */
#include "protection/earthfault_page.h"

using namespace page_def;

namespace {
// Two rows of four: Operating, Deexcitation, Engine Stop, Block; Start Passing, Local
// Quit, BusBarBlock, Trip.
constexpr std::array<int, 8> kOrder = {0, 2, 3, 6, 5, 4, 7, 1};

// The function labels stand in frames under their line, the direction beside them.
constexpr int kFunctionsTop = 88;
// Offsets inside this frame: "Direction:" at +10, Edit8 at +110 with width 44, and "*11,25°." at
// +162.
constexpr QRect kDirection{1000, kFunctionsTop, 262, 49};

BitDef function(const QString& name, const QString& shadow, const QString& caption, int bit, int slot) {
    // Each slot starts one pixel less than a full frame width to the right, so neighbouring frames
    // share a border column. Slot 0 is at x 300 and slot 1 at 300 + width - 1.
    return {.name = name,
            .shadow = shadow,
            .caption = caption,
            .bit = bit,
            .block = "Shape18",
            .framed = true,
            .at = {300 + slot * (ReactionBlock::kFrame.width() - 1), kFunctionsTop}};
}

// "67N" shows where the fault is looked for.
void show_direction(TablePage& page, bool set) { page.set_shown({"Bevel9", "Label37", "Edit8", "Label38"}, set); }

// Adjacent string literals join into one element, so the list has twenty lines.
const QStringList kTutorial = {
    "Earthfault detection in insulated medium-voltage network must be designed properly.Two methods may be used to "
    "detect it:",
    "The displacement voltage Vdisp=[V10+V20+V30]/3 is used to indicate existence of an earthfault anywhere in the "
    "network.",
    "The displacement voltage gives no information about the location of the earthfault.",
    "The zero system current, respective ground current, may give information about existence and location. Both "
    "principles may be ",
    "combined to protect a power network. An earthfault in an insulated network leads to an unsymmetrical voltage "
    "system (U30~0 in our  ",
    "example) and therefore a displacement voltage: Vdisp=[V10+V20+V30]/3 . So, existence of an earthfault is simply "
    "proved, the location ",
    "is not. The sum of currents through the phase-to-earth capacitance becomes different from "
    "zeroIb=[U13/jwCb]+[U23/jwCb] <> 0",
    "A current is flowing through the point of earthfault and the cable capacitance (blue line) using the ship's hull. "
    "The zero-sequence ",
    "current flows through a ZCT connected to a device with protection function 51N. So, the place of earthfault can "
    "be identified by ",
    "metering the ZCTs secondary current. Often a high-resistance grounding (Resistor RE at generator G1´s starpoint) "
    "is used to ",
    "improve the power factor at the place of earthfault.The high-resistance grounding leads to an additional ground "
    "current (red line).",
    "This ground current is flowing through the generator notwithstanding the earthfaults location. A differential "
    "mechanism (87N) is ",
    "used to identify inner faults of the generator. This mechanism is restricted to the protection zone between the "
    "current transformers!",
    "If network is not designed for permanent operation with an earthfault (Resistor RE not designed for continous "
    "load!!), a protection",
    "scheme must be designed to isolate the fault in three steps:",
    "1. The faulty device should be disconnected by protection function 51N or 87N with short delay. (e.g. 2 s).",
    "2. If the main switchboard can be divided by a tiebreaker, the tiebreaker should be opened by ANSI 59N, to limit "
    "the earthfault`s ",
    "effects to one side. (And to limit the blackout to one side, if step 3 takes effect).",
    "3. If the earthfaults location cannot be identified, all working generators must be disconnected by ANSI 59N to "
    "protect the ",
    "resistor etc..",
};
constexpr int kTutorialPixels = 15;
// Twenty lines at a 21 px pitch run from y 24 down to 24 + 19*21 = 423.
constexpr int kTutorialPitch = 21;

PageDef earthfault_page() {
    // The voltage reference reads row 160 under either radio setting, because both entries of the
    // pair are 160. The voltage block is written with Store::Direct, while the page default is
    // HexSet. Current settings switch between rows 47/48 and 49/50, with blocks 124 and 125. The
    // 67N bit sits in slot 2, next to 51N and 87N.
    PageDef d{
        .name = "EarthFaultForm",
        .traits = function_page("Earthfault"),
        .sub_pages = {{.frame = "Frame71", .hidden_by_icons = true, .overlay = true}},
        .grey = 192,
        .bit_store = Store::HexSet,
        .shadow_clicks = false,
        .home_name = "Label9",
        .sections =
            {
                {.title = "EarthFault Protection",
                 .selector = SelectorDef{.panel = "Panel1", .first = "RadioButton3", .second = "RadioButton4"},
                 .lines = {{"Please select the protection function you would like to be activated:"}},
                 .at = {300, 16}},
                {.lines = {{"Current treshold is:              *0.01 A.",
                            {value("Edit1", by("RadioButton3", {47, 49}), 4)}},
                           {"Trip Delay is set to             *0.1s. Action could be set here:",
                            {value("Edit3", by("RadioButton3", {48, 50}), 5)}}},
                 .block = BlockDef{.cover = "Shape18",
                                   .rows = by("RadioButton3", {124, 125}),
                                   .labels = {"Label26", "Label27", "Label62", "Label33", "Label61", "Label29",
                                              "Label30", "Label31"},
                                   .shadows = {"Label16", "Label14", "Label13", "Label15", "Label12", "Label18",
                                               "Label17", "Label19"},
                                   .order = kOrder},
                 .at = {300, 152}},
                {.title = "Voltage Displacement",
                 .selector = SelectorDef{.panel = "Panel2", .first = "RadioButton1", .second = "RadioButton2"},
                 .lines = {{"Voltage treshold is:          %  of             V (                        ).",
                            {value("Edit4", by("RadioButton1", {51, 53}), 3),
                             stored_reference("Edit5", by("RadioButton1", {160, 160})),
                             link_label("Label11", "Rated Voltage", "RatedForm")}},
                           {"Trip Delay is set to               *0.1s. Action could be set here:",
                            {value("Edit6", by("RadioButton1", {52, 54}), 5)}}},
                 // Written straight into the table, past the value store.
                 .block = BlockDef{.cover = "Shape16",
                                   .rows = by("RadioButton1", {126, 127}),
                                   .labels = {"Label44", "Label45", "Label50", "Label51", "Label46", "Label47",
                                              "Label48", "Label49"},
                                   .shadows = {"Label2", "Label3", "Label22", "Label23", "Label4", "Label5", "Label20",
                                               "Label21"},
                                   .order = kOrder,
                                   .store = Store::Direct},
                 .at = {300, 340}},
                {.title = "ZCT Zero-sequence Current Transformer ",
                 .lines = {{"A current transformer core closes around all cables connected to a certain producer or "
                            "consumer."},
                           {"This transformer  secondary current is proportional to the zero-sequence current: "
                            "(I1+I2+I3)/3."},
                           {"Transformer ratio is               xxxx*0.01A : 1 A (Example: 50 A : 1 A -> xxxx=5000).",
                            {value("Edit7", 191, 5)}}},
                 .at = {300, 566}},
            },
        .bits = {function("Label28", "Label25", "51N", 0x100, 0),
                 function("Label35", "Label32", "87N", 0x200, 1),
                 {.name = "Label36",
                  .shadow = "Label34",
                  .caption = "67N",
                  .bit = 0x400,
                  .block = "Shape18",
                  .on_state = show_direction,
                  .framed = true,
                  .at = {300 + 2 * (ReactionBlock::kFrame.width() - 1), kFunctionsTop}}},
        .links = {{.caption = "Earthfault Tutorial", .at = {304, 700}, .shows = 2}},
        .captions = {{.name = "Label37", .text = "Direction:", .at = kDirection.topLeft() + QPoint(10, 12)},
                     {.name = "Label38", .text = "*11,25°.", .at = kDirection.topLeft() + QPoint(162, 12)}},
        .frames = {{.name = "Bevel9", .rect = kDirection}},
        .activation = {fill("Edit8"), select("RadioButton3"), select("RadioButton1"), fill("Edit7")},
    };
    // Edit8 takes the high byte of row 91. byte_field builds the field, and then its position
    // inside the direction frame and its 44 px width are set before it is appended.
    FieldDef direction = byte_field("Edit8", 91, ParameterByte::High);
    direction.at = kDirection.topLeft() + QPoint(110, 12);
    direction.width = 44;
    d.fields.push_back(direction);
    // 24 + 20*21 + 12 = 456, which is 12 px below where the last tutorial line starts.
    const int picture_top = 24 + kTutorial.size() * kTutorialPitch + 12;
    d.pictures.push_back({.name = "Image2", .file = "Earthfault.bmp", .rect = {250, picture_top, 500, 350}, .part = 2});
    // Each tutorial line becomes a part 2 caption at x 18, 21 px below the previous one.
    for (int i = 0; i < kTutorial.size(); ++i)
        d.captions.push_back(
            {.text = kTutorial[i], .at = {18, 24 + i * kTutorialPitch}, .part = 2, .pixels = kTutorialPixels});
    return d;
}
}  // namespace

// The whole layout comes from earthfault_page, so the constructor adds nothing of its own.
TEarthFaultForm::TEarthFaultForm(App& app) : TablePage(app, earthfault_page()) {}
