/*
 * Describes the preferential-trip page as a PageDef that the TTripForm constructor passes to
 * TablePage. Part 1 stacks five step sections built by step() below the extension bit, whose state
 * hook opens or closes steps 4 and 5. Part 2 lays out the six CAN bit rows and the Disable bit
 * from the tables below. The activation list holds, in this order, the menu focus, the step
 * fields, their hints and, last, every bit.
 */
#include "protection/trip_page.h"

#include "core/menu_left_form.h"

#include <QScrollBar>

using namespace page_def;

namespace {
// Parameter 165 holds tenths of a hertz.
const Formula kRatedHz{{165}, 1, 10};

// The five steps stack at these heights; steps 4 and 5 lie under the extension's cover.
constexpr int kStepTop[] = {16, 152, 288, 504, 640};
// Top-left of the extension bit; its caption is placed 250 right and 12 down from here, at (550,
// 440).
constexpr QPoint kExtension{300, 428};
// As x, y, width, height: the cover starts at y 494 and runs 321 pixels down, so it spans the step
// tops 504 and 640 but none of 16, 152 and 288.
constexpr QRect kExtensionCover{284, 494, 993, 321};

// Texts that differ by step; output and output_tooltip are empty for steps 1 to 3, which therefore
// get no output caption in trip_page().
struct StepTexts {
    QString title, tooltip, delay_line, output, output_tooltip;
};
// Indexed by step number minus one, in the same order as kStepTop.
const StepTexts kSteps[] = {
    {"Preferential Trip Step 1", "Par. : 37;38;119", "Trip Delay is             *10 ms.", {}, {}},
    {"Preferential Trip Step 2", "Par.: 39;40;120", "Trip Delay is               *10 ms.", {}, {}},
    {"Preferential Trip Step 3", "Par.: 41;42;121", "Trip Delay is             *10 ms.", {}, {}},
    {"Preferential Trip Step 4 ", "Par.: 43;44;122", "Trip Delay is             *10 ms.", "MIR700#3:5,6 (DO1)",
     "Par.: 43;44;122"},
    {"Preferential Trip Step 5", "Par.: 45;46;123", "Trip Delay is             *10 ms.", "MIR700#3:7,8 (DO1)", {}},
};

// Step n (1 to 5): Edit(5n - 4) to Edit(5n): current threshold 35 + 2n, rated current,
// frequency threshold 36 + 2n, rated frequency, delay 118 + n.
QString edit(int n, int k) { return QString("Edit%1").arg(5 * (n - 1) + k); }

// Example for n = 4: fields Edit16 to Edit20, current threshold parameter 43, frequency threshold
// 44 and delay 122, the same numbers the step's tooltip lists.
SectionDef step(int n) {
    const StepTexts& s = kSteps[n - 1];
    // Every step sits at x 300 and takes only its height from kStepTop; a sixth step would also
    // need entries in kSteps, the loops in trip_page() and the range in show_extended_steps.
    return {.title = s.title,
            .tooltip = s.tooltip,
            .lines = {{"Current treshold is            % of                  V (                       ).",
                       {value(edit(n, 1), 35 + 2 * n, 3), reference(edit(n, 2), 163), link_label({}, "Rated Current")}},
                      {"Frequency treshold is            % of                  Hz (                            ).",
                       {value(edit(n, 3), 36 + 2 * n, 4), computed(edit(n, 4), kRatedHz),
                        link_label({}, "Rated Frequency")}},
                      {s.delay_line, {value(edit(n, 5), 118 + n, 6)}}},
            .at = {300, kStepTop[n - 1]}};
}

// While the extension is clear, steps 4 and 5 take no input; their values stay filled.
void show_extended_steps(TablePage& page, bool set) {
    QStringList fields;
    // Edit16 to Edit25 are edit(4, 1) to edit(5, 5), the ten fields of steps 4 and 5.
    for (int k = 16; k <= 25; ++k) fields << QString("Edit%1").arg(k);
    page.set_shown(fields, set);
}

// "2/2": which preferential-trip message on CAN disconnects this consumer.
struct CanRow {
    // Object names of the row's toggle label and of its shadow label.
    QString label, shadow;
    // The row's bit mask; the rows use 0x8000 down to 0x0400, one bit each.
    int bit;
    // One or two caption lines; the layout loop centres a single line against the two-line rows.
    QStringList lines;
};
const CanRow kCanRows[] = {
    {"Label32",
     "Label54",
     0x8000,
     {"Disconnect Consumer, if Preferential Trip 5 is activated",
      "with any generator's KEL belonging to the respective subnet"}},
    {"Label10", "Label11", 0x4000, {"Disconnect Consumer, if Preferential Trip 4 is activated"}},
    {"Label12", "Label14", 0x2000, {"Disconnect Consumer, if Preferential Trip 3 is activated"}},
    {"Label15", "Label17", 0x1000, {"Disconnect Consumer, if Preferential Trip 2 is activated"}},
    {"Label18", "Label19", 0x0800, {"Disconnect Consumer, if Preferential Trip 1 is activated"}},
    {"Label20",
     "Label22",
     0x0400,
     {"Disconnect Consumer, if any generator's breaker inside ", "the subnet is opened unintentionally"}},
};
constexpr int kCanTop = 150;
constexpr int kCanPitch = 66;
constexpr int kCanText = 280;
// Row i starts at y 150 + 66 i, so the six rows start from 150 to 480; the Disable section starts
// 24 below where a seventh row would, at 570.
constexpr int kDisableTop = kCanTop + 6 * kCanPitch + 24;

// The focus goes to the menu's scroll bar, after the frame has marked this page's entry.
void focus_the_menu(TablePage& page, FillPass&) { page.Menu_left_form1->ScrollBar1->setFocus(); }

PageDef trip_page() {
    // Only the part-1 extension bit is declared here; the CAN bits and the Disable bit are
    // appended below with part 2.
    PageDef d{
        .name = "TripForm",
        .traits = function_page("Pref.Trip"),
        .sub_pages = {{.frame = "Frame41", .grey = 178, .bit_store = Store::HexSet, .shadow_clicks = false}},
        .grey = 192,
        .bits = {{.name = "Label32",
                  .caption = "Preferential Trip Extension",
                  .bit = 0x8000,
                  .rows = 104,
                  .cover = "Shape2",
                  .on_state = show_extended_steps,
                  .framed = true,
                  .at = kExtension}},
        .captions =
            {{.text = "Only with a third MIR700 active.", .at = kExtension + QPoint(250, 12)},
             {.text = "If a consumer is equipped with a KEL, it is possible to trip this consumer via CAN-telegram.",
              .at = {22, 60},
              .part = 2},
             {.text = "In that case, it is not necessary to use the hardware-contacts.", .at = {22, 90}, .part = 2}},
        .covers = {{.name = "Shape2", .rect = kExtensionCover}},
        // The extension's caption is longer than the others: a smaller type keeps it in its frame.
        .built =
            [](TablePage& page) {
                // Runs once the widgets exist, so the font change reaches the built label rather
                // than the definition.
                BitToggleLabel* extension = page.bit("Label32");
                // Label and shadow get the same font so both draw the caption at the same size.
                for (QLabel* l : {static_cast<QLabel*>(extension), static_cast<QLabel*>(extension->shadow)})
                    l->setFont(pixel_font("Tahoma", 15, true));
            },
    };
    // Steps are appended in order; an output caption goes at x 720, 6 below its step's top, e.g.
    // (720, 510) for step 4.
    for (int n = 1; n <= 5; ++n) {
        d.sections.push_back(step(n));
        const StepTexts& s = kSteps[n - 1];
        if (!s.output.isEmpty())
            d.captions.push_back({.text = s.output, .at = {720, kStepTop[n - 1] + 6}, .tooltip = s.output_tooltip});
    }
    // Part 2 opens with a title-only section; its rows are bits and captions rather than section
    // lines.
    d.sections.push_back({.part = 2, .title = "Preferential Trip via CAN", .at = {18, 16}});
    for (int i = 0; i < 6; ++i) {
        const CanRow& r = kCanRows[i];
        const int y = kCanTop + i * kCanPitch;
        // Every row gets its own label pair but the same "Active" caption, so only the bit and the
        // position tell the rows apart.
        d.bits.push_back({.name = r.label,
                          .shadow = r.shadow,
                          .caption = "Active",
                          .bit = r.bit,
                          .rows = 213,
                          .framed = true,
                          .at = {22, y},
                          .part = 2});
        // Example: row 1 (Trip 4) at y 216 has one line, drawn at 228; row 0 has two, drawn at 150
        // and 174.
        const int top = y + (r.lines.size() == 1 ? 12 : 0);
        for (int k = 0; k < r.lines.size(); ++k)
            d.captions.push_back({.text = r.lines[k], .at = {kCanText, top + k * 24}, .part = 2});
    }
    // The bit the current page shows as "TripTieBreaker" for its Step 2.
    d.sections.push_back({.part = 2,
                          .title = "Preferential Trip Step 3",
                          .lines = {{"In case of a                      step 2 or a blocked bus-bar (if set in ",
                                     {link_label("Label29", "short-circuit", "Currentlist")}},
                                    {"the bus-bar), the respective output (MIR700#2:3/4) can be "},
                                    {"disabled here:"}},
                          .at = {18, kDisableTop}});
    // Lies in part 2 like the CAN bits, 94 below its section's top, at (200, 664).
    d.bits.push_back({.name = "Label28",
                      .shadow = "Label27",
                      .caption = "Disable",
                      .bit = 0x1000,
                      .rows = 102,
                      .framed = true,
                      .at = {200, kDisableTop + 94},
                      .part = 2});

    // The focus hook is the first activation step.
    d.activation.push_back(hook(focus_the_menu));
    // Per step, the three parameter fields (1, 3, 5) get their text and the reference and computed
    // fields (2, 4) are filled; all five steps come before any hint.
    for (int n = 1; n <= 5; ++n)
        for (Step s :
             {fill_text(edit(n, 1)), fill(edit(n, 2)), fill_text(edit(n, 3)), fill(edit(n, 4)), fill_text(edit(n, 5))})
            d.activation.push_back(s);
    // Hints go only to the parameter fields, after every step's fields are filled.
    for (int n = 1; n <= 5; ++n)
        for (int k : {1, 3, 5}) d.activation.push_back(fill_hint(edit(n, k)));
    // Bits come last: the extension on part 1, then the six CAN rows in table order and the
    // Disable bit on part 2.
    d.activation.push_back(fill("Label32"));
    for (const CanRow& r : kCanRows) d.activation.push_back(fill(r.label, 2));
    d.activation.push_back(fill("Label28", 2));
    return d;
}
}  // namespace

// Each instance builds its own definition through trip_page().
TTripForm::TTripForm(App& app) : TablePage(app, trip_page()) {}
