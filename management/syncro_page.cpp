/*
 * Builds the synchronising page from the constant kSyncro, whose sections belong either to the
 * first part or to the sub page "syncro2form1" (part 2). Parameter 147 (kWord) holds the failure
 * reaction block, the three-way mode choice and six "Active" option bits. blackout_texts produces
 * the blackout section for each part. Two activation hooks show or hide lines, one by device type
 * and one by the pre-magnetisation bit. built underlines the headings and moves the "Select
 * device" group beside the pre-magnetisation time line. It also routes clicks on that option's bit
 * through pre_magnetisation_click, so the time line follows the bit.
 */
#include "management/syncro_page.h"

#include "core/child_window.h"
#include "core/windows.h"

using namespace page_def;

namespace {
// Parameter 147: the failure reactions in its low byte, the mode in 0x0100 and 0x0200,
// the options of "2/2" above them.
constexpr int kWord = 147;

// Sets exactly one mirror. Edit1 (parameter 185) is mirrored into Edit12, so the failure section
// repeats the switch-on release percentage.
FieldDef with_mirror(FieldDef f, const QString& mirror) {
    f.mirrors = {mirror};
    return f;
}
// Used only for Edit11 (parameter 90). It matches the page's bit_store, which is also
// Store::HexSet.
FieldDef as_typed(FieldDef f) {  // the hex path: no decimal check, no limit check
    f.store = Store::HexSet;
    return f;
}
// Applied to Edit13 (parameter 214) and to the part-2 Edit1 (parameter 225).
FieldDef plain_gate(FieldDef f) {
    f.gate = ExtendedParameterGate::Plain;
    return f;
}
// Every call links to "RatedForm"; only the frequency link passes its own caption.
LinkDef rated(const QString& name, const QString& caption = "Rated Voltage") {
    return link_label(name, caption, "RatedForm");
}
// The six option bits of kWord: 0x0400, 0x0800, 0x1000, 0x2000, 0x4000 and 0x8000. Each is
// captioned "Active".
BitDef active(const QString& name, int bit) { return {.name = name, .caption = "Active", .bit = bit, .rows = kWord}; }

// The sub-headings of the first section, underlined above their sentences.
const QStringList kHeadings = {"Heading1", "Heading2", "Heading3", "Heading4", "Heading5", "Heading6", "Heading7"};

// The mode labels share the row of their sentence.
constexpr int kModeTop = 490;
// 490 + 25 = 515. All three mode labels sit on this y, at x 650, 880 and 1020.
constexpr int kModeRow = kModeTop + 25;

// The time of the pre-magnetisation and "Select device" beside it; hidden while the
// option is clear.
const QStringList kPreMagnetisation = {"DeexciteLine", "IntervalLine", "Label45"};
// The x that built gives "Select device" after the layout is done.
constexpr int kSelectDeviceLeft = 640;

// Part 1 ends up with five lines and part 2 keeps the four given here.
SectionDef blackout_texts(int part) {
    SectionDef s{
        .part = part,
        .title = "Blackout conditions",
        .lines = {{"Blackout 1: Vmains12 < 10 % Vrated AND Digital input MIR700(2):16 is set (See Blackout Interlock)"},
                  {"It should be kept in mind, that Vgen12, Vgen23 & Vgen31 are busbar voltages in case of consumers, "
                   "while consumer voltage "},
                  {"is normally not measured. Connection of a consumer is always a blackout connection and requires "
                   "Digital input MIR700(2):16 "},
                  {"to be set. "}}};
    if (part == 1) {
        // Replaced before the insert. Done the other way round, index 2 would point at the "It
        // should be kept in mind" line instead.
        s.lines[2] = {
            "is normally not measured. Connection of a consumer is always an blackout connection and requires Digital "
            "input MIR700(2):16 "};
        // Inserted at index 1, so part 1 reads: Blackout 1, Blackout 2 (named Label47), the busbar
        // note, the reworded consumer line, then "to be set".
        s.lines.insert(s.lines.begin() + 1,
                       LineDef("Blackout 2: Vgen12 < 10 % AND Vgen23 < 10 % AND Vgen31 < 10 % Vrated ", {}, "Label47"));
    }
    return s;
}

// "Blackout 2" by the device type: generators and breakers measure the busbar; 7 and
// unknown types leave the line as it was.
void show_blackout_2(TablePage& page, FillPass& pass) {
    // No code means the type could not be determined, and the line is left as it is.
    const auto code = device_type_code(page.state, pass);
    // Worked: code 7, or 15 and above, returns without change. Code 5 shows the line, while codes
    // 2 and 12 hide it.
    if (!code || *code == 7 || *code > 14) return;
    page.set_shown({"Label47"}, *code >= 3 && *code <= 10);
}

// Listed in activation after fill("Label15", 2), so the bit's colour already reflects the stored
// word when this runs. Lime shows all three widgets on part 2; any other colour hides them.
void show_pre_magnetisation(TablePage& page, FillPass&) {
    page.set_shown(kPreMagnetisation, page.bit("Label15", 2)->colour() == page_colour::lime, 2);
}

// The time line follows the bit; "Select device" stays shown until the next activation.
void pre_magnetisation_click(TablePage& page) {
    BitToggleLabel* label = page.bit("Label15", 2);
    const QColor before = label->colour();
    // The bit's colour is compared before and after the toggle to tell whether a value was stored.
    label->toggle();
    if (label->colour() == before) return;  // the word could not be read: nothing stored
    // mid(0, 2) is only the two lines, DeexciteLine and IntervalLine. Label45 is forced visible
    // below, so after clearing the option the button stays until show_pre_magnetisation runs
    // again.
    page.set_shown(kPreMagnetisation.mid(0, 2), label->colour() == page_colour::lime, 2);
    page.set_shown({"Label45"}, true, 2);
}

// The devices to pre-magnetise; a program without that dialog opens nothing.
void select_device(TablePage& page) {
    // The window is looked up by name. dynamic_cast yields null both when no window is found and
    // when it is not a ChildWindow. When found, it opens at (320, 370) relative to the page.
    if (auto* dialog = dynamic_cast<ChildWindow*>(page.windows.find("inrush_device_form")))
        dialog->open_from(page, {320, 370});
}

// Installed as kSyncro.built and runs once the widgets of both parts exist.
void built(TablePage& page) {
    page.set_underlined(kHeadings);
    // "Select device" beside the time line, wherever the texts above put it.
    QWidget* line = page.widget("DeexciteLine", 2);
    // One offset for the whole group: the target (640, line y + 8) minus Label45's current
    // position. Worked: with Label45 at (100, 600) and the line at y 580, by is (540, -12).
    const QPoint by = QPoint(kSelectDeviceLeft, line->y() + 8) - page.widget("Label45", 2)->pos();
    // The button, its box Shape7 and its shadow Label44 move by the same offset, so they keep
    // their relative layout.
    for (const char* name : {"Label45", "Shape7", "Label44"}) {
        QWidget* w = page.widget(name, 2);
        w->move(w->pos() + by);
    }
    // Replaces the bit's default click with pre_magnetisation_click, so a click also updates the
    // time line.
    page.bit("Label15", 2)->on_click = [&page] { pre_magnetisation_click(page); };
}

// Edit1 exists in both parts, for parameter 185 in part 1 and 225 in part 2, and fill("Edit1", 2)
// selects the second. The sub page has grey 178 against the page's 192. The mode options store 0,
// 0x0100 and 0x0200 in kWord. In activation, show_pre_magnetisation comes right after the six
// option bits. show_blackout_2 runs last.
const PageDef kSyncro =
    {
        .name = "SyncroForm",
        .traits = function_page("Synchro"),
        .sub_pages = {{.frame = "syncro2form1", .grey = 178}},
        .grey = 192,
        .bit_store = Store::HexSet,
        .shadow_clicks = false,
        .section_gap = 6,
        .line_pitch = 22,
        .title_pixels = 21,
        .line_pixels = 16,
        .home_name = "Label42",
        .previous_name = "Label97",
        .next_name = "Label64",
        .sections =
            {
                {.title = "Start Synchronising Condition",
                 .lines =
                     {{"Switch on release:", {}, kHeadings[0]},
                      {"Network-/Generator voltages and frequency, positive sequence voltage must be greater than      "
                       "        % ",
                       {with_mirror(value("Edit1", 185, 3), "Edit12")}},
                      {" of                V (                          ).",
                       {reference("Edit2", 160), rated("RatedVoltageLink1")}},
                      {"Phase Angle:", {}, kHeadings[1]},
                      {"Phase angle (Umains12 – Ugen12) must be lower than          *0.1°.", {value("Edit3", 181, 2)}},
                      {"Voltage Difference:", {}, kHeadings[2]},
                      {"Voltage difference (Umains12 – Ugen12) must be lower than          % of                 V(     "
                       "                    ).",
                       {value("Edit4", 182, 2), reference("Edit5", 160), rated("RatedVoltageLink2")}},
                      {"Frequency Difference:", {}, kHeadings[3]},
                      {"Frequency difference (Vmains12 – Vgen12) must be lower "},
                      {"than             *0.01 % of             Hz (                                ).",
                       {value("Edit6", 183, 3), computed("Edit7", {{165}, 10, 100}),
                        rated("RatedFrequencyLink", "Rated frequency")}},
                      {"Beat-Voltage:", {}, kHeadings[4]},
                      {"Beat-voltage (Umains12 – Ugen12) must be lower than          % of                V(            "
                       "                ).",
                       {value("Edit8", 184, 2), reference("Edit9", 160), rated("RatedVoltageLink3")}},
                      {"Synchronisation time START PASSING:", {}, kHeadings[5]},
                      {"In case of start passing, the calling KEL will allow synchronising the standby genset"},
                      {"for               s after stand-by set reaching the switch-on release. If no synchronisation",
                       {as_typed(value("Edit11", 90, 5))}},
                      {"is possible, the faulty genset will be disconnected and stopped to allow blackout conn."},
                      {"Synchronisation Delay time:", {}, kHeadings[6]},
                      {"The synchronising as well as the blackout-connection the will start 2 seconds, after the "},
                      {"pre-conditions are met. This delay can be increased here:",
                       {plain_gate(value("Edit13", 214, 5)), LabelDef{.text = " *0.01s."}}}}},
                {.title = "Synchronising Mode",
                 .lines = {{"Three synchronisation modes can be chosen:"}},
                 .at = {300, kModeTop}},
                {.title = "Synchronisation Failure",
                 .lines = {{"Synchronisation of a generator set is monitored, if this protection function is "
                            "activated. After "},
                           {"voltage of about         % of rated voltage (switch-on release, Par.185) is reached, "
                            "generator breaker",
                            {mirror("Edit12")}},
                           {"must be closed after                *0.01s, otherwise an alarm occurs. Several actions "
                            "can be taken:",
                            {value("Edit10", 87, 5)}}},
                 .block = BlockDef{.cover = "Shape12",
                                   .rows = kWord,
                                   .labels = {"Label26", "Label14", "Label19", "Label33", "Label17", "Label29",
                                              "Label30", "Label31"},
                                   .captions = {"      Operating", " Trip", "   Deexcitation", "    Engine Stop",
                                                " Local Quit", " Start Passing", "   Block", "  BusBarBlock"}}},
                blackout_texts(1),
                {.part = 2,
                 .lines = {{"For the running status of the diesel engine, input MIR700#3:14 can be used:",
                            {active("Label32", 0x0400)}},
                           {"If this bit is not set, the blackout-signal is used instead."}}},
                // The line "which will normally only be the case, ..." below is text only: Label21
                // is the switch of 0x2000.
                {.part = 2,
                 .lines = {{"For additional synchronization condition (e.g. for monitoring a pre-manetization),"},
                           {"MIR700#3:13 can be used. This may also affect bus-bar number!",
                            {active("Label21", 0x2000)}}}},
                {.part = 2,
                 .title = "Thruster Mode",
                 .lines = {{"For thruster it is possible to use a second breaker, which will be fed directly by the"},
                           {"generator.To indicate, that the breaker is closed, MIR700#3:16 is used (MIR700#3:10"},
                           {"has to be closed in addition) For the indication, that thruster mode is selected,"},
                           {"MIR700#3:14 is used. (In the same way, MIR3#13/15 are used)",
                            {active("Label8", 0x0800)}}}},
                {.part = 2,
                 .title = "Pre-Magnetization",
                 .lines = {{"The pre-magnetization of a transformer (usually engine-room-transformer) after "},
                           {"a blackout is done in the following way and can be activated here:",
                            {active("Label15", 0x1000)}},
                           {"The first connected generator will be deexcitated,  then the transformer will be "},
                           {"connected and finally the generator will be reexcitated."},
                           {"Note, that is has to be set in generator AND transformer"},
                           {"The first connected generator will deexcite for ",
                            {plain_gate(value("Edit1", 225, 0)), LabelDef{.text = "s after closing the breaker. "}},
                            "DeexciteLine"},
                           {"During this interval transformer's KEL closes the the breaker.", {}, "IntervalLine"}}},
                {.part = 2,
                 .title = "Ring-synchronization Mode:",
                 .lines =
                     {{"The start-relay (MIR700#1:DO1) may generally be used "},
                      {"to activate pre-magnetizationdevices before connection. In special cases the relay "},
                      {"should only be activated, if the network is a ring (e.g. one engine-room-transformer "},
                      {"supplying the pre-magnetizationdevice of the other transformer)."},
                      {"Activation can be done here:", {active("Label29", 0x4000)}},
                      {"A ring synchronization is assumed, if voltage- and frequency-difference and angle are inside "
                       "the limits  for more than 4 seconds"},
                      {"which will normally only be the case, if the compared voltages are from the same source."}}},
                {.part = 2,
                 .title = "Output OFF / TRIP Separation",
                 .lines = {{"The output of the FEX70x:7,8 is normally used fro trip in case of a fault and the"},
                           {"disconnection. In that way it is sure, that the output and the connection is tested. "},
                           {"For special cases OFF-output can be routed to the Operation-Mode-MIR:DO4 or the "},
                           {"PreferentialTrip-MIR:DO4, while the TRIP-signal remains routed to the FEX.",
                            {active("Label39", 0x8000)}}}},
                blackout_texts(2),
            },
        .captions = {{.name = "Label45",
                      .text = "Select device",
                      .part = 2,
                      .pixels = 19,
                      .bold = true,
                      .on_click = select_device,
                      .box = "Shape7",
                      .box_fill = QColor(128, 128, 128),
                      .shadow = "Label44"}},
        .bit_choices = {{.name = "Mode",
                         .rows = kWord,
                         .options = {{"Label61",
                                      {},
                                      "         No Synchronisation",
                                      0,
                                      "No synchronisation by KEL700 (Breaker will never be closed by KEL700)",
                                      false,
                                      {650, kModeRow}},
                                     {"Label62",
                                      {},
                                      "          Manual",
                                      0x0100,
                                      "KEL700 will connect after „START COMMAND“",
                                      false,
                                      {880, kModeRow}},
                                     {"Label27", {}, "       Automatic", 0x0200, {}, true, {1020, kModeRow}}}}},
        // Fields in their order, the gated two, the mode and options, the time line by the
        // option, the reactions, the "Blackout 2" line by the device type.
        .activation = {fill("Edit1"),      fill("Edit2"),        fill("Edit3"),
                       fill("Edit4"),      fill("Edit5"),        fill("Edit6"),
                       fill("Edit7"),      fill("Edit8"),        fill("Edit9"),
                       fill("Edit10"),     fill("Edit11"),       fill("Edit1", 2),
                       fill("Edit13"),     paint("Mode"),        fill("Label32", 2),
                       fill("Label21", 2), fill("Label8", 2),    fill("Label15", 2),
                       fill("Label29", 2), fill("Label39", 2),   hook(show_pre_magnetisation),
                       paint("Shape12"),   hook(show_blackout_2)},
        .built = built,
};
}  // namespace

// kSyncro is built once at namespace scope and shared by every page object.
TSyncroForm::TSyncroForm(App& app) : TablePage(app, kSyncro) {}
