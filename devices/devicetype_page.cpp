/*
 * Builds the device-type page from a fixed table of fourteen choices. devicetype_page lays out one
 * clickable caption per choice, named by its table index, and hooks show_current_type into
 * activation. That hook shows the loaded type in Label18 and gives the captions a hand cursor only
 * while row 161 is editable. A click calls choose_type with the choice's index. It writes the code
 * into the low byte of parameter 161 and only then updates Label18, the device page's title and
 * which EditGroup picture is shown.
 */
#include "devices/devicetype_page.h"

#include "core/model/app_state.h"
#include "core/model/byte_rule.h"
#include "devices/device_identity.h"
#include "devices/device_types.h"

using namespace page_def;

namespace {
// A choice's index in kChoices is both its caption's number minus one (index 0 is Label1) and the
// argument choose_type receives, so reordering the table renames the captions.
struct Choice {
    int code;
    QPoint at;
    const char* selected;  // what "Is currently selected:" then shows
    const char* title;     // the device page's title, where the choice sets one
    const char* picture;   // the one picture of the transformer-group page left shown
};
// clang-format off
const Choice kChoices[] = {
    {1,  {352, 110}, "    DieselGenerator",              "    DieselGenerator",               nullptr},
    {2,  {648, 110}, "    ShaftGenerator",               "    ShaftGenerator",                nullptr},
    {4,  {968, 110}, "    Shore Connection",             "    Shoreconnection",               nullptr},
    {3,  {320, 220}, "    Emergency Generator",          "      Emergency Generator",         nullptr},
    {6,  {608, 220}, "Emergency/Harbour Gen.(2T. Line)", "Emergency/Harbour Gen.(2T. Line)",  nullptr},
    {5,  {880, 220}, "Emergency and Harbour Gen.",       "Emergency and Harbour Gen.",        nullptr},
    {10, {368, 330}, "    Transformer",                  "Transformer",                       "Image2"},
    {0,  {648, 330}, "    Transformer F",                nullptr,                             nullptr},
    {14, {952, 330}, "    3-Wind transformer",           "3-Wind Transformer",                "Image2"},
    {8,  {368, 440}, "    Tie Breaker",                  "Tie Breaker",                       nullptr},
    {9,  {632, 440}, " Transfer Breaker",                "Transfer Breaker",                  nullptr},
    {12, {360, 550}, "   Filter Circuit",                "Filter Circuit",                    "Image4"},
    {13, {648, 550}, "    HR Earthing",                  "HR Earthing",                       "Image4"},
    {11, {400, 660}, "    Motor",                        "Motor",                             "Image3"},
};
// clang-format on

QString caption_name(int index) { return QString("Label%1").arg(index + 1); }

// The loaded type; 7 and codes above 14 leave the text as it is. A type the loaded file
// does not give is none: "n.a.", and the captions take no click.
void show_current_type(TablePage& page, FillPass&) {
    // A row the loaded file lacks shows "n.a." even when a type code could be read.
    const bool given = page.state.row_given(161);
    // A type only the KEL gave is shown but not chosen here: no save would write it.
    const bool editable = page.state.row_editable(161);
    // Each choice's caption gets the cursor, matching the early return in choose_type, which
    // ignores clicks while the row cannot be written.
    for (int i = 0; i < int(std::size(kChoices)); ++i)
        page.label(caption_name(i))->setCursor(editable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!given) {
        page.label("Label18")->setText("n.a.");
        page.windows.hide(WindowRole::Home);
        return;
    }
    // If the low byte cannot be read, Label18 keeps its text and the return skips hiding the Home
    // window.
    const auto code = read_parameter_byte(page.state, 161, ParameterByte::Low);
    if (!code) return;
    // Code 0 has empty titles, so it shows its caption "Transformer F". Other codes show their
    // list title; for example, 1 shows "Dieselgenerator".
    if (const DeviceType* type = device_type(*code))
        page.label("Label18")->setText(type->code == 0 ? type->caption : type->title_list);
    page.windows.hide(WindowRole::Home);
}

// Label18 starts as "DieselGenerator" until activation replaces it. The two thin rules at x 593
// and 873 stand between the columns of type captions.
PageDef devicetype_page() {
    PageDef d{
        .name = "Devicetypeform",
        .options = {.caption = "Tarvelo"},
        .traits = function_page("Device Type"),
        .home_name = "Label17",
        .captions = {{.name = "Label15",
                      .text = "Please select the Device Type (note that your selection will modify parameter 161):",
                      .at = {288, 8},
                      .pixels = 23,
                      .colour = QColor(240, 240, 240)},
                     {.name = "Label16", .text = "Is currently selected:", .at = {304, 784}, .pixels = 24},
                     {.name = "Label18",
                      .text = "DieselGenerator",
                      .at = {304, 832},
                      .pixels = 53,
                      .colour = page_colour::yellow,
                      .bold = true,
                      .italic = true,
                      .size = {961, 64}}},
        .rules = {{QRect(593, 100, 2, 620)}, {QRect(873, 100, 2, 620)}},
        .activation = {hook(show_current_type)},
    };
    // Each caption's text comes from device_type, so every code in kChoices must have an entry in
    // kTypes. The lambda captures the index by value and casts the page back to TDevicetypeform,
    // which owns this definition.
    for (int i = 0; i < int(std::size(kChoices)); ++i)
        d.captions.push_back({.name = caption_name(i),
                              .text = device_type(kChoices[i].code)->caption,
                              .at = kChoices[i].at,
                              .pixels = 24,
                              .on_click = [i](TablePage& p) { static_cast<TDevicetypeform&>(p).choose_type(i); }});
    return d;
}
}  // namespace

TDevicetypeform::TDevicetypeform(App& app) : TablePage(app, devicetype_page()) {}

void TDevicetypeform::choose_type(int index) {
    const Choice& c = kChoices[index];
    // The same guard as the cursor: a click while row 161 is not editable changes nothing.
    if (!state.row_editable(161)) return;
    // The caption names the type only once parameter 161 holds it.
    if (!write_parameter_byte(state, 161, ParameterByte::Low, c.code)) return;
    state.note_act(161);
    label("Label18")->setText(c.selected);
    // Choice 0 has no title and leaves its page's title alone. The other choices title the form
    // named by their type's page; for example, code 14 titles EditGroup "3-Wind Transformer".
    if (c.title) set_device_page_title(windows, device_type(c.code)->page, c.title);
    // Only the EditGroup types carry a picture.
    if (!c.picture) return;
    // Of Image2, Image3 and Image4, just the named one stays visible; Motor, for example, shows
    // Image3 and hides the other two. If no EditGroup window exists, no picture changes.
    if (Form* group = windows.find("EditGroup"))
        for (const char* name : {"Image2", "Image3", "Image4"})
            if (auto* w = group->control<QWidget>(name)) w->setVisible(QLatin1String(name) == c.picture);
}
