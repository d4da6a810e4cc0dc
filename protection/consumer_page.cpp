/*
 * Assembles the PageDef for the generator-protection page, which TablePage then builds. Part 1
 * holds the stator section and the generator-count fields, followed by three alarm sections that
 * add_alarm stacks one under another. Part 2 holds the field-failure section with two settings
 * sets, an explanation, and a diagram placed between its lines. Most positions are computed from
 * line counts and the text pitch, so adding a line to a text pushes everything below it down.
 * show_apparent_power runs as an activation hook and fills part 2's Edit1 from rows 160 and 163.
 */
#include "protection/consumer_page.h"

#include "core/model/app_state.h"

#include <QFontMetrics>
#include <cmath>

using namespace page_def;

namespace {
// The explanations of the alarms, in a smaller type, line under line.
constexpr int kTextPixels = 16;
// The pitch is 4 px larger than the type size, which leaves a gap between stacked caption lines.
constexpr int kTextPitch = 20;
// This is the gap from a section's top, where its title sits, to its first explanation line.
constexpr int kTitleHeight = 38;
// The long lines of this page take a smaller type than other pages.
constexpr int kLinePixels = 17;

// Each string becomes its own caption, placed i * 20 px below the first. For example, three lines
// at y 318 land at 318, 338 and 358. Captions go to part 1 unless a part is given.
void add_text(PageDef& d, const QStringList& lines, QPoint at, int part = 1) {
    for (int i = 0; i < lines.size(); ++i)
        d.captions.push_back(
            {.text = lines[i], .at = at + QPoint(0, i * kTextPitch), .part = part, .pixels = kTextPixels});
}

// Each entry of order picks which of the eight reactions a cell shows, read row by row. Shadow
// names default to empty.
BlockDef reactions(const QString& cover, Rows rows, std::array<QString, 8> labels, std::array<int, 8> order,
                   std::array<QString, 8> shadows = {}) {
    // rows is moved into the block; labels, shadows and order are copied as they are.
    return {.cover = cover, .rows = std::move(rows), .labels = labels, .shadows = shadows, .order = order};
}

// Title, explanation, then the block; where the next one starts.
int add_alarm(PageDef& d, const QString& title, int top, const QStringList& lines, BlockDef block) {
    // Worked example with top 280 and two lines: the text starts at 318 and the block at 318 +
    // 2*20 + 4 = 362. The function returns 362 + kCover.height() + 10, which the caller uses as
    // the next section's top. The text is indented 4 px from the title's x of 300.
    const int text_top = top + kTitleHeight;
    const int block_top = text_top + int(lines.size()) * kTextPitch + 4;
    block.at = {300, block_top};
    d.sections.push_back({.title = title, .block = std::move(block), .at = {300, top}});
    add_text(d, lines, {304, text_top});
    return block_top + ReactionBlock::kCover.height() + 10;
}

// Operating, Deexcitation, BusBarBlock, Trip; Start Passing, Local Quit, Engine Stop, Block.
constexpr std::array<int, 8> kAlarmOrder = {0, 2, 7, 1, 5, 4, 3, 6};

// Returns a copy with the gate set. It is used only for the two minimum-generator fields on rows
// 221 and 222.
FieldDef gated(FieldDef f) {
    f.gate = ExtendedParameterGate::Gated;
    return f;
}

// Papp = sqrt(3) x U x I / 1000, to the nearest kVA (a tie to the even one).
void show_apparent_power(TablePage& page, FillPass& pass) {
    // The second argument selects part 2's Edit1. That is the field that mirror("Edit1") places in
    // the field-failure text, not the stator Edit1 on part 1.
    FieldEdit* shown = page.field("Edit1", 2);
    // Nothing is computed from a row the loaded file lacks, as for any computed value.
    if (!page.state.row_given(160) || !page.state.row_given(163)) {
        // Rows 160 and 163 are the rated voltage and rated current that the formula uses.
        shown->fill_quietly("n.a.");
        return;
    }
    const auto u = pass.integer(160, page.state.grid1.cell(kValue, 160));
    // The current is parsed only when the voltage parses, so a bad voltage skips the second parse.
    const auto i = u ? pass.integer(163, page.state.grid1.cell(kValue, 163)) : std::nullopt;
    if (!u || !i) {
        // No other device's power stays on screen.
        shown->fill_quietly({});
        return;
    }
    // The constant and the product are computed in long double and then narrowed to double. For
    // example, U 400 and I 1000 give 692.82…, which is shown as 693.
    const double power = double(std::sqrt(3.0L) * *u * *i / 1000.0L);
    shown->fill_quietly(QString::number(qint64(std::nearbyint(power))));
}

PageDef consumer_page() {
    // This string is used twice: as its own line, and to measure where the trip-delay piece starts
    // on the same row.
    const QString breaker_open = "This alarm is only active , while the breaker is open!";
    // x = 304 + the pixel width of the breaker-open text in 17 px Tahoma + 12. This puts "Trip
    // delay" just right of that text, with both at y 68.
    const int delay_left = 304 + QFontMetrics(pixel_font("Tahoma", kLinePixels)).horizontalAdvance(breaker_open) + 12;
    // Edit4 takes the high byte of row 103, whose low byte feeds the Shape33 block. The
    // field-failure fields and block switch between rows 55/57, 56/58 and 128/129 according to
    // RadioButton1.
    PageDef d{
        .name = "ConsumerForm",
        .options = {.size = {1272, 980}},
        .traits = function_page("Generator "),
        .sub_pages = {{.frame = "Frame111",
                       .grey = 178,
                       .hidden_by_icons = true,
                       .home_name = "Label11",
                       .previous_name = "Label23"}},
        .grey = 192,
        .bit_store = Store::HexSet,
        .line_pitch = 24,
        .line_pixels = kLinePixels,
        .home_name = "Label20",
        .next_name = "Label35",
        .sections =
            {
                // The low byte of 103 is the stator's reactions, its high byte the generator count.
                {.title = "Stator Protection",
                 .lines =
                     {{"Alarm will be arise, if any phase current exceeds the                % of                  "
                       "V(                          ). ",
                       {value("Edit1", 5, 3), reference("Edit2", 163),
                        link_label("Label88", "Rated Current", "RatedForm")}},
                      {breaker_open, {}, {}, {304, 68}},
                      {"Trip delay            * 10 ms.  Several actions may be defined: ",
                       {value("Edit3", 6, 4)},
                       {},
                       {delay_left, 68}}},
                 .block =
                     reactions("Shape33", 103,
                               {"Label26", "Label27", "Label62", "Label33", "Label61", "Label29", "Label30", "Label31"},
                               {0, 2, 3, 1, 5, 4, 7, 6}),
                 .at = {300, 8}},
                {.lines = {{"Maximum number of generator connected to the same busbar (Short circuit limitation!): ",
                            {byte_field("Edit4", 103, ParameterByte::High)}},
                           {"Minimum number of generators connected to the same busbar:",
                            {gated(value("Edit5", 221, 3)),
                             LabelDef{{}, "(if enough generators are in \"Ready for start\" "}}},
                           {"Minimum number of generators connected to the same subnet:",
                            {gated(value("Edit6", 222, 3)), LabelDef{{}, "or in AUTO-Mode: "}}}},
                 .at = {300, 200}},
                {.part = 2,
                 .title = "Field Failure ANSI 40",
                 .selector = SelectorDef{.panel = "Panel1", .first = "RadioButton1", .second = "RadioButton2"},
                 .lines =
                     {{"The reactive power limit („Underexcitation“) has to be defined in percent of the apparent "
                       "power "},
                      {"(Papp=sqrt(3)*Urated*Irated) of the generator:            % . Rated Apparent Power is       "
                       "      kVA.",
                       {value("Edit3", by("RadioButton1", {55, 57}), 4), mirror("Edit1")}},
                      {"Trip delay is  set to               *10ms, the action in case of alarm has to be defined "
                       "here:",
                       {value("Edit2", by("RadioButton1", {56, 58}), 5)}}},
                 .block = reactions(
                     "Shape9", by("RadioButton1", {128, 129}),
                     {"Label26", "Label27", "Label62", "Label33", "Label61", "Label29", "Label30", "Label31"},
                     {0, 2, 7, 6, 5, 4, 3, 1},
                     {"Label14", "Label15", "Label21", "Label19", "Label20", "Label16", "Label17", "Label18"}),
                 .at = {18, 16}},
            },
        .activation = {select("RadioButton1", 2), hook(show_apparent_power), paint("Shape33"), paint("Shape34"),
                       paint("Shape35"), paint("Shape36"), fill("Edit4"), fill("Edit5"), fill("Edit6"), fill("Edit1"),
                       fill("Edit2"), fill("Edit3")},
    };
    // Pieces of one line of the layout are joined.
    int top = 280;
    // The three alarms chain: each call starts at the y the previous one returned, beginning at
    // 280.
    top = add_alarm(d, "Engine Failure", top,
                    {"„Engine failure“ should arise in case of problems with the prime mover (which must not be a "
                     "diesel in any case).",
                     "It is activated by connecting MIR700(1):16 (DI8) to +24 V (internal!).  Action can "
                     "be defined here:"},
                    reactions("Shape34", 158,
                              {"Label46", "Label47", "Label56", "Label51", "Label54", "Label48", "Label49", "Label50"},
                              kAlarmOrder));
    top = add_alarm(d, "Linebreak Failure", top,
                    {"The Engine Failure signal may be monitored for linebreak by connecting MIR700(1):16 (DI8) to "
                     "12 (DI4, 24 V internal).",
                     "Jumpers in the respective MIR700 must be set accordingly! Several actions may be defined:"},
                    reactions("Shape35", 136,
                              {"Label13", "Label14", "Label34", "Label19", "Label32", "Label15", "Label16", "Label17"},
                              kAlarmOrder));
    // The return value is dropped because nothing is placed below the last alarm.
    add_alarm(d, "Governor-motor Failure", top,
              {"A generator-set may not reach the set-frequency and or the requested share of load. ",
               "There are several reasons for that: missing supply voltage for governor-motor/defunct governor (wrong "
               "limits, wiring)",
               "/configuration errors/insufficient fuel supply for prime mover"
               " (fuel filter). An alarm is given, if the KEL700 is giving",
               "consecutive UP/DOWN (Increase speed/Decrease speed) signal for three minutes or more!  Action can be "
               "defined here:"},
              reactions("Shape36", 140,
                        {"Label68", "Label69", "Label77", "Label73", "Label76", "Label70", "Label71", "Label72"},
                        kAlarmOrder));
    // "2/2": the explanation of underexcitation, with the diagram after its third line.
    const QStringList field_text = {
        "Power of a synchronous generator is P = 3 * (U * E/X) * sin d ",
        "(U : mains voltage, E : Gen voltage , X : synchronous reactance , d : rotor angle. E is (non-linear) ",
        "linked to the excitation current, so it is obvious, that loss of excitation will reduce power and ",
        "torque of the generator (which may cause loss of synchronism).",
        "Maximum power (and torque) will be achieved with d=90° => P = 3 * (U * E/X) . The diagram shows ",
        "three cases with U and E perpendicular to each other (means maximum torque): With a certain ",
        "excitation voltage E the maximum power (or torque) achievable is limited, the hatched zone ",
        "beyond the dotted line is not accessible. ANSI 40 („Underexcitation“) checks, whether the ",
        "generator consumes reactive power beyond a certain level (e.g. current pointer left from the ",
        "vertical dotted line!)."};
    // This is the y of the first line of part 2's explanation.
    constexpr int kFieldText = 258;
    // The diagram top is 258 + 3*20 + 8 = 326, with height 322. Its bottom() is therefore 647,
    // since QRect's bottom is top + height - 1.
    constexpr QRect kDiagram{22, kFieldText + 3 * kTextPitch + 8, 460, 322};
    // The first three lines go above the diagram, at 258, 278 and 298.
    add_text(d, field_text.mid(0, 3), {22, kFieldText}, 2);
    d.pictures.push_back({.name = "Image2", .file = "field.bmp", .rect = kDiagram, .part = 2});
    // The remaining seven lines start at 647 + 10 = 657.
    add_text(d, field_text.mid(3), {22, kDiagram.bottom() + 10}, 2);
    return d;
}
}  // namespace

// The definition is rebuilt each time a page is constructed, because consumer_page measures text
// with a font.
TConsumerForm::TConsumerForm(App& app) : TablePage(app, consumer_page()) {}
