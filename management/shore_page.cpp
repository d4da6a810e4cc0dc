/*
 * Builds the shore-connection page from a PageDef in which each option is a bit of parameter 211,
 * shown as an "Active" label beside the option's text. The options are spread over two parts. The
 * helpers place labels and texts from shared columns and move part 2 left by 282 pixels. Bit
 * 0x0010 also governs a "Select" group that opens the reception-release dialog. The activation
 * steps hide that group, fill the page, and then reshow the group from the colour painted on that
 * bit's label.
 */
#include "management/shore_page.h"

#include "core/child_window.h"
#include "core/model/app_state.h"
#include "core/windows.h"

using namespace page_def;

namespace {
// Every bit of this page lives in this one word, which is also the parameter whose bit 0x0020 the
// reception-release dialog writes.
constexpr int kWord = 211;
// "Active" stands left of its text, the text's lines one under the other.
constexpr int kActiveLeft = 304;
constexpr int kTextLeft = 420;
// Given as line_pitch, so a text's lines stand 26 apart. The seven-line text at 384 ends at
// 384+6*26 = 540, clear of the next text at 580.
constexpr int kPitch = 26;

// The two instruction lines and the Select caption are always hidden and shown together.
const QStringList kSelectGroup = {"SelectLine1", "SelectLine2", "Label44"};

BitDef active(const QString& name, int bit, int y, int part = 1) {
    // In part 1 the label stands at x 304; in part 2 it stands at 304-282 = 22.
    return {.name = name,
            .caption = "Active",
            .bit = bit,
            .rows = kWord,
            .at = {kActiveLeft - (part - 1) * 282, y},
            .part = part};
}

// The lines of an option's text, its first line level with its "Active".
SectionDef text(int y, std::vector<LineDef> lines, int part = 1) {
    // In part 1 the text starts at 416, and in part 2 at 134.
    return {.part = part, .lines = std::move(lines), .at = {kTextLeft - 4 - (part - 1) * 282, y}};
}

// Shown while the set bit of 0x0010 says so, and only in a project.
void show_select(TablePage& page, bool set) { page.set_shown(kSelectGroup, set && page.state.project_mode); }

// The dialog is found by its form name; if no ChildWindow of that name exists, the click does
// nothing.
void open_release(TablePage& page) {
    if (auto* dialog = qobject_cast<ChildWindow*>(page.windows.find("PT_Release_Form")))
        dialog->open_from(page, {320, 170});
}

PageDef shore_page() {
    // The 0x0010 option is the only bit with an on_state hook, so each change of its state
    // re-decides the Select group.
    BitDef pt_message = active("Label32", 0x0010, 384);
    pt_message.on_state = show_select;
    return {
        .name = "Shore_connection_Form",
        .traits = {.menu_entry = "Shore connection", .refreshed_by_chooser = true},
        .sub_pages = {{.frame = "shore_connection2_form1"}},
        .bit_store = Store::HexSet,
        .line_pitch = kPitch,
        .home_name = "Label21",
        .previous_name = "Label41",
        .next_name = "Label67",
        .sections =
            {
                {.title = "Shore Connection", .at = {300, 16}},
                text(64, {{"A shore connection needs an additional input/output module (MIR700); with it some"},
                          {"shore-connection functions become possible."}}),
                text(130, {{"Additional MIR for controlling a shore connection:"}}),
                text(176, {{"Additional MIR for automatic connection to two bus bars:"}}),
                text(222, {{"Additional MIR for controlling a combination of shaft generator "}, {"and booster:"}}),
                text(294, {{"Close circuit-breaker immediately without maintaining "},
                           {"the KEL-switching-sequence:"},
                           {"(The Halvik-parameter!)"}}),
                text(384, {{"Force a generator's KEL to send a Preferential-Trip-message to other "},
                           {"KEL of the same subnet to"},
                           {"-let other KELs open their breakers to disconnect consumers directly"},
                           {"-let other KELs operate their Preferential-Trip-outpus togehter with the"},
                           {" original generator's Preferential-Trip-outputs."},
                           {" (provided that in case of a non-generator's KEL the respective Preferential-"},
                           {" Trip-channel is not used for own Preferential-Trip-tasks)"}}),
                text(580, {{"To activate the necessary KEL-release of Preferential-Trip-reception", {}, "SelectLine1"},
                           {"for the operation of the belonging outputs, click here:", {}, "SelectLine2"}}),
                text(684, {{"Activate the necessary KEL-release of Preferential-Trip-reception"},
                           {"for the operation of the belonging",
                            {LabelDef{"Label36", "own"}, LabelDef{"Label37", "outputs."}}},
                           {"(Emergency generators are normally excluded as senders and "},
                           {" and automatically excluded as receivers)"}}),
                {.part = 2, .title = "Shore Connection", .at = {18, 16}},
                text(130,
                     {{"Ignore generator's rated power for power-management,"},
                      {"use just priority to determine the order of connection:"},
                      {"(Normally generators will be prefered by PMS, which are big enough to take the"},
                      {" additional load fully without starting another generator-set)"}},
                     2),
                text(270, {{"Send frequency-control (FRECON, CAN-ID$300) messages,"}, {"if they are connected:"}}, 2),
            },
        .bits = {active("Label26", 0x0001, 130), active("Label28", 0x0002, 176), active("Label30", 0x0004, 222),
                 active("Label33", 0x0008, 294), pt_message, active("Label35", 0x0020, 684),
                 active("Label10", 0x2000, 130, 2), active("Label12", 0x4000, 270, 2)},
        .captions = {{.name = "Label44",
                      .text = "Select",
                      .at = {kTextLeft + 30, 634},
                      .pixels = 22,
                      .bold = true,
                      .size = {110, 34},
                      .alignment = Qt::AlignCenter,
                      .on_click = open_release,
                      .box = "Shape7",
                      .box_fill = QColor(128, 128, 128),
                      .shadow = "Label38"}},
        // The group is hidden before the word is painted; with an empty word it follows
        // what the 0x0010 label still shows.
        .activation = {hook([](TablePage& page, FillPass&) { page.set_shown(kSelectGroup, false); }), all(),
                       hook([](TablePage& page, FillPass&) {
                           // A lime label is taken as the bit being set.
                           show_select(page, page.bit("Label32")->colour() == page_colour::lime);
                       })},
        .built =
            [](TablePage& page) {
                // The word "own" is underlined.
                page.set_underlined({"Label36"});
                // The group is hidden as soon as the page is built, so it stays out of view until
                // a fill decides otherwise.
                page.set_shown(kSelectGroup, false);
            },
    };
}
}  // namespace

// The page takes everything from shore_page(), which is built anew for each construction.
TShore_connection_Form::TShore_connection_Form(App& app) : TablePage(app, shore_page()) {}
