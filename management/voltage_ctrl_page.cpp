/*
 * Builds the voltage-control page through voltage_ctrl_page and defines the MIR700 picture window
 * that page can open. Part 1 embeds fields for parameters 201 to 209 in its text. Part 2 lists
 * options, each with an "Active" bit of parameter 208 placed on the row of its text. The
 * deadband's lower and upper fields share parameter 203 and mirror each other. A sink field,
 * Edit9, shows " -", and built moves it into the lower field's place. The two MIR700 links on part
 * 2 open TMIR700_voltage_ctrl_form, found by name among the app's windows.
 */
#include "management/voltage_ctrl_page.h"

#include "core/model/app_state.h"
#include "core/pictures.h"
#include "core/windows.h"

using namespace page_def;

namespace {
// Fifteen spaces between a caption and the words after it, leaving room for the embedded field.
const QString kGap = "               ";
// Its longest lines need the page's whole width.
constexpr int kLeft = 290;

// Every part-1 field passes 4 as the third argument of value.
FieldDef control_value(const QString& name, int row) { return value(name, row, 4); }

// A caption in front of its field and the words after it.
LineDef around(const QString& before, FieldDef field, const QString& after) {
    // Worked: around("Voltage factor:", f, "in 0.1[%]") gives "Voltage factor:" followed by the
    // fifteen-space gap and then "in 0.1[%]", with f as the line's only field.
    return {before + kGap + after, {std::move(field)}};
}

LinkDef rated_voltage(const QString& name) { return link_label(name, "Rated Voltage", "RatedForm"); }

// "Active" left of its option's text.
constexpr int kActiveLeft = 22;
// Option texts start at 136, which is kTextLeft minus 4.
constexpr int kTextLeft = 140;
// Each bit sits at x 22 and at the same y as its option section. For example, Label32 (0x01) is at
// y 130 beside option(130). The option at y 70 has no bit.
BitDef active(const QString& name, int bit, int y) {
    return {.name = name, .caption = "Active", .bit = bit, .rows = 208, .at = {kActiveLeft, y}, .part = 2};
}
SectionDef option(int y, std::vector<LineDef> lines) {
    return {.part = 2, .lines = std::move(lines), .at = {kTextLeft - 4, y}};
}

// Uses qobject_cast, so a missing window or one of another type opens nothing. When found, the
// picture opens at (500, 300) relative to the page.
void open_picture(TablePage& page) {
    if (auto* picture = qobject_cast<ChildWindow*>(page.windows.find("MIR700_voltage_ctrl_form")))
        picture->open_from(page, {500, 300});
}

PageDef voltage_ctrl_page() {
    // Edit2 and Edit10 are both bound to parameter 203 and mirror each other, so the two deadband
    // fields show one value.
    FieldDef lower = control_value("Edit2", 203);
    lower.mirrors = {"Edit10"};
    FieldDef upper = control_value("Edit10", 203);
    upper.mirrors = {"Edit2"};
    // Mirrored into Edit12, which the pulse-interval sentence shows as the pulse length to compare
    // against.
    FieldDef pulse = control_value("Edit4", 204);
    pulse.mirrors = {"Edit12"};
    // The " -" decoration is a sink tied to Edit2. Its width of 22 is the amount built later takes
    // off the lower field.
    FieldDef decoration = sink("Edit9", "Edit2", " -");
    decoration.width = 22;
    // Activation scrolls the menu first, then fills the texts, then the hints (Edit10 is only
    // among the hints), and finally the six option bits of part 2.
    return {
        .name = "Voltage_CTRL_Form",
        .traits = {.menu_entry = "Voltage Control", .refreshed_by_chooser = true},
        .sub_pages = {{.frame = "voltage_ctrl_form21"}},
        .bit_store = Store::HexSet,
        .section_gap = 6,
        .line_pitch = 27,
        .home_name = "Label21",
        .previous_name = "Label41",
        .next_name = "Label67",
        .sections =
            {
                {.title = "Voltage Control",
                 .lines = {{"The voltage control of the KEL is very similiar or equal to the  frequency or active "
                            "power control."},
                           {"The controller is based on reactive power and voltage difference."}},
                 .at = {kLeft, -1}},
                {.title = "Amplification Voltage/Reactive Power Control",
                 .lines = {{"A combined voltage- and reactive power deviation is used as an input for the controller. "
                            "Similiar to the  "},
                           {"frequency&/active power-controller there are two amplification factors:"},
                           around("Amplification voltage:", control_value("Edit1", 202), "[%]"),
                           around("Amplification reactive power:", control_value("Edit3", 201), "in [0.1%]")},
                 .at = {kLeft, -1}},
                {.title = "Deadband",
                 .lines = {{" Pulses are generated when the controller input is                     <  XXX  <          "
                            "     in [0.1%].",
                            {lower, upper}}},
                 .at = {kLeft, -1}},
                {.title = "Pulse Length",
                 .lines = {{"Minimum pulse duration is                ms.", {pulse}}},
                 .at = {kLeft, -1}},
                {.title = "Pulse Interval",
                 .lines = {{"Pulse interval is                ms. Remind that the value should be lower than           "
                            "     ms (Pulse length).",
                            {control_value("Edit5", 205), mirror("Edit12")}}},
                 .at = {kLeft, -1}},
                {.title = "Amplification Synchronisation",
                 .lines = {{"This value describes the influence of voltage deviations on the controller before "
                            "connection, "},
                           {"while the value Amplification voltage (see above) handles the voltage deviations after "
                            "connection."},
                           around("Amplification voltage synchronisation:", control_value("Edit6", 206), " in [%]")},
                 .at = {kLeft, -1}},
                {.title = "Voltage Factor",
                 .lines = {{"The normal way for the controller is to use the                            as setpoint. "
                            "For special purposes this setpoint can",
                            {rated_voltage("RatedVoltage1")}},
                           {"be modified by using this factor:"},
                           around("Voltage factor:", control_value("Edit7", 207), "in 0.1[%]. "),
                           {"Keep in mind to have the same factor for all devices in the network!"},
                           {"It is not always intended to keep the mains-voltage at                            . Here "
                            "it is possible to change the setpoint:",
                            {rated_voltage("RatedVoltage2")}},
                           around("Voltage factor:", control_value("Edit8", 209), "in 0.1[%]")},
                 .at = {kLeft, -1}},
                {.part = 2, .title = "Voltage Control Status", .at = {18, 16}},
                option(70, {{"Some inputs/outputs on the belonging               are used to control voltage control:",
                             {link_label("MIR700_1", "MIR700")}}}),
                option(130, {{"Enable active voltage control (special               will be defined)",
                              {link_label("MIR700_2", "MIR700")}}}),
                option(186, {{"Enable passive voltage control. There is no voltage control from"},
                             {"the KEL to it's own generator's voltage, but other generators"},
                             {"should adapt to this voltage (no special MIR700 required)"}}),
                option(296, {{"Enable isonchronous mode. The frequency control is only active"},
                             {"during synchronisation. A release-signal may be used for "},
                             {"activating the isonchronous mode by using MIR700:4 of the "},
                             {"voltage control MIR700 ."}}),
                option(433, {{"Synchronisation of a ring-network is excluded. The KEL cannot"},
                             {"connect networks without any difference in voltage, frequency"},
                             {"or phase."}}),
                option(543, {{"The second analog output of the HUL700 is used for indication"},
                             {"of the subnet's spare power instead of phase currents."}}),
                option(626, {{"Available apparent power is defined as a function of the "},
                             {"power factor (Generator diagram)"}}),
            },
        .fields = {decoration},
        .bits = {active("Label32", 0x01, 130), active("Label10", 0x02, 186), active("Label12", 0x04, 296),
                 active("Label15", 0x08, 433), active("Label18", 0x10, 543), active("Label20", 0x40, 626)},
        .activation = {menu_scroll(),       fill_text("Edit3"), fill_text("Edit1"), fill_text("Edit2"),
                       fill_text("Edit4"),  fill_text("Edit5"), fill_text("Edit6"), fill_text("Edit7"),
                       fill_text("Edit8"),  fill_hint("Edit3"), fill_hint("Edit1"), fill_hint("Edit2"),
                       fill_hint("Edit10"), fill_hint("Edit4"), fill_hint("Edit5"), fill_hint("Edit6"),
                       fill_hint("Edit7"),  fill_hint("Edit8"), fill("Label32", 2), fill("Label10", 2),
                       fill("Label12", 2),  fill("Label15", 2), fill("Label18", 2), fill("Label20", 2)},
        .built =
            [](TablePage& page) {
                // " -" stands in front of the lower bound, in the same gap.
                QWidget* lower = page.field("Edit2");
                // Both lookups rely on the fields already existing, which holds because this runs
                // as the built hook.
                QWidget* decoration = page.field("Edit9");
                // The decoration takes the lower field's position.
                decoration->move(lower->pos());
                // The lower field's left edge moves right by the decoration's width while its
                // right edge stays put. Worked: a field at x 500 with width 80 ends up at x 522
                // with width 58.
                lower->setGeometry(lower->geometry().adjusted(decoration->width(), 0, 0, 0));
                // Both "MIR700" links in the option texts get open_picture as their follow-up
                // action.
                for (const char* link : {"MIR700_1", "MIR700_2"})
                    page.find<LinkLabel>(link, 2)->set_then([&page] { open_picture(page); });
            },
    };
}
}  // namespace

