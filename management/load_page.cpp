/*
 * Builds the definition of the power page and hands it to TablePage, which makes the page's
 * widgets from it. Part 1 holds underload, topload, load limit and reverse power; the underload
 * and reverse rows each switch between two parameter rows by their radio-button pair. Part 2 holds
 * the controller amplifications, four frequency limits that link to the frequency page, the
 * deadband and the pulses beside a picture. Part 3 holds the load-sharing ramp and the dynamical
 * reduction. Several parameters appear twice through mirrors, and once the widgets exist the built
 * hook shifts the deadband's left field and wires the background of part 3.
 */
#include "management/load_page.h"

using namespace page_def;

namespace {
// Returns a copy of the field with its mirror list replaced, so a definition can be written
// inline; the mirrors name fields that repeat the same value, as Edit12 repeats the pulse length
// of Edit10 (Par. 173) in the pulse-interval sentence.
FieldDef with_mirrors(FieldDef f, QStringList mirrors) {
    f.mirrors = std::move(mirrors);
    return f;
}
// Returns the field set at a fixed point of the given part instead of inside a sentence line, 60
// pixels wide unless another width is given.
FieldDef placed(FieldDef f, QPoint at, int part, int width = 60) {
    f.at = at;
    f.part = part;
    f.width = width;
    return f;
}

// "2/3": the frequency limits that influence the synchronising amplification, each an
// orange caption that opens the frequency page, with its value read-only beside it.
constexpr int kLimitsTop = 156;
// Rows step 28 pixels down from 156, so the four limits stand at y 156, 184, 212 and 240.
constexpr int kLimitsPitch = 28;
// One frequency limit: the name and text of its clickable caption, the name of its read-only field
// and the parameter row that field shows.
struct FrequencyLimit {
    const char* link;
    const char* caption;
    const char* field;
    int row;
};
// Listed in screen order, not row order: underfrequency (Par. 23) comes first, then overfrequency
// (27), then the underfrequency prealarm (25), and the overfrequency prealarm (29) comes last.
const FrequencyLimit kLimits[] = {{"Label20", "Underfrequency :", "Edit3", 23},
                                  {"Label21", "Overfrequency:", "Edit5", 27},
                                  {"Label22", "Underfrequency PREALARM: ", "Edit7", 25},
                                  {"Label23", "Overfrequency PREALARM:", "Edit6", 29}};
// Each limit adds a link at x 60, a reference field at x 330 and a " [%]" unit at x 394, all on
// part 2; for example, the third entry puts Label22 and the value of Par. 25 at y 212.
void frequency_limits(PageDef& d) {
    // The bound of 4 matches the four entries of kLimits, so an added entry is ignored unless this
    // bound changes too.
    for (int i = 0; i < 4; ++i) {
        const FrequencyLimit& l = kLimits[i];
        const int y = kLimitsTop + i * kLimitsPitch;
        // Back here, the page shows "1/3".
        d.links.push_back(
            {.name = l.link, .caption = l.caption, .target = "FrequencyForm", .at = {60, y}, .part = 2, .shows = 1});
        // The field only shows its row, and placed() puts it on part 2 at the default width of 60
        // pixels.
        d.fields.push_back(placed(reference(l.field, l.row), {330, y}, 2));
        d.captions.push_back({.text = " [%]", .at = {394, y}, .part = 2});
    }
}

// "2/3": the two amplifications beside the picture of the load distribution.
constexpr QRect kDistribution{18, 348, 400, 280};

// The deadband's left field stands after a read-only "  -" in its gap.
void deadband_minus(TablePage& page) {
    // Both fields are looked up on part 2 because their names repeat on other parts; Edit8, for
    // example, also exists on parts 1 and 3.
    FieldEdit* left = page.field("Edit8", 2);
    FieldEdit* minus = page.field("Edit13", 2);
    // The minus takes the left field's current position with a width of 26 pixels. This must
    // happen before the left field moves, or the minus would land in the shifted spot.
    minus->setGeometry(left->x(), left->y(), 26, left->height());
    // The left field then steps right by the minus's width (26 pixels), which leaves the minus
    // directly in front of it at the same height.
    left->move(left->x() + minus->width(), left->y());
}

// Runs on the created page: first it places the deadband's minus, then it makes Next on part 2
// change the background of part 3.
void built(TablePage& page) {
    deadband_minus(page);
    // "Next" of "2/3" shows "3/3" on another background.
    QObject::connect(page.sub_page(2)->next, &ClickLabel::clicked, &page,
                     [&page] { page.set_part_background(3, "BG.bmp"); });
}

// Gathers the sections, fixed fields, captions, pictures and activation entries of the page; the
// frequency limits are appended only after the definition exists.
PageDef load_page() {
    // Underload's action block: its eight labels show Par. 130 or Par. 131, depending on the
    // RadioButton1 pair, and are matched in order with the eight captions.
    const BlockDef underload{
        .cover = "Shape7",
        .rows = by("RadioButton1", {130, 131}),
        .labels = {"Label26", "Label27", "Label32", "Label33", "Label28", "Label29", "Label30", "Label31"},
        .captions = {"               Operating", "   Trip", " Deexcitation", "Engine Stop", " Local Quit",
                     "          Start Passing", "    Block", "  BusBarBlock"},
        .operating_fill = QColor(96, 96, 96)};
    // Reverse power's block follows the same pattern over Par. 116 and Par. 117, chosen by
    // RadioButton3, with a darker operating_fill than the underload block.
    const BlockDef reverse{
        .cover = "Shape18",
        .rows = by("RadioButton3", {116, 117}),
        .labels = {"Label37", "Label38", "Label53", "Label54", "Label39", "Label40", "Label51", "Label52"},
        .captions = {"               Operating", " Trip", "Deexcitation", "Engine Stop", "Local Quit", "Start Passing",
                     " Block", "BusBarBlock"},
        .operating_fill = QColor(54, 54, 54)};
    // Par. 230 on part 3, the reduction rate. It is the only field of this page that sets its
    // gate, here to Plain.
    FieldDef reduction_rate = value("Edit8", 230, 4, false);
    reduction_rate.gate = ExtendedParameterGate::Plain;
    // Both deadband fields show Par. 172 and each names the other as its mirror, so the two bounds
    // of the sentence always show the same number; the left field is narrowed to 50 pixels.
    FieldDef deadband_left = with_mirrors(value("Edit8", 172, 4), {"Edit9"});
    deadband_left.width = 50;
    PageDef d{
        .name = "Loadform",
        .traits = function_page("Power "),
        .sub_pages = {{.frame = "Frame51", .next_hides = true, .hidden_by_icons = true},
                      {.frame = "Frame91", .hidden_by_icons = true}},
        .grey = 192,
        .shadow_clicks = false,
        .section_gap = 4,
        .line_pitch = 24,
        .sections =
            {
                {.title = "UnderLoad ANSI 37",
                 .selector = SelectorDef{.panel = "Panel1", .first = "RadioButton1", .second = "RadioButton2"},
                 .lines =
                     {{"The underload power limit is         % of           kW(                       ).",
                       {value("Edit2", by("RadioButton1", {59, 61}), 3), reference("Edit3", 164),
                        link_label("Label41", "Rated Power", "RatedForm")}},
                      {"Trip Delay is defined as             s. To avoid an Underload alarm before disconnecting a "
                       "generator ",
                       {value("Edit1", by("RadioButton1", {60, 62}), 5)}},
                      {"please set the Trip Delay time more than            s (                                  ).",
                       {stored_reference("Edit4", 68), link_label("Label42", "Stop Condition Delay", "PMSForm")}},
                      {"The alarm is inhibited for Generators in single mode. Several actions may be defined:"}},
                 .block = underload},
                {.title = "Topload",
                 .lines =
                     {{"Generator sets may be required to be loaded periodically to almost full power to keep the "
                       "diesel "},
                      {"engine performant. The actual Topload value is:           [0.1%].", {value("Edit9", 175, 4)}},
                      {"In this case the underload PREALARM limit should be set to zero (Par. 61), which is normally "},
                      {"preventing the TOPLOAD generator from underloading the other generator sets!"}}},
                {.title = "Load Limit",
                 .lines =
                     {{"A load limit may be used to reduce generator's rated power after repair or in case of "
                       "problems "},
                      {"with the prime mover  or if prime movers are not capable of delivering their rated power for "},
                      {"a longer time.The load limit will be overruled in case of pending spare power requests for "
                       "big "},
                      {"consumers. It may also be used to reduce the requested load in case of TOPLOAD (asymmetric "},
                      {"loadsharing!). The actual Load Limit is         [0.1%]", {value("Edit10", 198, 4)}},
                      {"The apparent power may also be restricted with a bad power-factor du to rotor-side "
                       "limitations. "},
                      {"The power-limit will be calculated dynamically using the basic settings and actual "
                       "power-factor."},
                      // No gate: the row is shown and stored whatever the set's size.
                      {"Actual apparent load-limit is given here:                kVAr",
                       {value("Edit8", 216, 4, false)}}}},
                {.title = "Reverse Power ANSI 32",
                 .selector = SelectorDef{.panel = "Panel2", .first = "RadioButton3", .second = "RadioButton4"},
                 .lines = {{"The directional power limit is        % of            kW(                      ).",
                            {value("Edit5", by("RadioButton3", {31, 33}), 4),
                             reference("Edit6", by("RadioButton3", {164, 164})),
                             link_label("Label43", "Rated Power", "RatedForm")}},
                           {"Trip Delay is defined as             *10ms. ",
                            {value("Edit7", by("RadioButton3", {32, 34}), 5)}},
                           {"Several action may be defined:"}},
                 .block = reverse},
                {.part = 2,
                 .title = "Amplification Synchronising control",
                 .lines = {{"This value describes the influence of frequency deviations on the controller before "
                            "connection, "},
                           {"while frequency control handles frequency deviations after connection."},
                           {"Actual value:                 [%].", {value("Edit4", 192, 5)}},
                           {"To avoid synchronising with an over- or underfrequent busbar this parameter is influenced "
                            "by:"}}},
                {.part = 2,
                 .title = "Amplification Power/Frequency Control",
                 .lines = {{"A combined power- and frequency deviation is used as an input for the controller. "}},
                 .at = {-1, 282}},
                {.part = 2,
                 .title = "Deadband",
                 .lines = {{" Pulses are generated when the controller input is                     <  XXX  <          "
                            "   [0.1%].",
                            {deadband_left, with_mirrors(value("Edit9", 172, 4), {"Edit8"})}}},
                 .at = {-1, 636}},
                {.part = 2,
                 .title = "Pulse Length",
                 .lines = {{"  Minimum pulse duration is                ms.",
                            {with_mirrors(value("Edit10", 173, 5), {"Edit12"})}}},
                 .at = {-1, 700}},
                {.part = 2,
                 .title = "Pulse Interval",
                 .lines = {{"  Pulse interval is                ms. Remind that it should be higher than               "
                            " ms (Pulse length).",
                            {value("Edit11", 174, 5), mirror("Edit12")}}},
                 .at = {-1, 764}},
                {.part = 3,
                 .title = "Load  Sharing Ramp",
                 .lines =
                     {{"Diesel engine's load should be increased slowly after connection of the respective generator."},
                      {"Generator's maximum power will be  increased of            *0.1 %/s after connection. Power "
                       "sharing ",
                       {with_mirrors(value("Edit1", 93, 4, false), {"Edit11"})}},
                      {"is therefore asymmetric until load ramp reaches 100 %."}}},
                {.part = 3,
                 .title = "Dynamical Power Reduction Limit",
                 .lines =
                     {{"Diesel engine's load may be restricted dynamically by external signals like exhaust or cooling "
                       "water "},
                      {"temperature. An analog input (VEM700:10, 0-10 V) may be used for that purpose. "},
                      {"0 V : Power should be restricted to 0% of rated power"},
                      // Par. 198 holds tenths of a percent.
                      {"10 V: Rated power is fully available. Eventually restricted to          %.(                  )",
                       {computed("Edit2", {{198}, 10, 100}), link_label("Label21", "Load Limit", {}, 1)}},
                      {"A lower limit of reduction may be defined by using this parameter."},
                      {"Power is reduced to          *0.1% of rated power.", {value("Edit3", 92, 4, false)}},
                      {"The rate of the power reduction can be given here:               *0.1%/s", {reduction_rate}},
                      {"If this value is Zero, the value for increasing Generator's maximum power  (               "
                       "*0.1 %/s)",
                       {mirror("Edit11")}},
                      {"will be used!"}}},
            },
        .fields = {placed(mirror("Edit13", "  -"), {0, 0}, 2),
                   placed(value("Edit2", 170, 5), {kDistribution.right() + 24, kDistribution.top() + 90}, 2),
                   placed(value("Edit1", 171, 5), {kDistribution.right() + 24, kDistribution.top() + 170}, 2)},
        .captions = {{.text = "%", .at = {kDistribution.right() + 90, kDistribution.top() + 90}, .part = 2},
                     {.text = "%", .at = {kDistribution.right() + 90, kDistribution.top() + 170}, .part = 2}},
        .pictures = {{.name = "Image2", .file = "Load Distribution.bmp", .rect = kDistribution, .part = 2},
                     {.name = "Image2", .file = "load diesel.bmp", .rect = {18, 400, 500, 350}, .part = 3}},
        .activation = {fill("Edit1", 3),  fill("Edit2", 3),  fill("Edit3", 3),       fill("Edit1", 2),
                       fill("Edit2", 2),  fill("Edit3", 2),  fill("Edit4", 2),       fill("Edit5", 2),
                       fill("Edit6", 2),  fill("Edit7", 2),  fill("Edit8", 2),       fill("Edit9", 2),
                       fill("Edit10", 2), fill("Edit11", 2), fill("Edit3"),          fill("Edit4"),
                       fill("Edit9"),     fill("Edit10"),    select("RadioButton1"), select("RadioButton3"),
                       fill("Edit8", 3),  fill("Edit8")},
        .built = built,
    };
    // Called after the initializer, because it appends to the links, fields and captions lists the
    // initializer has just set; the four limit fields therefore follow the three fixed ones
    // already listed.
    frequency_limits(d);
    return d;
}
}  // namespace

// The page is made from the definition that load_page() builds anew for each construction.
TLoadform::TLoadform(App& app) : TablePage(app, load_page()) {}
