/*
 * Shows a 16-bit word as sixteen tick boxes and as "$XXXX" hex, in two windows built from the
 * BitMaskEditor base. TForm2 is opened by the parameter list with a value and a parameter number,
 * and writes the hex text straight into the table. TBitmasksearchform is opened by the search page
 * with a slot 1..4 for rows F1..F4; it checks the word against the row's maximum and fills the
 * row's value field, so the search's own change stores it. Both keep the word in
 * state.bit_mask_value, so load_bit_mask must run before the window's fields are read.
 * install_bit_mask_editors connects both editors to their pages, hides them when the source or
 * device changes, and reloads or hides them when the link writes their row.
 */
#include "tools/bit_mask_editor.h"

#include "core/connection_form.h"
#include "core/model/app_state.h"
#include "core/model/integer_text.h"
#include "core/model/kel_link.h"
#include "core/model/parameter_table.h"
#include "core/page_controls.h"
#include "core/page_def.h"
#include "core/screen.h"
#include "core/windows.h"
#include "tools/paralist.h"
#include "tools/search_page.h"

#include <QCheckBox>
#include <QPainter>
#include <algorithm>

namespace {
const QColor kLightText(230, 230, 230);
constexpr int kMargin = 12;

// Keeps the low 16 bits as four upper-case hex digits behind "$": 5 gives "$0005", -1 gives
// "$FFFF".
QString hex_text(int v) { return "$" + QString("%1").arg(v & 0xFFFF, 4, 16, QChar('0')).toUpper(); }

// The search's rows F1..F4 by slot.
constexpr int kFirstReactionRow = 11;

ClickLabel* caption(QWidget* parent, const char* name, const QString& text, QPoint at, QColor colour) {
    return page_def::make_caption(parent,
                                  {.name = name, .text = text, .at = at, .pixels = 16, .colour = colour, .bold = true})
        .caption;
}
}  // namespace

// Boxes 1..8 are the upper byte and boxes 9..16 the lower: box 1 gives 1 << 8 = 0x0100, box 8
// gives 0x8000, box 9 gives 1 and box 16 gives 0x80.
int BitMaskEditor::bit_of_box(int number) { return number <= 8 ? 1 << (number + 7) : 1 << (number - 9); }

BitMaskEditor::BitMaskEditor(App& app, const QString& form_name, WindowTraits traits, const Layout& layout)
    : Form(app, form_name, std::move(traits)) {
    setWindowTitle("Bit mask");
    make_tool_window(this);
    setFixedSize(layout.client);

    // Four columns of four boxes, bits 15..12, 11..8, 7..4 and 3..0, the highest on top;
    // each box row on its own grey.
    const int column_width = (layout.client.width() - 2 * kMargin) / 4;
    const int headings_top = 8;
    const int rows_top = 34;
    const int row_pitch = (layout.client.height() - rows_top - 86) / 4;
    canvas()->painter = [this, layout, row_pitch](QPainter& p) {
        GradientForm(p, canvas()->width(), canvas()->height(), QColor(120, 120, 120), QColor(20, 20, 20));
        for (int r = 0; r < 4; ++r) {
            const int g = layout.row_greys[r];
            p.fillRect(kMargin / 2, rows_top + r * row_pitch, canvas()->width() - kMargin, row_pitch - 4,
                       QColor(g, g, g));
        }
    };
    caption(canvas(), "Label_upper", "Upper byte", {kMargin, headings_top}, kLightText);
    caption(canvas(), "Label_lower", "Lower byte", {kMargin + 2 * column_width, headings_top}, kLightText);

    const QFont font = pixel_font("Tahoma", 14, true);
    for (int number = 1; number <= 16; ++number) {
        // The same box-to-bit mapping as bit_of_box, kept as a bit index for the label and the
        // placement.
        const int bit = number <= 8 ? number + 7 : number - 9;
        QString text = QString("Bit %1").arg(bit);
        if (layout.blank_after_low_bits && (bit <= 4 || bit == 6)) text += ' ';
        auto* b = new QCheckBox(text, canvas());
        b->setObjectName(QString("CheckBox%1").arg(number));
        b->setFont(font);
        set_text_colour(b, kLightText);
        // The column is 3 - bit / 4 and the row 3 - bit % 4, so bit 15 sits top left and bit 0
        // bottom right; bit 8 lands in column 1, bottom row.
        b->setGeometry(kMargin + (3 - bit / 4) * column_width, rows_top + (3 - bit % 4) * row_pitch, column_width - 4,
                       row_pitch - 4);
        // toggled fires only when a tick changes, so setting a box to the state it already has
        // runs nothing.
        connect(b, &QCheckBox::toggled, this, [this, number](bool on) { box_clicked(number, on); });
        boxes_[number - 1] = b;
    }

    const int hex_top = rows_top + 4 * row_pitch + 8;
    ClickLabel* hex_label = caption(canvas(), "Label1", layout.hex_caption, {kMargin, hex_top + 4}, kLightText);
    Edit1 = new FieldEdit(canvas());
    Edit1->setObjectName("Edit1");
    style_field(Edit1, page_colour::yellow, QColor(layout.hex_ground, layout.hex_ground, layout.hex_ground));
    Edit1->setFont(pixel_font("Tahoma", 16, true));
    Edit1->setGeometry(hex_label->geometry().right() + 10, hex_top, 90, 28);
    // Only the search's editor lets the hex be typed; TForm2 shows it read-only.
    Edit1->setReadOnly(!layout.hex_typed);
    // Hidden holder of the editor's target: a parameter number in TForm2, a slot in the search's
    // editor.
    Edit2 = new FieldEdit(canvas());
    Edit2->setObjectName("Edit2");
    Edit2->hide();

    const int commands_top = hex_top + 44;
    write_back = caption(canvas(), layout.write_name, layout.write_text, {kMargin, commands_top}, page_colour::yellow);
    back = caption(canvas(), layout.back_name, "Back", {layout.client.width() - 70, commands_top}, page_colour::yellow);
    for (ClickLabel* l : {write_back, back}) l->setCursor(Qt::PointingHandCursor);
    connect(write_back, &ClickLabel::clicked, this, [this] { write_back_click(); });
    connect(back, &ClickLabel::clicked, this, &QWidget::hide);
}