// voltage_ctrl_page builds a new PageDef for each page object.
TVoltage_CTRL_Form::TVoltage_CTRL_Form(App& app) : TablePage(app, voltage_ctrl_page()) {}

// A fixed-size picture window that returns to its opener through "Back".
TMIR700_voltage_ctrl_form::TMIR700_voltage_ctrl_form(App& app) : ChildWindow(app, "MIR700_voltage_ctrl_form") {
    setWindowTitle("MIR700 Voltage Control");
    // A caption only: no close box, no minimise or maximise; Alt+F4 still acts as "Back".
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // 597 by 526: the 595 by 468 image at (1, 1) leaves room below for the button at y 476.
    resize(597, 526);
    set_ground(canvas(), QColor(51, 51, 51));
    // Image1 is parented to the canvas. setScaledContents stretches the picture to the label's 595
    // by 468 geometry.
    Image1 = new QLabel(canvas());
    Image1->setObjectName("Image1");
    Image1->setGeometry(1, 1, 595, 468);
    Image1->setScaledContents(true);
    // The picture is loaded by file name through the app state.
    Image1->setPixmap(bilder_picture(state, "MIR700_voltage_ctrl.jpg"));
    back = page_layout::make_button(canvas(), "Back", "Back", {253, 476});
    // Both "Back" and the Alt+F4 path noted above end in close_to_opener.
    connect(back, &ClickLabel::clicked, this, [this] { close_to_opener(); });
}
