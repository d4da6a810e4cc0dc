/*
 * Builds the generator device page: the generator picture, seven byte boxes with captions, the
 * input notes and the busbar and subnet help texts. Edit1, Edit2, Edit4 and Edit6 all show the
 * high byte of 161 and mirror each other through others_of. Activation fills every field and then
 * runs show_down3, which can rewrite Edit7 when Par. 91 is held as a decimal text.
 */
#include "devices/graphic_page.h"

#include "core/model/app_state.h"
#include "core/model/integer_text.h"
#include "devices/device_pages.h"

using namespace page_def;
using namespace device_pages;

namespace {
// Par. 91 held as a decimal text shows as that number; a "$" word shows its low byte.
void show_down3(TablePage& page, FillPass&) {
    // This runs after fill("Edit7"), so its text replaces what the fill showed. For example, "300"
    // shows 300 rather than its low byte, and a text that does not parse keeps the fill's result.
    const QString& text = page.state.grid1.cell(kValue, 91);
    // A row the loaded file lacks stays "n.a.", as its byte field shows it.
    if (text.startsWith('$') || !page.state.row_given(91)) return;
    if (const auto v = integer_text::parse(text)) page.field("Edit7")->fill_quietly(QString::number(*v));
}

// Both headings sit at y 698: the busbar text at x 300, 500 wide, and the subnet text at x 830,
// 440 wide, each starting at its heading's bottom.
void built(TablePage& page) {
    finish(page);
    add_lines(page, generator_busbar_lines(), {300, add_heading(page, "Busbar", {300, 698})}, 500);
    add_lines(page, generator_subnet_lines(), {830, add_heading(page, "Subnet Number", {830, 698})}, 440);
}

PageDef graphic_page() {
    // The lambda holds group_a by reference and is only called inside graphic_page while the list
    // exists.
    const QStringList group_a = {"Edit1", "Edit2", "Edit4", "Edit6"};
    auto others = [&](const QString& name) { return others_of(group_a, name); };
    PageDef d{
        .name = "GraphicForm",
        .options = {.background_name = "Image2"},
        .traits = device_page(),
        .home_name = "Label10",
        .captions = {title(" Generator", {296, 6})},
        .pictures = {{.name = "Image1", .file = "GENERATOR.bmp", .rect = {336, 64, 729, 665}}},
        .activation = {fill("Edit1"), fill("Edit2"), fill("Edit4"), fill("Edit6"), fill("Edit5"), fill("Edit3"),
                       fill("Edit7"), hook(show_down3)},
        .built = built,
    };
    // The device number is also the "Up" field, so it gets both captions.
    add_box(d, byte_box("Edit1", 161, ParameterByte::High, {720, 576}, 70, others("Edit1")),
            {{"Device No.", Side::Above}, {"Up", Side::Right}});
    add_box(d, byte_box("Edit2", 161, ParameterByte::High, {592, 416}, 88, others("Edit2")), {{"Up"}});
    add_box(d, byte_box("Edit3", 162, ParameterByte::Low, {592, 368}, 91), {{"Down"}});
    add_box(d, byte_box("Edit4", 161, ParameterByte::High, {760, 416}, 88, others("Edit4")), {{"Up"}});
    add_box(d, byte_box("Edit5", 162, ParameterByte::High, {760, 336}, 91), {{"Down2"}});
    add_box(d, byte_box("Edit6", 161, ParameterByte::High, {1032, 416}, 88, others("Edit6")), {{"Up"}});
    add_box(d, byte_box("Edit7", 91, ParameterByte::Low, {1032, 336}, 91), {{"Down3"}});
    // Each note pair stands 20 pixels above its box, Down2 and Down3, both at y 336.
    add_input_notes(d, 8, {760, 316});
    add_input_notes(d, 7, {1032, 316});
    return d;
}
}  // namespace

TGraphicForm::TGraphicForm(App& app) : TablePage(app, graphic_page()) {}