void BitMaskEditor::load_bit_mask(int v) {
    // The masked word is set first, so each box_clicked triggered below sets or clears a bit the
    // value already agrees with.
    state.bit_mask_value = v & 0xFFFF;
    // Each tick that changes runs its box's click, which agrees with the value already set.
    for (int number = 1; number <= 16; ++number) box(number)->setChecked(state.bit_mask_value & bit_of_box(number));
    // Runs even when no box changed, so the hex field always shows the loaded word.
    show_value();
}

void BitMaskEditor::box_clicked(int number, bool ticked) {
    const int bit = bit_of_box(number);
    // Clearing with & (0xFFFF ^ bit) also keeps the value within 16 bits.
    state.bit_mask_value = ticked ? state.bit_mask_value | bit : state.bit_mask_value & (0xFFFF ^ bit);
    show_value();
}

void BitMaskEditor::show_value() { Edit1->setText(hex_text(state.bit_mask_value)); }

// Reacts only while visible and only when the link wrote the editor's own row. A cell still
// starting with "$" reloads the boxes, for example "$0102" gives 0x0102; any other text, such as
// "258", hides the editor.
void BitMaskEditor::rows_written(const QList<int>& rows) {
    const int n = word_row();
    if (!isVisible() || n < 1 || !rows.contains(n)) return;
    const QString& text = state.grid1.cell(kValue, n);
    const auto word = text.startsWith('$') ? integer_text::parse(text) : std::nullopt;
    if (word)
        load_bit_mask(*word);
    else
        hide();
}

void BitMaskEditor::show_written_word(int n) {
    // The parameter list refreshes its read rows whenever it is visible; the search refills only
    // if it is visible and shows parameter n in one of its rows.
    if (auto* list = windows.get<Tparalist>("paralist"); list && list->isVisible()) list->show_read_rows();
    auto* search = windows.get<TSearchADV>("SearchADV");
    if (!search || !search->isVisible()) return;
    const auto& shown = search->search_row_parameters;
    if (std::find(shown.begin(), shown.end(), n) != shown.end()) search->refill_rows();
}

TForm2::TForm2(App& app)
    : BitMaskEditor(app, "Form2", {.hidden_by = {DiaryIcon::Search, DiaryIcon::DevicePage}},
                    {.client = {374, 259},
                     .row_greys = {104, 98, 92, 86},
                     .hex_caption = "Hex:",
                     .hex_typed = false,
                     .hex_ground = 70,
                     .write_name = "Label4",
                     .write_text = "Upload on the grid",
                     .back_name = "Label5",
                     .blank_after_low_bits = false}) {
    move(185, 366);
}

// The word is loaded before the window shows, so it never appears with stale ticks.
void TForm2::open_for(int value, const QString& number) {
    load_bit_mask(value);
    Edit2->setText(number);
    show();
    raise();
}

// A number that does not parse gives 0, which rows_written rejects.
int TForm2::word_row() const { return Edit2->text().toInt(); }

