/*
 * Builds the EditGroup device page shared by the transformer, motor, filter-circuit, HR-earthing
 * and 3-winding types. It holds a device-number field on the high byte of 161, three busbar boxes
 * on 162 and 91, four drawn pictures and the input-7 notes as links to TripForm. On activation,
 * place_device_number first moves the number field, its bevel and its caption beside the loaded
 * type's picture, and then the four fields are filled. After building, built sets the fonts of the
 * notes and lays out the busbar and subnet help text.
 */
#include "devices/editgroup_page.h"

#include "core/layout_pictures.h"
#include "devices/device_pages.h"

#include <algorithm>

using namespace page_def;
using namespace device_pages;

namespace {
// The transformer wording of the subnet rules, with the lowest-number rule stated for generators
// feeding the subnet.
Lines subnet_lines() {
    return transformer_subnet_lines(
        "Subnet number is calculated according to the following scheme:",
        "1. Subnet number is the lowest device. Number (Par.161) carried by any of the generators feeding this "
        "subnet.");
}

// Where the device number stands beside each device's picture; a transformer (10) leaves
// it where the last type put it.
std::optional<QPoint> device_number_place(int code) {
    // Each place is the field's top-left corner. Codes other than 11 to 14 give no place, so the
    // widgets stay where the last placement left them.
    switch (code) {
    case 11:
        return QPoint(744, 510);
    case 12:
    case 13:
        return QPoint(960, 512);
    case 14:
        return QPoint(608, 550);
    default:
        return std::nullopt;
    }
}

// Nothing moves when the type code cannot be read or has no place. The bevel and caption keep the
// offsets used in editgroup_page; for example, code 11 puts the field at (744, 510), the bevel at
// (624, 502) and Label2 at (632, 510).
void place_device_number(TablePage& page, FillPass& pass) {
    const auto code = device_type_code(page.state, pass);
    if (!code) return;
    const auto at = device_number_place(*code);
    if (!at) return;
    page.field("Edit2")->move(*at);
    page.widget("Bevel2")->move(*at + QPoint(-120, -8));
    page.widget("Label2")->move(*at + QPoint(-112, 0));
}

// The two note links get 11-pixel Tahoma and are resized to their new text. The busbar text fills
// two 488-wide columns, its first six lines at x 300 and the rest at x 790. The subnet heading
// sits at y 712, and the subnet lines start at the bottom that add_heading returns.
void built(TablePage& page) {
    finish(page);
    for (const char* name : {"Label11", "Label12"}) {
        page.widget(name)->setFont(pixel_font("Tahoma", 11));
        page.widget(name)->adjustSize();
    }
    add_columns(page, "Busbar", breaker_busbar_lines("Busbar Number", "breaker`s"), 6, {300, 50}, 488, 790);
    add_lines(page, subnet_lines(), {300, add_heading(page, "Subnet Number", {300, 712})}, 860);
}

PageDef editgroup_page() {
    // The device number's starting place, used until place_device_number moves it; its caption and
    // bevel are derived from this point.
    const QPoint number{912, 392};
    const QPoint notes{1094, 328};
    FieldDef device_number = byte_box("Edit2", 161, ParameterByte::High, number, 88);
    PageDef d{
        .name = "EditGroup",
        .options = {.background_name = "Image5"},
        .traits = device_page(),
        .home_name = "Label10",
        .fields = {device_number},
        // The second note stands where it is laid out unless the first one's text reaches
        // there, which would cover its blank.
        .links = {{.name = "Label11", .caption = input_notes(7)[0], .target = "TripForm", .at = notes},
                  {.name = "Label12",
                   .caption = input_notes(7)[1],
                   .target = "TripForm",
                   .at = {std::max(1206, second_note_at(7, notes).x()), notes.y()}}},
        .captions = {title("Transformer", {296, 6}),
                     {.name = "Label2",
                      .text = "Device No.",
                      .at = number + QPoint(-112, 0),
                      .pixels = 16,
                      .bold = true,
                      .size = {104, 24}}},
        .pictures = {{.name = "Image1", .rect = {632, 232, 601, 273}, .drawn = layout_pictures::group_breaker},
                     {.name = "Image2", .rect = {648, 421, 177, 289}, .drawn = layout_pictures::group_transformer},
                     {.name = "Image3", .rect = {768, 440, 201, 161}, .drawn = layout_pictures::group_motor},
                     {.name = "Image4", .rect = {992, 436, 142, 169}, .drawn = layout_pictures::group_filter}},
        .frames = {{.name = "Bevel2", .rect = {number + QPoint(-120, -8), QSize(170, 40)}}},
        .activation = {hook(place_device_number), fill("Edit3"), fill("Edit5"), fill("Edit7"), fill("Edit2")},
        .built = built,
    };
    // Edit3 (Up, high byte) and Edit5 (Down, low byte) are separate fields on the two halves of
    // row 162, while Edit7 takes the low byte of 91 as Down3.
    add_box(d, byte_box("Edit3", 162, ParameterByte::High, {592, 288}, 96), {{"Up", Side::Left}});
    add_box(d, byte_box("Edit5", 162, ParameterByte::Low, {856, 640}, 68), {{"Down"}});
    add_box(d, byte_box("Edit7", 91, ParameterByte::Low, {1192, 288}, 96), {{"Down3", Side::Left}});
    return d;
}
}  // namespace

TEditGroup::TEditGroup(App& app) : TablePage(app, editgroup_page()) {}
