/*
 * Builds the rated-values page entirely from a declarative PageDef that TablePage lays out, fills
 * and stores. It has four sections. Each has one value box tied to parameter 160, 163, 164 or 165,
 * plus explanatory lines whose link labels name the form they lead to. The runs of spaces inside
 * the line texts leave room for the value box or link label placed over them.
 */
#include "management/rated_page.h"

using namespace page_def;

namespace {
// Stored with the hex flag: neither text-checked nor limit-checked.
const PageDef kRated = {
    .name = "RatedForm",
    .options = {.gradient = true},
    .traits = function_page("Rated"),
    .field_store = Store::HexSet,
    .section_gap = 60,
    .home_name = "Label17",
    .sections =
        {
            {.title = "Rated Voltage",
             .lines = {{"Actual Rated Voltage is                V.", {value("Edit1", 160, 5)}},
                       {"If differential Protection is used, rated voltages for other coil systems must be defined:",
                        {link_label("Label1", "Secondary Coils", "TrasformerForm")}}}},
            {.title = "Rated Current",
             .lines = {{"Actual Rated Current is                A.", {value("Edit2", 163, 5)}},
                       {"This value will normally be different from the rated current of the                           "
                        "        .",
                        {link_label("Label2", "current transformers", "TrasformerForm")}}}},
            {.title = "Rated Power",
             .lines = {{"Actual Rated Power is                kW.", {value("Edit3", 164, 5)}},
                       {"This value is only important for                             , and  power-related protection ",
                        {link_label("Label3", "Power Managment", "Loadform")}},
                       {"functions like                         and                 .",
                        {link_label("Label4", "Reverse power", "Loadform"),
                         link_label("Label5", "Underload", "Loadform")}}}},
            {.title = "Rated Frequency",
             .lines = {{"Actual Rated Frequency is                *0,1 [1/s.]", {value("Edit4", 165, 4)}}}},
        },
};
}  // namespace

// The constructor adds nothing of its own: layout, filling and storing all follow from kRated.
TRatedForm::TRatedForm(App& app) : TablePage(app, kRated) {}