void TForm2::write_back_click() {
    // Without a valid parameter number nothing is stored and the window stays open.
    const std::optional<int> n = state.to_integer(Edit2->text());
    if (!n) return;
    // The hex path: the word as it stands, with no decimal or limit check.
    state.store_parameter_value(Edit1->text(), *n, true);
    state.note_act(*n);
    // Hidden before the pages refresh, in line with write_back_click of the search's editor.
    hide();
    show_written_word(*n);
}

TBitmasksearchform::TBitmasksearchform(App& app)
    : BitMaskEditor(app, "Bitmasksearchform", {.hidden_by = {DiaryIcon::List, DiaryIcon::DevicePage}},
                    {.client = {478, 295},
                     .row_greys = {104, 96, 88, 80},
                     .hex_caption = "Hex",
                     .hex_typed = true,
                     .hex_ground = 66,
                     .write_name = "Label2",
                     .write_text = "Input in the grid",
                     .back_name = "Label4",
                     .blank_after_low_bits = true}) {}

void TBitmasksearchform::open_for(int slot, std::optional<int> value) {
    // Centres on the search window whenever that window exists.
    if (Form* owner = windows.find("SearchADV")) move(owner->geometry().center() - rect().center());
    show();
    raise();
    Edit2->setText(QString::number(slot));
    // Without a word the boxes and the hex field stay as they were shown last.
    if (value) load_bit_mask(*value);
}

std::optional<std::pair<TSearchADV*, int>> TBitmasksearchform::slot_row() const {
    auto* search = windows.get<TSearchADV>("SearchADV");
    bool ok = false;
    // Anything other than a slot from 1 to 4, or a missing search page, gives no row.
    const int slot = Edit2->text().toInt(&ok);
    if (!search || !ok || slot < 1 || slot > 4) return std::nullopt;
    return std::pair{search, kFirstReactionRow + slot - 1};
}

int TBitmasksearchform::word_row() const {
    const auto slot = slot_row();
    // The number the row shows: an empty one (a parameter the table does not reach) takes
    // no word.
    return slot ? slot->first->field(slot->second, kNumber)->text().toInt() : 0;
}

void TBitmasksearchform::write_back_click() {
    const auto slot = slot_row();
    if (!slot) return;
    const auto [search, row] = *slot;
    // The hex field may have been typed in, so it is parsed again rather than taken from
    // bit_mask_value.
    const std::optional<int> value = state.to_integer(Edit1->text());
    if (!value) return;
    // The bound is the row's shown maximum; with no readable maximum nothing is written.
    const std::optional<int> upper = state.to_integer(search->field(row, kMaximum)->text());
    if (!upper) return;
    if (*upper < *value) {
        dialogs.information("The input is to high ");
        return;
    }
    // The row's own change stores it under the row's parameter.
    search->field(row, kValue)->fill(Edit1->text());
    const int n = search->search_row_parameters[row];
    // Noted only if the table now holds the upper-cased word under the row's parameter. A row
    // without a parameter, or one the search refused, stops here; for example "$00ff" must be
    // stored as "$00FF".
    if (n < 1 || state.grid1.cell(kValue, n) != AppState::upper_case_hex(Edit1->text())) return;
    state.note_act(n);
    show_written_word(n);
}

void install_bit_mask_editors(App& app) {
    auto* list_editor = app.windows.get<TForm2>("Form2");
    auto* search_editor = app.windows.get<TBitmasksearchform>("Bitmasksearchform");
    if (auto* list = app.windows.get<Tparalist>("paralist"); list && list_editor)
        list->open_bit_mask = [list_editor](int value, const QString& number) { list_editor->open_for(value, number); };
    if (auto* search = app.windows.get<TSearchADV>("SearchADV"); search && search_editor)
        search->open_bit_mask = [search_editor](int slot, std::optional<int> value) {
            search_editor->open_for(slot, value);
        };
    // A word shown for one file or device must not go back into another, nor one shown
    // before the link wrote the row.
    auto* link_window = app.windows.get<TForm1>("Form1");
    // An editor the registry lacks is skipped, so either can be absent.
    for (BitMaskEditor* editor : std::initializer_list<BitMaskEditor*>{list_editor, search_editor}) {
        if (!editor) continue;
        // Any source check or device switch hides both editors.
        QObject::connect(&app.state, &AppState::source_checked, editor, &QWidget::hide);
        QObject::connect(&app.state, &AppState::device_switched, editor, &QWidget::hide);
        if (link_window)
            QObject::connect(&link_window->link(), &KelLink::taken_over, editor, &BitMaskEditor::rows_written);
    }
}
