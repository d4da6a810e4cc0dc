/*
 * Builds the frequency protection page entirely from a declarative PageDef that TablePage turns
 * into widgets and behaviour. Each of the two sections pairs two radio buttons with a set of
 * parameter rows, and the selected button decides which rows the threshold, the delay and the
 * reaction block read and write. The rated-frequency fields are computed from parameter 165 rather
 * than stored. The activation list shows the raw value first, selects the first button of each
 * pair, and only then refills those fields with their value in hertz.
 */
#include "protection/frequency_page.h"

using namespace page_def;

namespace {
// Two rows of four: Operating, Deexcitation, Engine Stop, Block; Start Passing, Local
// Quit, BusBarBlock, Trip.
constexpr std::array<int, 8> kOrder = {0, 2, 3, 6, 5, 4, 7, 1};
// Parameter 165 holds tenths of a hertz.
const Formula kRatedHz{{165}, 10, 100};

// Spaces inside the line texts leave room for the fields, which take them in the order listed:
// threshold, rated frequency and link on the first line, the delay on the second.
SectionDef block(const QString& title, const QString& panel, const QString& first, const QString& second,
                 FieldDef threshold, FieldDef rated, const QString& link, FieldDef delay, const QString& actions,
                 BlockDef reactions) {
    return {.title = title,
            .selector = SelectorDef{.panel = panel, .first = first, .second = second},
            .lines = {{"Frequency treshold is:         %   of              Hz(                           ).",
                       {threshold, rated, link_label(link, "Rated Frequency", "RatedForm")}},
                      {"Trip Delay is set to                *10ms. " + actions, {delay}}},
            .block = reactions};
}

// Both rated fields show parameter 165 converted through kRatedHz.
FieldDef rated_field(const QString& name) {
    FieldDef f = computed(name, kRatedHz);
    f.editable = true;  // takes typing, stores nothing
    return f;
}

const PageDef kFrequency = {
    .name = "FrequencyForm",
    .options = {.background_to_screen = true},
    .traits = function_page("Frequency"),
    .bit_store = Store::HexSet,
    .home_name = "Label5",
    .sections = {
        block("OverFrequency ANSI 81H", "Panel1", "RadioButton1", "RadioButton2",
              value("Edit1", by("RadioButton1", {27, 29}), 3), rated_field("Edit2"), "Label36",
              value("Edit3", by("RadioButton1", {28, 30}), 5), "Action could be set here:",
              BlockDef{.cover = "Shape18", .rows = by("RadioButton1", {114, 115}),
                       .labels = {"Label26", "Label27", "Label62", "Label33", "Label61", "Label29", "Label30", "Label31"},
                       .shadows = {"Label19", "Label20", "Label28", "Label24", "Label25", "Label21", "Label22", "Label23"},
                       .order = kOrder,
                       .silent_shadows = {"Label28"}}),
        block("UnderFrequency ANSI 81L", "Panel2", "RadioButton3", "RadioButton4",
              value("Edit4", by("RadioButton3", {23, 25}), 3), rated_field("Edit5"), "Label37",
              value("Edit6", by("RadioButton3", {24, 26}), 5), "Actions could be set here:",
              BlockDef{.cover = "Shape17", .rows = by("RadioButton3", {112, 113}),
                       .labels = {"Label11", "Label12", "Label39", "Label34", "Label38", "Label14", "Label15", "Label16"},
                       .shadows = {"Label6", "Label7", "Label18", "Label13", "Label17", "Label8", "Label9", "Label10"},
                       .order = kOrder}),
    },
    // The rated frequency as it stands first; its value in hertz last.
    .activation = {menu_scroll(), shown("Edit2", 165), shown("Edit5", 165), select("RadioButton1"),
                   select("RadioButton3"), fill("Edit2"), fill("Edit5")},
};
}  // namespace

// The page adds no behaviour of its own beyond what kFrequency defines.
TFrequencyForm::TFrequencyForm(App& app) : TablePage(app, kFrequency) {}
