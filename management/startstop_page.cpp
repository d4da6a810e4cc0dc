/*
 * Describes the start/stop page as a single constant PageDef, kStartStop, which TablePage turns
 * into widgets. It has six titled sections and one untitled follow-on. Their text lines embed
 * fields, and two of them carry reaction blocks, for parameters 143 and 144. The helpers gated and
 * with_mirror each take a FieldDef by value, adjust that copy and return it before it is placed in
 * a line. After building, built underlines the six section headings. The activation list fixes the
 * order in which fields are filled and blocks painted.
 */
#include "management/startstop_page.h"

using namespace page_def;

namespace {
// Marks the copy ExtendedParameterGate::Gated. Only the two pulse-length bytes use it: Edit9 (low
// byte of 223) and Edit10 (low byte of 224).
FieldDef gated(FieldDef f) {
    f.gate = ExtendedParameterGate::Gated;
    return f;
}
// Replaces any existing mirrors with just this one. Edit8 (parameter 84) is mirrored into Edit4,
// which shows the same value again in the next stopfailure sentence.
FieldDef with_mirror(FieldDef f, const QString& mirror) {
    f.mirrors = {mirror};
    return f;
}

// The headings of the six sections are underlined.
const QStringList kHeadings = {"Heading1", "Heading2", "Heading3", "Heading4", "Heading5", "Heading6"};
// Shared by both reaction blocks. Entry i is the caption of the block's i-th label, so the order
// must match the labels listed in each BlockDef.
const std::array<QString, 8> kCaptions = {" Operating",  " Trip",          "  Deexcitation", "Engine Stop",
                                          " Local Quit", " Start Passing", "Block",          "BusBarBlock"};

// Installed as kStartStop.built, so it runs after the widgets named in kHeadings exist.
void built(TablePage& page) { page.set_underlined(kHeadings); }

// The runs of spaces inside the sentences leave room for the embedded fields. Edit5, Edit6 and
// Edit7 take the high bytes of parameters 141, 142 and 143. Edit1 is computed from parameters 185
// and 160. The two blocks use their own operating_fill greys, (99, 99, 99) and (76, 76, 76). The
// blackout start bit is 0x01 of parameter 189, with its own shadow label that responds to clicks
// even though the page sets shadow_clicks to false. In activation the plain values and bit come
// first, then the reaction covers, and the byte fields last.
const PageDef kStartStop =
    {
        .name = "StartStopForm",
        .traits = function_page("Start/Stop"),
        .grey = 192,
        .shadow_clicks = false,
        .section_gap = 6,
        .line_pitch = 24,
        .title_pixels = 21,
        .line_pixels = 16,
        .sections =
            {
                {.title = "Starting/Stopping attempts",
                 .title_name = kHeadings[0],
                 .lines = {{"KEL700 will attempt             starts in             minutes.",
                            {byte_field("Edit5", 141, ParameterByte::High),
                             byte_field("Edit6", 142, ParameterByte::High)}},
                           {"A single start pulse of             *0.1s length is given to the diesel control unit.",
                            {gated(byte_field("Edit9", 223, ParameterByte::Low))}},
                           {" In special cases more start pulses may be required. Actual number of pulses during the "
                            "time interval is            . ",
                            {byte_field("Edit7", 143, ParameterByte::High)}},
                           {"A single stop pulse of             *0.1s length is given to the diesel control unit.",
                            {gated(byte_field("Edit10", 224, ParameterByte::Low))}}}},
                {.title = "Startfailure",
                 .title_name = kHeadings[1],
                 .lines = {{"Start of a generator set is monitored, if this protection function is activated."},
                           {"A voltage of                 V(                                                     ) "
                            "must be reached in                 s,",
                            {computed("Edit1", {{185, 160}, 1, 100}),
                             link_label("ReleaseLink", "switch-on release, Par 185", "SyncroForm"),
                             value("Edit2", 83, 4)}},
                           {"otherwise an alarm occurs. Action in case of alarm must be defined here:"}},
                 .block = BlockDef{.cover = "Shape19",
                                   .rows = 143,
                                   .labels = {"Label52", "Label62", "Label47", "Label45", "Label46", "Label33",
                                              "Label43", "Label44"},
                                   .captions = kCaptions,
                                   .operating_fill = QColor(99, 99, 99)}},
                {.lines = {{"It is required to define actions  like TRIP, STOP, START PREROGATION in case of start  "
                            "failure to finish"},
                           {" the start procedure and to allow the power management to start another generator."}}},
                {.title = "Stopfailure",
                 .title_name = kHeadings[2],
                 .lines = {{"Start of an generator set is monitored, if this protection function is activated. "
                            "Stopfailure is detected, if:"},
                           {"-Breaker is not opened in              s after getting the stop command.",
                            {with_mirror(value("Edit8", 84, 4), "Edit4")}},
                           {"-Voltage must be discreased to               V (10% of the rated voltage) must be reached "
                            "in              s, otherwise           ",
                            {computed("Edit3", {{160}, 10, 100}), mirror("Edit4"), Gap{}}},
                           {"an alarm occurs. Action in case of alarm must be defined here:"}},
                 .block =
                     BlockDef{
                         .cover = "Shape9",
                         .rows = 144,
                         .labels =
                             {"Label15", "Label34", "Label40", "Label38", "Label39", "Label11", "Label36", "Label37"},
                         .captions = kCaptions,
                         .operating_fill = QColor(76, 76, 76)}},
                {.title = "Blackout start",
                 .title_name = kHeadings[3],
                 .lines = {{"",
                            {BitDef{.name = "Label49",
                                    .shadow = "Label55",
                                    .caption = "  Blackout Start",
                                    .bit = 0x01,
                                    .rows = 189,
                                    .shadow_clicks = true}}},
                           {"Blackout start delay is ", {value("sEdit12", 190, 3), LabelDef{.text = "[0.1s]"}}}}},
                {.title = "Start Block",
                 .title_name = kHeadings[4],
                 .lines = {{"The current-related protection function will be blocked for                 *[0.1]s  "
                            "after the closing of ",
                            {value("sEdit6", 100, 3), LabelDef{.text = "the breaker to avoid"}}},
                           {"tripping caused by initial current of asynchronous motors. Trip Delay of ANSI50 should be "
                            "greater than 50ms to leave time "},
                           {"to detect the breaker-closed signal. "}}},
                {.title = "Engine Cooldown time",
                 .title_name = kHeadings[5],
                 .lines = {{"Diesel Engine will run idle for:",
                            {value("sEdit11", 176, 5),
                             LabelDef{.text = "*[0.1s]. If this value is set to zero, KEL is not operating the "
                                              "STOP-relay in this case."}}}}},
            },
        // The values, blackout start, the two references with their fields, the reactions,
        // then the bytes.
        .activation = {fill("sEdit6"), fill("sEdit11"), fill("sEdit12"), fill("Label49"), fill("Edit1"), fill("Edit2"),
                       fill("Edit3"), fill("Edit8"), paint("Shape19"), paint("Shape9"), fill("Edit5"), fill("Edit6"),
                       fill("Edit7"), fill("Edit9"), fill("Edit10")},
        .built = built,
};
}  // namespace

// kStartStop is defined at namespace scope, so it is constructed once and every page object is
// built from it.
TStartStopForm::TStartStopForm(App& app) : TablePage(app, kStartStop) {}
