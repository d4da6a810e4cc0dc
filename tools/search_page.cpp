/*
 * Looks up a typed ANSI code in kAnsiCodeTable and shows, in fifteen fixed rows under three block
 * captions, the parameters that code names for each row. Values are read from the same table and
 * stored the same way as in the list. A successful search copies the code's per-row parameters
 * into search_row_parameters, and every later refill reads state.grid1 through those numbers, so
 * activation never searches again. "Code info" looks the code up separately in kCodeInfo to open
 * its page and sub-page. Double-clicks on the F rows go to open_bit_mask, which is filled in from
 * outside.
 */
#include "tools/search_page.h"

#include "core/model/app_state.h"
#include "core/page_controls.h"
#include "core/page_def.h"
#include "core/page_form.h"
#include "core/screen.h"
#include "core/windows.h"
#include "tools/page_links.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace {

// A row of the page: its six fields by column of the table ("Par. No." .. "Comment"),
// whether "Par. New" takes typing, and its grey.
struct RowDef {
    const char* name;
    // The numbers in the fields' object names ("Edit<n>"), by column. They do not follow column
    // order: S1's "Par. Inside" is Edit3 and its "Par. New" is Edit2.
    std::array<int, 6> edits;
    // Rows with false (S5, S6, F3, F4) keep "Par. New" read-only at every refill.
    bool typed;
    int grey;
};
const std::array<RowDef, TSearchADV::kRows> kRowDefs = {{
    {"S1", {1, 3, 2, 4, 5, 6}, true, 105},
    {"S2", {7, 9, 8, 10, 11, 12}, true, 102},
    {"S3", {13, 15, 14, 16, 17, 18}, true, 99},
    {"S4", {19, 21, 20, 22, 23, 24}, true, 96},
    {"S5", {68, 70, 69, 71, 72, 73}, false, 92},
    {"S6", {74, 76, 75, 77, 78, 79}, false, 90},
    {"T1", {25, 27, 26, 28, 29, 30}, true, 81},
    {"T2", {31, 33, 32, 34, 35, 36}, true, 78},
    {"T3", {37, 39, 38, 40, 41, 42}, true, 75},
    {"T4", {43, 45, 44, 46, 47, 48}, true, 72},
    {"T5", {49, 51, 50, 52, 53, 54}, true, 68},
    {"F1", {55, 57, 56, 58, 59, 60}, true, 60},
    {"F2", {61, 63, 62, 64, 65, 66}, true, 57},
    {"F3", {80, 82, 81, 83, 84, 85}, false, 54},
    {"F4", {86, 88, 87, 89, 90, 91}, false, 50},
}};
// F1 is row 11, so the editor slot is r - 10: F1 gives 1 and F4 gives 4.
constexpr int kFirstFunctionRow = 11;  // F1; the reaction words open the bit-mask editor

