/*
 * Builds the arc-monitoring page as data and hands it to TablePage, which lays it out. The
 * definition holds one text-only section and three reaction blocks, made by group, over rows 301,
 * 302 and 303. All three blocks share kCaptions but each has its own cover shape and label names.
 */
#include "protection/arc_page.h"

#include <QEvent>

using namespace page_def;

namespace {
// Caption i goes with label i of each group, and the leading spaces are kept in the caption text
// as shown.
const std::array<QString, 8> kCaptions = {"               Operating",
                                          "   Trip",
                                          " Deexcitation",
                                          "  Engine Stop",
                                          " Local Quit",
                                          "Start Passing",
                                          "    Block",
                                          "   BusBarBlock"};
// Two rows of four: Operating, Trip, Deexcitation, Engine Stop; Local Quit, Start
// Passing, Block, BusBarBlock.
SectionDef group(const QString& title, int row, const QString& cover, std::array<QString, 8> labels) {
    // For example, group("Group 2:", 302, "Shape15", ...) gives a titled section whose block
    // covers row 302 under Shape15. The labels array is moved into the block.
    return {.title = title,
            .block = BlockDef{.cover = cover,
                              .rows = row,
                              .labels = std::move(labels),
                              .captions = kCaptions,
                              .operating_fill = QColor(105, 105, 105)}};
}

const PageDef kArc = {
    .name = "Arc_monitoring_form",
    // Left alone by the diary icons; the device chooser shows the new device's reactions.
    .traits = {.page_name = "Arc_Monitoring_Form", .menu_entry = "Arc Monitoring", .refreshed_by_chooser = true},
    .grey = 192,
    .bit_store = Store::HexSet,
    .shadow_clicks = false,
    .sections =
        {
            {.title = "Arc-Monitoring",
             .lines = {{"Arc Fault Detection is a system, which detects arc faults or cable fire inside the cabinet."},
                       {"Normally these devices trip directly the breaker. But to detect these \"Arc\"-trips, a "
                        "Arc-monitoring"},
                       {"is provided in the KEL. The function for the 3 Groups can be set here:"}}},
            group("Group 1:", 301, "Shape18",
                  {"Label26", "Label27", "Label62", "Label33", "Label61", "Label29", "Label30", "Label31"}),
            group("Group 2:", 302, "Shape15",
                  {"Label37", "Label15", "Label35", "Label32", "Label34", "Label16", "Label17", "Label18"}),
            group("Group 3:", 303, "Shape26",
                  {"Label54", "Label46", "Label52", "Label50", "Label51", "Label47", "Label48", "Label49"}),
        },
};
}  // namespace

// The whole layout comes from kArc, so the constructor adds nothing of its own.
TArc_monitoring_form::TArc_monitoring_form(App& app) : TablePage(app, kArc) {}

bool TArc_monitoring_form::eventFilter(QObject* watched, QEvent* e) {
    // Wheel events go straight to Form::eventFilter and skip TablePage's own filter. Every other
    // event still goes through TablePage.
    if (e->type() == QEvent::Wheel) return Form::eventFilter(watched, e);
    return TablePage::eventFilter(watched, e);
}
