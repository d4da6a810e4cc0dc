#include "management/communication_page.h"

#include "core/model/app_state.h"
#include "core/model/integer_text.h"

using namespace page_def;

namespace {
constexpr int kWord = 210;
constexpr int kFive = 0x0001, kSix = 0x0002, kOnlyFive = 0x0200, kOnlySix = 0x0800;
constexpr int kActiveLeft = 304;
constexpr int kTextLeft = 420;

// A label that cannot be clicked now is drawn greyed, darker in its own colour, so a set
// bit still shows as set; its bit is kept.
void set_clickable(BitToggleLabel* label, bool on) {
    QPalette p = label->palette();
    p.setColor(QPalette::Disabled, QPalette::WindowText, p.color(QPalette::Active, QPalette::WindowText).darker(175));
    label->setPalette(p);
    label->setEnabled(on);
    label->shadow->setEnabled(on);
}

// 5 and 6 telegrams exclude each other: a clear one cannot be set while the other is set,
// but a set one can always be cleared, so a word holding both is no dead end. The single
// telegrams 5 and 6 are offered while there are 5 or 6 telegrams, and 6 telegrams.
void enable_telegrams(TablePage& page) {
    const QString& text = page.state.grid1.cell(kValue, kWord);
    if (text.isEmpty()) return;
    const int w = integer_text::parse(text).value_or(0);
    set_clickable(page.bit("Label9"), (w & kFive) || !(w & kSix));
    set_clickable(page.bit("Label14"), (w & kSix) || !(w & kFive));
    set_clickable(page.bit("Label22"), w & (kFive | kSix));
    set_clickable(page.bit("Label28"), w & kSix);
    for (const char* name : {"Label19", "Label24", "Label31"}) set_clickable(page.bit(name), true);
}

// Every painting and every click ends with the enabling of the word then stored.
BitDef telegram(const QString& name, int bit, int y) {
    return {.name = name,
            .caption = "Active",
            .bit = bit,
            .rows = kWord,
            .on_state = [](TablePage& page, bool) { enable_telegrams(page); },
            .at = {kActiveLeft, y}};
}
SectionDef text(int y, std::vector<LineDef> lines) { return {.lines = std::move(lines), .at = {kTextLeft - 4, y}}; }

LineDef register_line(const QString& name, int row, int target) {
    return {"Register                     inside KEL is copied to KEL-Bus Telegram 6 Register " +
                QString::number(target) + ".",
            {value(name, row, 4, false)}};
}

const PageDef kCommunication = {
    .name = "CommunicationForm",
    .options = {.caption = "Tarvelo"},
    .traits = {.menu_entry = "Communication", .refreshed_by_chooser = true},
    .grey = 192,
    .bit_store = Store::HexSet,
    .line_pitch = 27,
    .home_name = "Label17",
    .sections =
        {
            {.title = "CAN-Telegrams",
             .lines = {{"The VEM701 allows to send up to 6 telegrams per generator. The quantity of telegrams can be"},
                       {"chosen here:"}},
             .at = {300, 16}},
            text(130, {{"KEL uses 5 telegrams"}}),
            text(176, {{"KEL uses 6 telegrams"}}),
            text(236, {{"Generator-telegrams are sent, even if the KELis not"}, {"belonging to a generator."}}),
            text(309, {{"Only generator-telegram no. 5 should be sent"}}),
            text(355, {{"Only generator-telegram no. 6 should be sent"}}),
            text(415, {{"Additional telegrams for analog data"}, {"(allows tunneling of CAN1/2 towards IAMCS)"}}),
            text(488, {{"MODBUS-tunnel is not activated"},
                       {"(Special cyclical messages for CAN-to-MODBUS converter skipped)"}}),
            {.lines = {{"The register to be copied from any register inside the KEL to the KEL-Bus-Telegram 6 can "},
                       {"be defined here."},
                       {"Remember, that the first register is register 0 (see Parameter 1)."},
                       register_line("Edit3", 231, 2),
                       register_line("Edit1", 232, 3)},
             .at = {300, 590}},
        },
    .bits = {telegram("Label9", kFive, 130), telegram("Label14", kSix, 176), telegram("Label19", 0x0100, 236),
             telegram("Label22", kOnlyFive, 309), telegram("Label28", kOnlySix, 355), telegram("Label24", 0x0400, 415),
             telegram("Label31", 0x8000, 488)},
    .activation = {fill("Edit3"), fill("Edit1"), fill("Label9"), fill("Label14"), fill("Label19"), fill("Label22"),
                   fill("Label24"), fill("Label28"), fill("Label31")},
};
}  // namespace

TCommunicationForm::TCommunicationForm(App& app) : TablePage(app, kCommunication) {}