// The parameters of each code in rows S1..S6, T1..T5, F1..F4; 0 where a row shows none.
// Codes are compared in this order.
struct AnsiCode {
    const char* code;
    // Example: "50" puts parameter 1 in S1, 3 in S2, 2 in T1, 4 in T2, 100 in T3, 101 in F1 and
    // 102 in F2; every other row stays empty.
    std::array<int, TSearchADV::kRows> rows;
};
// The search takes the first exact, case-sensitive match, so "51" never matches "51LR".
const AnsiCode kAnsiCodeTable[] = {
    {"50", {1, 3, 0, 0, 0, 0, 2, 4, 100, 0, 0, 101, 102, 0, 0}},
    {"50S", {5, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 103, 0, 0, 0}},
    {"51", {7, 9, 0, 0, 0, 0, 8, 10, 81, 82, 0, 104, 105, 141, 142}},
    {"51LR", {0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"46", {11, 13, 0, 0, 0, 0, 12, 14, 0, 0, 0, 106, 107, 0, 0}},
    {"27", {15, 17, 0, 0, 0, 0, 16, 18, 0, 0, 0, 108, 109, 0, 0}},
    {"59", {19, 21, 0, 0, 0, 0, 20, 22, 0, 0, 0, 110, 111, 0, 0}},
    {"81L", {23, 25, 0, 0, 0, 0, 24, 26, 0, 0, 0, 112, 113, 0, 0}},
    {"81H", {27, 29, 0, 0, 0, 0, 28, 30, 0, 0, 0, 114, 115, 0, 0}},
    {"32", {31, 33, 0, 0, 0, 0, 32, 34, 0, 0, 0, 116, 117, 0, 0}},
    {"51N", {47, 49, 0, 0, 0, 0, 48, 50, 0, 0, 0, 124, 125, 0, 0}},
    {"59N", {51, 53, 0, 0, 0, 0, 52, 54, 0, 0, 0, 126, 127, 0, 0}},
    {"40", {55, 57, 0, 0, 0, 0, 56, 58, 0, 0, 0, 128, 129, 0, 0}},
    {"37", {59, 61, 0, 0, 0, 0, 60, 62, 0, 0, 0, 130, 131, 0, 0}},
    {"67N", {91, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"87", {94, 95, 96, 97, 98, 99, 132, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"66", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 141, 142, 143, 0}},
    {"47", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 146, 0, 0, 0}},
    {"25", {181, 182, 183, 184, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"76", {0, 0, 0, 0, 0, 0, 190, 0, 0, 0, 0, 189, 0, 0, 0}},
};

// "Code info": the page of each code and the sub-page that holds its parameters (no frame:
// the page's first sub-page), with "BG.bmp" as that sub-page's background where the code
// asks.
struct CodeInfo {
    const char* code;
    const char* form;
    const char* frame;
    // Applied only when the shown sub-page number is above 1.
    bool picture;
};
const CodeInfo kCodeInfo[] = {
    {"50", "Currentlist", "", false},
    {"50S", "ConsumerForm", "", false},
    {"51", "Currentlist", "Frame131", true},
    {"51LR", "StartStopForm", "", false},
    {"46", "Currentlist", "currentlist3form1", false},
    {"27", "VoltageForm", "", false},
    {"59", "VoltageForm", "", false},
    {"47", "VoltageForm", "", false},
    {"81L", "FrequencyForm", "", false},
    {"81H", "FrequencyForm", "", false},
    {"32", "Loadform", "", false},
    {"37", "Loadform", "", false},
    {"51N", "EarthFaultForm", "", false},
    {"59N", "EarthFaultForm", "", false},
    {"67N", "EarthFaultForm", "", false},
    {"40", "ConsumerForm", "Frame111", true},
    {"87", "TrasformerForm", "Frame31", true},
    {"66", "StartStopForm", "", false},
    {"76", "StartStopForm", "", false},
    {"25", "SyncroForm", "", false},
};

// The order of a refill; within a row "Par. No." comes first, so a changed "Par. New"
// stores under the row's new parameter.
constexpr int kRefillOrder[TSearchADV::kRows] = {0, 1, 6, 7, 11, 12, 8, 9, 4, 5, 2, 3, 10, 13, 14};
// Within a row the number column is filled first and the value second.
constexpr int kColumnOrder[6] = {kNumber, kValue, kLoaded, kMaximum, kMinimum, kDescription};

const char* const kHeadings[6] = {"Par. No.", "Par. Inside", "Par. New", "Upper limit", "Lower limit", "Comment"};
const char* const kBlocks[3] = {"Set Limit", "Set Trip Delay", "Set Function"};
// The first rows of the blocks: S1, T1 and F1.
constexpr int kBlockStart[3] = {0, 6, 11};
constexpr int kColumnX[6] = {12, 106, 214, 322, 430, 538};
constexpr int kColumnWidth[6] = {90, 104, 104, 104, 104, 700};
constexpr int kHeadingTop = 96;
constexpr int kFirstRowTop = 164;
constexpr int kPitch = 36;
constexpr int kBlockGap = 44;

// Each block start at or before r adds kBlockGap: T1 (r 6) sits at 164 + 216 + 44 = 424 and F1 (r
// 11) at 164 + 396 + 88 = 648.
int row_top(int r) {
    int blocks = 0;
    for (int b = 1; b < 3; ++b)
        if (r >= kBlockStart[b]) ++blocks;
    return kFirstRowTop + r * kPitch + blocks * kBlockGap;
}

// A bold caption in the layout's type.
ClickLabel* caption(QWidget* parent, const QString& name, const QString& text, QPoint at, QColor colour,
                    int pixels = 24) {
    // Only the caption label of make_caption's result is kept.
    return page_def::make_caption(
               parent, {.name = name, .text = text, .at = at, .pixels = pixels, .colour = colour, .bold = true})
        .caption;
}

}  // namespace

QString TSearchADV::row_name(int r) { return kRowDefs[r].name; }

TSearchADV::TSearchADV(App& app)
    : Form(app, "SearchADV", {.refreshed_by_chooser = true, .hidden_by = {DiaryIcon::List, DiaryIcon::DevicePage}}) {
    setWindowTitle("Tarvelo v1.0");
    if (Form* main = windows.find(WindowRole::Home))
        resize(main->size());
    else
        resize(1280, 995);
    page_layout::add_background(canvas(), state, {0, 0, width(), std::max(height(), 995)});

    Label5 = caption(canvas(), "Label5", "Please insert the ANSI Code:", {12, 30}, Qt::white);
    Edit67 = new FieldEdit(canvas());
    Edit67->setObjectName("Edit67");
    style_field(Edit67, page_colour::yellow, QColor(118, 118, 118));
    Edit67->setFont(pixel_font("Tahoma", 24, true));
    // The entry field sits 16 pixels right of its prompt; "Search.." and "Code info" follow, each
    // placed from the right edge of the one before.
    Edit67->setGeometry(Label5->geometry().right() + 16, 24, 110, 40);
    Edit67->set_typed_length(4);
    Edit67->setText("Code...");
    Edit67->installEventFilter(this);
    Label1 = caption(canvas(), "Label1", "Search..", {Edit67->geometry().right() + 30, 30}, Qt::white);
    Label13 = caption(canvas(), "Label13", "Code info", {Label1->geometry().right() + 60, 30}, page_colour::orange);
    for (ClickLabel* l : {Label5, Label1, Label13}) l->setCursor(Qt::PointingHandCursor);
    // Clicking the entry field clears it, including the initial "Code...".
    connect(Edit67, &FieldEdit::clicked, Edit67, &QLineEdit::clear);
    // These refill from the current search_row_parameters without searching; the search runs only
    // on Enter, through eventFilter.
    connect(Label1, &ClickLabel::clicked, this, &TSearchADV::refill_rows);
    connect(Label5, &ClickLabel::clicked, this, &TSearchADV::refill_rows);
    connect(Label13, &ClickLabel::clicked, this, &TSearchADV::Label13Click);

    for (int c = 0; c < 6; ++c)
        caption(canvas(), QString("Heading%1").arg(c + 1), kHeadings[c], {kColumnX[c] + 4, kHeadingTop}, Qt::white, 18);
    for (int b = 0; b < 3; ++b)
        caption(canvas(), QString("Block%1").arg(b + 1), kBlocks[b], {12, row_top(kBlockStart[b]) - 38}, Qt::white, 22);

    const QFont font = pixel_font("Tahoma", 18);
    for (int r = 0; r < kRows; ++r) {
        const RowDef& def = kRowDefs[r];
        const QColor grey(def.grey, def.grey, def.grey);
        for (int c = 0; c < 6; ++c) {
            auto* f = new FieldEdit(canvas());
            f->setObjectName("Edit" + QString::number(def.edits[c]));
            style_field(f, c == kValue ? page_colour::yellow : QColor(Qt::white), grey);
            f->setFont(font);
            f->setGeometry(kColumnX[c], row_top(r), kColumnWidth[c], 30);
            // Every field is read-only except "Par. New" on rows whose RowDef allows typing.
            f->setReadOnly(c != kValue || !def.typed);
            fields_[r][c] = f;
        }
        // The read-only values of S5, S6, F3 and F4 still store what the bit-mask editor writes.
        connect(field(r, kValue), &FieldEdit::changed, this, [this, r](const QString& t) { value_changed(r, t); });
        // Only F1..F4 open the bit-mask editor on double-click.
        if (r >= kFirstFunctionRow)
            connect(field(r, kValue), &FieldEdit::double_clicked, this, [this, r] { value_double_clicked(r); });
    }
    Label12 = page_layout::make_button(canvas(), "Label12", "Home", page_layout::kHome);
    connect(Label12, &ClickLabel::clicked, this, &TSearchADV::home);

    fit_form_to_screen(*this);
}

bool TSearchADV::shows(int parameter) const {
    // Parameter 0, the "no parameter" mark, is never shown, and neither is any parameter past
    // row_count or kLastRow.
    return parameter >= 1 && parameter <= std::min(state.row_count, kLastRow);
}

void TSearchADV::form_activate() {
    // The rows are refilled before the page becomes state.actual_page_form and takes the saved
    // position.
    refill_rows();
    state.actual_page_form = this;
    move(state.Paleft, state.Patop);
}

void TSearchADV::form_deactivate() {
    state.Paleft = x();
    state.Patop = y();
}

void TSearchADV::search() {
    const QString text = Edit67->text();
    const auto* found = std::find_if(std::begin(kAnsiCodeTable), std::end(kAnsiCodeTable),
                                     [&](const AnsiCode& a) { return text == QLatin1String(a.code); });
    if (found != std::end(kAnsiCodeTable)) {
        search_row_parameters = found->rows;
        last_found_code = text;
    } else {
        dialogs.message("This ANSI Code does not exist in the Tarvelo!");
        // On a miss the rows keep their earlier parameters, and the entry field goes back to the
        // last code found, which is empty before the first success.
        Edit67->setText(last_found_code);
    }
    // The rows are refilled whether or not the code was found.
    refill_rows();
}

QString TSearchADV::shown_text(int r, int column) const {
    // A row without a parameter, or with one the table does not reach, is empty.
    const int p = search_row_parameters[r];
    if (!shows(p)) return {};
    return column == kValue ? shown_value(state, p) : state.grid1.cell(column, p);
}

void TSearchADV::refill_rows() {
    for (int r : kRefillOrder) {
        const int p = search_row_parameters[r];
        // A typed row showing no parameter stays writable, but value_changed ignores what is typed
        // there.
        field(r, kValue)->setReadOnly(!kRowDefs[r].typed || (shows(p) && !state.row_editable(p)));
        for (int c : kColumnOrder) field(r, c)->fill(shown_text(r, c));
    }
}

void TSearchADV::value_changed(int r, const QString& text) {
    if (field(r, kNumber)->text().isEmpty()) return;
    const int p = search_row_parameters[r];
    if (!shows(p) || !state.row_editable(p)) return;
    // Stores under the row's searched parameter, not under the "Par. No." text, which only guards
    // against an empty row.
    store_field_text(state, *field(r, kValue), p, text, Store::HexClear, [this, r] { return shown_text(r, kValue); });
}

void TSearchADV::value_double_clicked(int r) {
    const QString text = field(r, kValue)->text();
    std::optional<int> value;
    // Without a leading '$', or when the conversion fails, the editor opens with no value. Unlike
    // the list, it also opens for read-only rows.
    if (text.startsWith('$')) value = state.to_integer(text);
    if (open_bit_mask) open_bit_mask(r - kFirstFunctionRow + 1, value);
}

void TSearchADV::Label13Click() {
    const QString text = Edit67->text();
    const auto* info = std::find_if(std::begin(kCodeInfo), std::end(kCodeInfo),
                                    [&](const CodeInfo& i) { return text == QLatin1String(i.code); });
    // An unknown code, or a form the windows do not have, opens nothing.
    if (info == std::end(kCodeInfo)) return;
    auto* page = windows.get<PageForm>(info->form);
    if (!page) return;
    page->open();
    hide();
    // The sub-page is chosen only after the page has been opened and this page hidden.
    const int part = show_only_part(*page, info->frame);
    // Example: "51" shows Frame131 of "Currentlist" and, when that is sub-page 2 or later, gives
    // it "BG.bmp".
    if (info->picture && part > 1) page->set_part_background(part, "BG.bmp");
}

void TSearchADV::home() {
    // The search's bit-mask editor is hidden together with the page.
    windows.hide("Bitmasksearchform");
    hide();
    windows.open(WindowRole::Home);
}

void TSearchADV::closeEvent(QCloseEvent* e) {
    e->accept();
    // As in home(), the bit-mask editor closes with the page.
    windows.hide("Bitmasksearchform");
    windows.open(WindowRole::Home);
}

bool TSearchADV::eventFilter(QObject* watched, QEvent* e) {
    // Enter or Return in the code field runs the search and is consumed; other keys pass through.
    if (watched == Edit67 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            search();
            return true;
        }
    }
    return Form::eventFilter(watched, e);
}
