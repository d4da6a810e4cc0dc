/*
 * Builds the emergency-generator device page: a gradient background, the generator picture, a
 * drawn features picture, a memo of the special features and six byte boxes on parameters 161, 162
 * and 91 with their captions and input notes. Edit2, Edit3 and Edit6 all show the low byte of 162
 * and name each other as mirrors. After building, built lays out the busbar text in two columns
 * and attaches a MemoGuard to the memo and to Edit4.
 */
#include "devices/emgenerator_page.h"

#include "core/layout_pictures.h"
#include "core/memo_guard.h"
#include "devices/device_pages.h"

#include <QPlainTextEdit>

using namespace page_def;
using namespace device_pages;

namespace {
// One string per memo line. The last, empty string leaves a blank line after the text.
const QStringList kFeatures = {
    "KEL700 for Emergency Generators are supporting additional ",
    "functions compared with KEL for normal generators:",
    "UNLOADING and STOP of Emergency Generator is allowed without ",
    "respect to it's load if one of the transfer-line breakers is closed ",
    "(indicated by MIR700#3:15 (DI7) or MIR700#3:16 (DI8) active)",
    "TOPLOAD (asymmetrical loadsharing) is activated as long as ",
    "MIR700#3:15 or MIR700#3:16 are active (transfer-line closed). ",
    "So, Emergency Generator remains loaded as long as running in ",
    "parallel with other Generators!",
    "The KEL700 is able to synchronise the Emergency Generator with ",
    "the Emergency switchboard as well as the emergency switchboard ",
    "with the transfer-line. ",
    "The synchronising request may be given using DI5 (MIR700#3:13) ",
    "or DI6 (MIR700#3:12) . The synchronising request should be ",
    "activated only, if the mains voltage channel is connected to the ",
    "respective transfer-line before. ",
    "Please keep in mind that synchronisation will be started either",
    "automatically (Bit 9 of Par. 147 set!) or must be started manually ",
    "by touchbutton „Start“ or MIR700#1:9 (DI 1) (if Bit 8 of Par. 147 ",
    "set!).",
    "",
};

// The busbar text's first six lines fill the left column at x 300, 480 wide, and the rest fill the
// right one at x 790.
void built(TablePage& page) {
    finish(page);
    add_columns(page, "Busbar", emergency_busbar_lines(), 6, {300, 50}, 480, 790);
    // It sets the page's memo_guard, through which the wheel asks it.
    new MemoGuard(page, page.find<QPlainTextEdit>("Memo1"), page.field("Edit4"));
}

PageDef emgenerator_page() {
    // Edit4 is made by sink with Edit2, then moved to the page's top edge at x 1208 and narrowed
    // to two pixels on grey. No activation step fills it; it serves only the MemoGuard in built.
    FieldDef focus_sink = sink("Edit4", "Edit2");
    focus_sink.at = {1208, 0};
    focus_sink.width = 2;
    focus_sink.ground = QColor(128, 128, 128);
    PageDef d{
        .name = "EMGeneratorForm",
        .options = {.gradient = true, .background_name = "Image3"},
        .traits = device_page(),
        .home_name = "Label10",
        .fields = {focus_sink},
        .captions = {title("EM Generator", {296, 6}),
                     {.text = "Special features belonging", .at = {312, 686}, .pixels = 29},
                     {.text = "to Emergency Generator", .at = {312, 720}, .pixels = 29}},
        .pictures = {{.name = "Image1", .file = "Em GENERATOR.bmp", .rect = {320, 152, 729, 585}},
                     {.name = "Image2", .rect = {848, 488, 417, 425}, .drawn = layout_pictures::emergency_features}},
        .memos = {{.name = "Memo1", .rect = {312, 760, 529, 153}, .lines = kFeatures}},
        .activation = {fill("Edit1"), fill("Edit5"), fill("Edit2"), fill("Edit3"), fill("Edit6"), fill("Edit7")},
        .built = built,
    };
    // The device number gets two captions: "Up" to its left and "Device No." below it.
    add_box(d, byte_box("Edit1", 161, ParameterByte::High, {608, 624}, 72),
            {{"Up", Side::Left}, {"Device No.", Side::Below}});
    // Each of the three fields on the low byte of 162 names the other two, so all three show the
    // same byte.
    add_box(d, byte_box("Edit2", 162, ParameterByte::Low, {608, 592}, 75, {"Edit3", "Edit6"}), {{"Down"}});
    add_box(d, byte_box("Edit3", 162, ParameterByte::Low, {504, 392}, 88, {"Edit2", "Edit6"}), {{"Up"}});
    add_box(d, byte_box("Edit5", 162, ParameterByte::High, {504, 352}, 91), {{"Down2"}});
    add_box(d, byte_box("Edit6", 162, ParameterByte::Low, {1072, 400}, 88, {"Edit2", "Edit3"}), {{"Up"}});
    add_box(d, byte_box("Edit7", 91, ParameterByte::Low, {1072, 360}, 91), {{"Down3"}});
    // Each note pair stands 20 pixels above its box: input 8 at y 332 above Down2 (y 352), and
    // input 7 at y 340 above Down3 (y 360).
    add_input_notes(d, 8, {504, 332});
    add_input_notes(d, 7, {1072, 340});
    return d;
}
}  // namespace

TEMGeneratorForm::TEMGeneratorForm(App& app) : TablePage(app, emgenerator_page()) {}
