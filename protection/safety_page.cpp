/*
 * Builds the breaker supervision page as a PageDef assembled at run time: two text sections, the
 * second carrying the breaker-failure reaction block in word 148, followed by absolutely placed
 * captions. pair() lays out four monitored signal pairs, each with an "Active" bit label. After
 * them come one signal that is always monitored and the six-line closing scheme with its own bit.
 * Every position derives from the column and pitch constants and the running y, so the order of
 * the calls fixes the layout.
 */
#include "protection/safety_page.h"

using namespace page_def;

namespace {
// Columns of the monitored pairs: object, signals, inputs, "Active".
constexpr int kObjectX = 320, kSignalX = 540, kInputX = 820, kActiveX = 1060;
constexpr int kPairsTop = 100;
// Each pair takes 60 px: its two signals sit 24 px apart, and the rest is space before the next
// pair.
constexpr int kPairPitch = 60;  // two signals, one above the other
constexpr int kSignalPitch = 24;
constexpr int kSchemePitch = 22;  // the six lines of the secondary breaker's scheme
constexpr int kSmallText = 17;

CaptionDef text(const QString& s, QPoint at, int pixels = 19, QColor colour = Qt::white) {
    return {.text = s, .at = at, .pixels = pixels, .colour = colour};
}

// Every Active label toggles one bit of word 148 and sits in the last column, level with what it
// monitors.
BitDef active(const QString& name, int bit, int y) {
    return {.name = name, .caption = "Active", .bit = bit, .rows = 148, .at = {kActiveX, y}};
}

// A monitored pair: its object, its two signals with their inputs, its "Active" label.
void pair(PageDef& d, int y, const QString& object, const QString& first, const QString& second,
          const QString& first_input, const QString& second_input, const QString& label, int bit) {
    // The object name and its Active label sit halfway between the two signal lines, at y + 12.
    d.captions.push_back(text(object, {kObjectX, y + kSignalPitch / 2}));
    d.captions.push_back(text(first, {kSignalX, y}));
    d.captions.push_back(text(second, {kSignalX, y + kSignalPitch}));
    d.captions.push_back(text(first_input, {kInputX, y}));
    d.captions.push_back(text(second_input, {kInputX, y + kSignalPitch}));
    d.bits.push_back(active(label, bit, y + kSignalPitch / 2));
}

const QStringList kScheme = {
    "The closing of a secondary transformer breaker via MIR700#1:5/6",
    "before closing the secondary-breaker via FEX700 can be done",
    "in the following way. The feedback for the secondary breaker",
    "will be connected to \"Spring charged\" MIR700#2:9 in series",
    "with original spring-feedback. The \"Breaker-Failure\" alarm is not",
    "active, because of the missing spring-feedback.",
};

PageDef safety_page() {
    PageDef d{
        .name = "Safetyform",
        .traits = function_page("Breakers"),
        .grey = 192,
        .bit_store = Store::HexSet,
        .shadow_clicks = false,
        .home_name = "Label3",
        .sections =
            {
                {.title = "Breakers Monitoring",
                 .lines = {{"Following pairs of signals inverse acting may be monitored: "}}},
                // Two rows of four: Operating, Deexcitation, Engine Stop, Block; Start Passing,
                // Local Quit, BusBarBlock, Trip.
                {.lines = {{"In case of breaker failures these functions are defined: "}},
                 .block = BlockDef{.cover = "Shape16",
                                   .rows = 148,
                                   .labels = {"Label39", "Label29", "Label35", "Label40", "Label30", "Label31",
                                              "Label33", "Label34"},
                                   .order = {0, 2, 3, 6, 5, 4, 7, 1}},
                 .at = {-1, 530}},
            },
    };
    int y = kPairsTop;
    // Each pair owns a different bit of 148, and the scheme below takes 0x1000.
    pair(d, y, "Breaker", "Closed", "Open", "MIR700#1:10", "MIR700#2:14", "Label32", 0x0400);
    y += kPairPitch;
    pair(d, y, "Breaker", "Isolated Position", "Operational Position", "MIR700#2:11", "MIR700#2:10", "Label4", 0x0100);
    y += kPairPitch;
    pair(d, y, "Earthing", "Contactor Closed", "Contactor Open", "MIR700#2:12", "MIR700#2:13", "Label8", 0x0200);
    y += kPairPitch;
    pair(d, y, "Tripcoil", "Control Tripcoil", "Input Monitoring", "FEX700:7,8", "FEX700:14", "Label12", 0x0800);
    y += kPairPitch;
    // One signal, always monitored.
    d.captions.push_back(text("Breaker CB closed", {kObjectX, y}));
    d.captions.push_back(text("MIR700#1:10", {kInputX, y}));
    // A plain caption, not a bit, so this signal has nothing to switch.
    d.captions.push_back(text("Always active", {kActiveX, y}, 19, Qt::black));
    // The single signal used one line, so y only moves on by 36: from 340 to 376.
    y += kPairPitch - kSignalPitch;
    // The closing scheme of a secondary transformer breaker.
    for (int i = 0; i < kScheme.size(); ++i)
        d.captions.push_back(text(kScheme[i], {kObjectX, y + i * kSchemePitch}, kSmallText));
    // Centred on the scheme: (6 - 1) * 22 / 2 = 55, so the label sits at y 431.
    d.bits.push_back(active("Label64", 0x1000, y + (kScheme.size() - 1) * kSchemePitch / 2));
    return d;
}
}  // namespace

TSafetyform::TSafetyform(App& app) : TablePage(app, safety_page()) {}
