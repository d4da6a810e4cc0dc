/*
 * Describes the breaker device page as data. PageDef gives the title, the picture, the "Activate
 * Down3" bit toggle and four byte boxes on rows 161, 162 and 91. The built hook adds the help
 * columns once the page's widgets exist. The toggle's on_state shows or hides Edit2, the Down3
 * box.
 */
#include "devices/breaker_page.h"

#include "core/layout_pictures.h"
#include "devices/device_pages.h"

using namespace page_def;
using namespace device_pages;

namespace {
// Shared by the bit definition, the toggle geometry in built and the input notes placed 38 pixels
// below it, so moving it moves all three together.
const QPoint kToggle{928, 276};

Lines subnet_lines() {
    Lines l = generator_subnet_lines();
    // Index 1 is the "scheme:" line of generator_subnet_lines.
    l.erase(l.begin() + 1);  // no "scheme:"
    // line_starting stops the program when no line begins with "1. ", so the base text must keep
    // that start.
    line_starting(l, "1. ").text =
        "1. Subnet number is the lowest Device. No. (Par.161) carried by any of the generators feeding this subnet.";
    return l;
}

void show_down3(TablePage& page, bool set) { page.set_shown({"Edit2"}, set); }

void built(TablePage& page) {
    // Runs first so the byte fields get their 20-pixel font before the extra labels are added.
    finish(page);
    // "Activate Down3" lies over its black copy, 2 pixels lower.
    BitToggleLabel* toggle = page.bit("Label16");
    for (QLabel* l : {static_cast<QLabel*>(toggle), static_cast<QLabel*>(toggle->shadow)})
        l->setFont(pixel_font("Tahoma", 27, true, true));
    toggle->setGeometry(QRect(kToggle, QSize(220, 33)));
    toggle->shadow->setGeometry(QRect(kToggle + QPoint(0, 2), QSize(220, 33)));
    // The first six help lines go in the left column at x 300 and the rest at x 790, each column
    // 480 wide.
    add_columns(page, "Busbar", breaker_busbar_lines("Busbar No.", "breakers"), 6, {300, 50}, 480, 790);
    // The subnet lines start right under the heading's bottom and wrap at 860.
    add_lines(page, subnet_lines(), {300, add_heading(page, "Subnet Number", {300, 620})}, 860);
}

PageDef breaker_page() {
    PageDef d{
        .name = "Currentform",
        .options = {.size = {1280, 1001}, .background_name = "Image2"},
        .traits = device_page("Current"),
        .home_name = "Label10",
        .bits = {{.name = "Label16",
                  .shadow = "Label2",
                  .caption = "Activate Down3",
                  .bit = 0x40,
                  .rows = 189,
                  .on_state = show_down3,
                  .store = Store::Direct,
                  .grey = 192,
                  .at = kToggle}},
        .captions = {title("Breaker", {296, 6})},
        .pictures = {{.name = "Image1", .rect = {448, 336, 713, 273}, .drawn = layout_pictures::tie_breaker}},
        .activation = {fill("Label16"), fill("Edit1"), fill("Edit3"), fill("Edit2"), fill("Edit4")},
        .built = built,
    };
    add_box(d, byte_box("Edit4", 161, ParameterByte::High, {856, 488}, 80), {{"Device No.", Side::Right}});
    add_box(d, byte_box("Edit1", 162, ParameterByte::High, {584, 328}, 93), {{"Up"}});
    add_box(d, byte_box("Edit3", 162, ParameterByte::Low, {824, 576}, 73), {{"Down"}});
    // Named "Label3" so this caption can be found by name, unlike the other captions.
    add_box(d, byte_box("Edit2", 91, ParameterByte::Low, {1056, 328}, 93), {{"Down3", Side::Right, "Label3"}});
    // Input 7 selects the "DI 7" note pair.
    add_input_notes(d, 7, kToggle + QPoint(0, 38));
    return d;
}
}  // namespace

TCurrentform::TCurrentform(App& app) : TablePage(app, breaker_page()) {}
