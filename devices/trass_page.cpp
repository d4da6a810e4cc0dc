/*
 * Defines the transformer-secondary device page. It holds the device number in the high byte of
 * Par. 161, and the "Up" busbars of three breakers in the high byte of Par. 162, whose boxes form
 * one group. It also holds a "Down" busbar in the low byte of Par. 162 and a "Down3" busbar in the
 * low byte of Par. 91. Once the page is built, two text blocks, "Busbar" and "Subnet Number", are
 * added side by side.
 */
#include "devices/trass_page.h"

#include "core/layout_pictures.h"
#include "devices/device_pages.h"

using namespace page_def;
using namespace device_pages;

namespace {
Lines busbar_lines() {
    Lines l = breaker_busbar_lines("Busbar Number", "breaker´s");
    // The remark breaks before its second "„down“".
    line_starting(l, "by these parameters.").text =
        "by these parameters. Remark: It seems to make no difference for tiebreakers, if „up“ and";
    // line_starting finds this line by its original beginning, so the leading space is added only
    // after both lookups have read the unchanged text.
    line_starting(l, "„down“ values").text = " " + line_starting(l, "„down“ values").text;
    return l;
}

Lines subnet_lines() {
    return transformer_subnet_lines(
        "Subnet number is calculated according to the following:",
        "1. Subnet number is the lowest Device. No. (Par.161) carried by any of the generators feeding this subnet.");
}

void built(TablePage& page) {
    finish(page);
    // The page background starts right of the navigation frame, over the gradient.
    page.background->setGeometry(280, 0, page.width() - 280, page.background->height());
    add_lines(page, busbar_lines(), {300, add_heading(page, "Busbar", {300, 668})}, 560);
    add_lines(page, subnet_lines(), {880, add_heading(page, "Subnet Number", {880, 668})}, 390);
}

PageDef trass_page() {
    // These are the three "Up" boxes. others gives each box others_of the group for its own name,
    // and only these three boxes receive it.
    const QStringList group_c = {"Edit3", "Edit1", "Edit6"};
    auto others = [&](const QString& name) { return others_of(group_c, name); };
    PageDef d{
        .name = "TrasSform",
        .options = {.gradient = true, .background_name = "Image2"},
        .traits = device_page(),
        .home_name = "Label10",
        .captions = {title("Transformer Secondary", {430, 24})},
        .pictures = {{.name = "Image1", .rect = {416, 16, 777, 649}, .drawn = layout_pictures::transformer_secondary}},
        .activation = {fill("Edit3"), fill("Edit1"), fill("Edit6"), fill("Edit5"), fill("Edit7"), fill("Edit2")},
        .built = built,
    };
    // Edit3, Edit1 and Edit6 all edit the high byte of Par. 162. Edit5 edits its low byte, and
    // Edit7 the low byte of Par. 91.
    add_box(d, byte_box("Edit2", 161, ParameterByte::High, {792, 336}, 95), {{"Device No.", Side::Above}});
    add_box(d, byte_box("Edit3", 162, ParameterByte::High, {616, 472}, 82, others("Edit3")), {{"Up"}});
    add_box(d, byte_box("Edit5", 162, ParameterByte::Low, {616, 432}, 85), {{"Down"}});
    add_box(d, byte_box("Edit1", 162, ParameterByte::High, {888, 464}, 81, others("Edit1")), {{"Up"}});
    add_box(d, byte_box("Edit7", 91, ParameterByte::Low, {888, 424}, 85), {{"Down3"}});
    add_box(d, byte_box("Edit6", 162, ParameterByte::High, {1192, 392}, 88, others("Edit6")), {{"Up"}});
    add_input_notes(d, 7, {888, 404});
    return d;
}
}  // namespace

TTrasSform::TTrasSform(App& app) : TablePage(app, trass_page()) {}
