/*
 * Describes the voltage page as a PageDef for TablePage. Part 1 has four sections, the first three
 * with a radio-button selector that switches parameter numbers between two sets, each ending in a
 * block of eight reaction labels with their shadows. Part 2 holds the voltage channel failure,
 * whose seven lines and the positions of Edit1 and its link are set to kLaidOut when built and
 * replaced by device type on each activation, and the voltage corrections. Names such as Edit1,
 * Edit3 to Edit6, Shape1 and Label26 occur in both parts and are told apart by the part number
 * passed with them.
 */
#include "protection/voltage_page.h"

#include "core/model/app_state.h"
#include "core/model/byte_rule.h"

using namespace page_def;

namespace {
// Shared by the overvoltage and undervoltage delay lines.
const QString kDelay = "Trip Delay is set to                 *10ms. Action could be set here:";

// Labels and shadows pair up by position; silent names a subset of the shadows, passed on as
// silent_shadows, and only the phase-failure block gives one (Label56, Label45).
BlockDef reactions(const QString& cover, Rows rows, std::array<QString, 8> labels, std::array<QString, 8> shadows,
                   QStringList silent = {}) {
    return {.cover = cover, .rows = std::move(rows), .labels = labels, .shadows = shadows, .silent_shadows = silent};
}

// The two lines below the supply-voltage description, by alarm.
struct SupplyTexts {
    // Index 0 belongs to WOB1, index 1 to WOB2, matching the selector's set.
    QString first, second;
    bool release;  // Edit7 and the link to the switch-on release
};
// WOB2's first line is empty and its second has no room for a field, which is why
// show_supply_texts hides Edit7 and its link for it.
const SupplyTexts kSupply[] = {
    {"The Voltage-WOB1 alarm is only active if lowest generator voltage is greater ",
     "than            V (                                                    ).Several action can be defined:", true},
    {"", "The Voltage-WOB2 alarm arises, if supply voltage is lower than 18 V.Several action can be defined:", false},
};

// set is the selector's index and must be 0 or 1, the two entries of kSupply.
void show_supply_texts(TablePage& page, int set) {
    const SupplyTexts& t = kSupply[set];
    // Both lines are found by name and overwrite the texts the WOB section was built with from
    // kSupply[0].
    page.set_line_text("SupplyText1", t.first);
    page.set_line_text("SupplyText2", t.second);
    // Example: choosing WOB 2 hides Edit7 and Label70; choosing WOB 1 shows them again.
    page.field("Edit7")->setVisible(t.release);
    page.widget("Label70")->setVisible(t.release);
}

// How "2/2" tells whether the busbar is free of voltage, by device type: Label1 to
// Label7, and where Edit1 and the link stand in the frame.
struct BusbarTexts {
    // Texts for Label1 to Label7 of part 2, in line order.
    std::array<QString, 7> lines;
    // x positions for Edit1 and Label18 in part 2; show_busbar_texts keeps their y.
    int edit_x, link_x;
};
// Lines shared between the device-type variants; kMains, kBreaker and kLaidOut pick from them.
const QString kConditions = "Three conditions are used to determine, whether the main busbar is free of voltage:";
// Refers to 10% of the rated voltage; with this line the link stands at x 494 in kMains, further
// right than 384 in the other variants.
const QString kMainsLine = "- Mains voltage Umains12 <               V(10% of the                        ). ";
const QString kBusbarLine =
    "- Busbar voltage Umains12<             V(                        ) or maximum of busbar voltages";
// Continuation of kBusbarLine, the third line for breakers and before any device type.
const QString kBusbarLine2 = "  Ugen12,Ugen12<             V(                        ).";
// The four closing lines for generators and the shore connection; kLaidOut uses them as well.
const std::array<QString, 4> kMainsRest = {
    "- Number of Generators connected to the respective subnet is zero (via KEL-Bus).",
    "The signals are compared to each other to detect the failure of an individual signal. It is ",
    "nevertheless not forbidden to have the zero generator condition met and the other conditions not.",
    " This allows feeding of the busbar via shore connection etc. Several function can be taken:"};
// Used only by kMains, as its third line.
const QString kBlackout = "- Digital input MIR700(2):16 is set by a blackout relay.";
// Generators and the shore connection (types 1 to 6).
const BusbarTexts kMains = {
    {kConditions, kMainsLine, kBlackout, kMainsRest[0], kMainsRest[1], kMainsRest[2], kMainsRest[3]}, 288, 494};
// Tie and transfer breakers (8, 9).
const BusbarTexts kBreaker = {
    {kConditions, kBusbarLine, kBusbarLine2,
     "- Digital input MIR700(2):16 is set by a blackout relay.(At least one side is free of voltage) ",
     "Both signals are compared to each other to detect the failure of an individual signal.", "",
     "Several function can be taken:"},
    293,
    384};
// As laid out, before a generator or breaker has been shown.
const BusbarTexts kLaidOut = {
    {kConditions, kBusbarLine, kBusbarLine2, kMainsRest[0], kMainsRest[1], kMainsRest[2], kMainsRest[3]}, 288, 384};
// "2/2" stands at 36 of the frame, its lines at 40, so that these positions lie in their gaps.
constexpr int kBusbarTextLeft = 36;

// Writes all seven lines of part 2, then moves Edit1 and Label18 sideways; e.g. kBreaker puts
// Edit1 at x 293 and the link at 384.
void show_busbar_texts(TablePage& page, const BusbarTexts& t) {
    for (int i = 0; i < 7; ++i) page.set_line_text(QString("Label%1").arg(i + 1), t.lines[i], 2);
    // Looked up with part 2, since part 1 has its own Edit1.
    QWidget* edit = page.field("Edit1", 2);
    edit->move(t.edit_x, edit->y());
    QWidget* link = page.widget("Label18", 2);
    link->move(t.link_x, link->y());
}

// The type is the low byte of the whole value of 161; other types keep the texts shown.
void show_device_type_texts(TablePage& page, FillPass& pass) {
    // Reads the device type through the fill pass; an empty result leaves the texts untouched.
    const auto type = device_type_code(page.state, pass);
    if (!type) return;
    // Example: type 3 gets the mains texts and type 9 the breaker texts; type 7 keeps whatever was
    // applied last, kLaidOut until a generator or breaker has been shown.
    if (*type >= 1 && *type <= 6)
        show_busbar_texts(page, kMains);
    else if (*type == 8 || *type == 9)
        show_busbar_texts(page, kBreaker);
}

// In the selector sections, by() ties two parameter numbers to a radio button: the overvoltage
// threshold is 19 or 21, its delay 20 or 22 and its reactions 110 or 111, the same six the tooltip
// lists.
PageDef voltage_page() {
    // Threshold line for ANSI 59; ANSI 27 uses a copy with a shorter gap after "of".
    const QString threshold =
        "Voltage treshold is:              %   of                V(                            ).";
    QString threshold27 = threshold;
    // Narrows only the undervoltage line, moving the text after the gap to the left.
    threshold27.replace("of                V(", "of              V(");
    // The channel-failure threshold is computed from parameter 160 with the factors 10 and 100 and
    // drawn 56 wide; it is the part-2 Edit1 that show_busbar_texts moves.
    FieldDef channel = computed("Edit1", {{160}, 10, 100});
    channel.width = 56;
    // Activation starts on part 2: Edit1 is shown by parameter 160, the device-type hook runs
    // before the correction fields, and the part-2 Edit1 is filled last, after any move; between
    // them come the three selectors, the phase-failure shape and the part-1 reference fields,
    // while built applies kLaidOut once beforehand.
    return {
        .name = "VoltageForm",
        .traits = function_page("Voltage"),
        .sub_pages = {{.frame = "Frame81", .hidden_by_icons = true}},
        .shadow = QColor(55, 55, 55),
        .section_gap = 6,
        .line_pitch = 27,
        .sections =
            {
                {.title = "OverVoltage ANSI 59",
                 .tooltip = "Par: 19;20;21;22;110;111",
                 .selector = SelectorDef{.panel = "Panel1", .first = "RadioButton1", .second = "RadioButton2"},
                 .lines = {{threshold,
                            {value("Edit1", by("RadioButton1", {19, 21}), 3), reference("Edit2", 160),
                             link_label("Label71", "Rated Voltage", "RatedForm")}},
                           {kDelay, {value("Edit3", by("RadioButton1", {20, 22}), 5)}}},
                 .block =
                     reactions("Shape1", by("RadioButton1", {110, 111}),
                               {"Label26", "Label27", "Label62", "Label33", "Label61", "Label29", "Label30", "Label31"},
                               {"Label10", "Label4", "Label3", "Label9", "Label5", "Label6", "Label8", "Label7"})},
                {.title = "UnderVoltage ANSI 27",
                 .tooltip = "Par.:  15;16;17;18;108;109",
                 .selector = SelectorDef{.panel = "Panel2", .first = "RadioButton3", .second = "RadioButton4"},
                 .lines = {{threshold27,
                            {value("Edit4", by("RadioButton3", {15, 17}), 3), reference("Edit5", 160),
                             link_label("Label72", "Rated Voltage", "RatedForm")}},
                           {kDelay, {value("Edit6", by("RadioButton3", {16, 18}), 5)}}},
                 .block = reactions(
                     "Shape2", by("RadioButton3", {108, 109}),
                     {"Label11", "Label12", "Label39", "Label34", "Label38", "Label14", "Label15", "Label16"},
                     {"Label20", "Label17", "Label13", "Label23", "Label18", "Label19", "Label22", "Label21"})},
                {.title = "WOB700 Voltage",
                 .selector = SelectorDef{.panel = "Panel3",
                                         .first = "RadioButton5",
                                         .second = "RadioButton6",
                                         .first_caption = "WOB 1",
                                         .second_caption = "WOB 2",
                                         .on_select = show_supply_texts},
                 .lines = {{"KEL700 is designed for use with two independent supply voltages:"},
                           {"1. AC 3~ 19 V: WOB70x:5,6,7 Generator voltage via trasformer (Voltage-WOB1)"},
                           {"2. DC 24V: WOB70x:1,4 Automation battery (Voltage-WOB2)"},
                           {kSupply[0].first, {}, "SupplyText1"},
                           {kSupply[0].second,
                            {computed("Edit7", {{185, 160}, 1, 100}),
                             link_label("Label70", "Switch-on Release Par.185", "SyncroForm")},
                            "SupplyText2"}},
                 .block = reactions(
                     "Shape3", by("RadioButton5", {149, 150}),
                     {"Label49", "Label50", "Label66", "Label57", "Label65", "Label52", "Label53", "Label54"},
                     {"Label36", "Label25", "Label24", "Label42", "Label28", "Label32", "Label41", "Label37"})},
                {.title = "Phase Failure and Phase Sequence ANSI 47",
                 .lines = {{"In case of a missing phase voltage failure or negative phase sequence these actions can "
                            "be defined: "}},
                 .block =
                     reactions("Shape4", 146,
                               {"Label75", "Label76", "Label84", "Label80", "Label83", "Label77", "Label78", "Label79"},
                               {"Label48", "Label56", "Label43", "Label47", "Label51", "Label44", "Label46", "Label45"},
                               {"Label56", "Label45"})},
                {.part = 2,
                 .title = "Voltage Channel Failure",
                 .lines =
                     {{kLaidOut.lines[0], {}, "Label1"},
                      {kLaidOut.lines[1], {channel, link_label("Label18", "Rated Voltage", "RatedForm")}, "Label2"},
                      {kLaidOut.lines[2], {}, "Label3"},
                      {kLaidOut.lines[3], {}, "Label4"},
                      {kLaidOut.lines[4], {}, "Label5"},
                      {kLaidOut.lines[5], {}, "Label6"},
                      {kLaidOut.lines[6], {}, "Label7"}},
                 .block =
                     reactions("Shape1", 139,
                               {"Label26", "Label27", "Label62", "Label33", "Label61", "Label29", "Label30", "Label31"},
                               {"Label8", "Label10", "Label11", "Label15", "Label9", "Label12", "Label14", "Label13"}),
                 .at = {kBusbarTextLeft, -1}},
                {.part = 2,
                 .title = "Adjustment  Vgen",
                 .lines = {{"Correction of Generator Voltage12:               [0,1%];", {value("Edit3", 85, 4)}},
                           {"Correction of Generator Voltage23:               [0,1%];", {value("Edit4", 86, 4)}},
                           {"Correction of Generator Voltage13:               [0,1%];", {value("Edit5", 88, 4)}}},
                 .at = {kBusbarTextLeft, -1}},
                {.part = 2,
                 .title = "Adjustment  Vmains",
                 .lines = {{"Correction of Mains Voltage12:               [0,1%];", {value("Edit6", 135, 4)}}},
                 .at = {kBusbarTextLeft, -1}},
            },
        .activation = {shown("Edit1", 160, 2), paint("Shape1", 2), hook(show_device_type_texts), fill("Edit3", 2),
                       fill("Edit4", 2), fill("Edit5", 2), fill("Edit6", 2), select("RadioButton1"),
                       select("RadioButton3"), select("RadioButton5"), paint("Shape4"), fill("Edit2"), fill("Edit5"),
                       fill("Edit7"), fill("Edit1", 2)},
        .built = [](TablePage& page) { show_busbar_texts(page, kLaidOut); },
    };
}
}  // namespace

TVoltageForm::TVoltageForm(App& app) : TablePage(app, voltage_page()) {}
