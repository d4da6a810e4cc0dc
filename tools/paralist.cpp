/*
 * Shows the parameter table twenty rows at a time in six columns of fields built once in the
 * constructor. list_row_index maps each screen row 1..20 to a table row, and paging by button or
 * wheel only rewrites that map and refills the fields from state.grid1. Only "Par.New" takes
 * typing, and a change is stored under the number shown in that row's "Par.No" field. Clicking a
 * number opens the HTML help, clicking a comment calls open_parameter_page, and double-clicking a
 * "$" value calls open_bit_mask; both callbacks are filled in from outside. The position kept in
 * state.Paleft/Patop is written by the search page too, so each opens where the last one was left.
 */
#include "tools/paralist.h"

#include "core/html_page.h"
#include "core/model/app_state.h"
#include "core/page_controls.h"
#include "core/page_form.h"
#include "core/screen.h"
#include "core/windows.h"

#include <QCloseEvent>
#include <QLabel>
#include <QWheelEvent>

namespace {
// Each row's grey, light to dark.
constexpr int kShade[Tparalist::kRows] = {113, 110, 107, 104, 101, 98, 94, 90, 87, 84,
                                          81,  78,  75,  72,  69,  66, 63, 58, 54, 51};
const char* const kHeadings[6] = {"Par.No", "Par.Inside", "Par.New", "Upper Lim.", "Lower Lim.", "Comment"};
// "Comment" is 700 wide; the five columns before it close up so that it fits.
constexpr int kColumnX[6] = {12, 106, 214, 322, 430, 538};
// Each field ends 4 pixels before the next column starts, e.g. "Par.No" covers 12..102 and
// "Par.Inside" starts at 106.
constexpr int kColumnWidth[6] = {90, 104, 104, 104, 104, 700};
// Row k's top is kTop + (k - 1) * kPitch: row 1 at 70 and row 20 at 792, with 8 pixels between
// 30-high fields.
constexpr int kTop = 70;
constexpr int kPitch = 38;
const QColor kYellow(255, 255, 0);
const QColor kOrange(255, 128, 0);
}  // namespace

// Names run six per row in column order, Edit(6k - 5 + c): row 2 column 0 is Edit7 and row 20
// column 5 is Edit120. Row 1 column 0 breaks the pattern.
QString Tparalist::field_name(int k, int column) {
    if (k == 1 && column == 0) return "spalte1";
    return "Edit" + QString::number(6 * k - 5 + column);
}

Tparalist::Tparalist(App& app)
    : Form(app, "paralist", {.refreshed_by_chooser = true, .hidden_by = {DiaryIcon::Search, DiaryIcon::DevicePage}}) {
    setWindowTitle("Tarvelo v1.0");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Takes the Home window's size when it exists, so both windows match; otherwise 1280 by 995.
    if (Form* main = windows.find(WindowRole::Home))
        resize(main->size());
    else
        resize(1280, 995);
    // The background is never shorter than 995, even when the window is.
    page_layout::add_background(canvas(), state, {0, 0, width(), std::max(height(), 995)});

    for (int c = 0; c < 6; ++c) {
        auto* h = new QLabel(kHeadings[c], canvas());
        h->setObjectName(QString("Heading%1").arg(c + 1));
        h->setFont(pixel_font("Tahoma", 18, true));
        set_text_colour(h, Qt::white);
        h->adjustSize();
        h->move(kColumnX[c] + 4, kTop - 32);
    }
    const QFont font = pixel_font("Tahoma", 18);
    for (int k = 1; k <= kRows; ++k) {
        for (int c = 0; c < 6; ++c) {
            auto* f = new FieldEdit(canvas());
            f->setObjectName(field_name(k, c));
            f->setFrame(false);
            f->setFont(font);
            f->setGeometry(kColumnX[c], kTop + (k - 1) * kPitch, kColumnWidth[c], 30);
            QPalette p = f->palette();
            p.setColor(QPalette::Base, QColor(kShade[k - 1], kShade[k - 1], kShade[k - 1]));
            p.setColor(QPalette::Text, c == 2 ? kYellow : c == 5 ? kOrange : QColor(Qt::white));
            // Comment fields are disabled until a valid source is checked; they keep the row's
            // grey and show a darker orange instead of the default disabled look.
            p.setColor(QPalette::Disabled, QPalette::Text, kOrange.darker(150));
            p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Base));
            f->setPalette(p);
            // Only "Par.New" takes typing; refill may still make it read-only for a row the table
            // marks not editable.
            f->setReadOnly(c != 2);
            fields_[k - 1][c] = f;
        }
        field(k, 0)->setToolTip("mouse click opens HTML-Help");
        field(k, 0)->setCursor(Qt::PointingHandCursor);
        field(k, 2)->setToolTip("double-click for bit display");
        field(k, 2)->set_typed_length(5);
        field(k, 5)->setCursor(Qt::PointingHandCursor);
        connect(field(k, 2), &FieldEdit::changed, this, [this, k](const QString& t) { value_changed(k, t); });
        connect(field(k, 2), &FieldEdit::double_clicked, this, [this, k] { value_double_clicked(k); });
        connect(field(k, 0), &FieldEdit::clicked, this, [this, k] { number_clicked(k); });
        connect(field(k, 5), &FieldEdit::clicked, this, [this, k] { comment_clicked(k); });
        // The list starts at table row 1.
        list_row_index[k] = k;
    }
    // The paging buttons sit 12 pixels below the last row: 70 + 20 * 38 + 12 = 842.
    const int below = kTop + kRows * kPitch + 12;
    BT_Up = page_layout::make_button(canvas(), "BT_Up", "Up", {kColumnX[2], below});
    BT_Down = page_layout::make_button(canvas(), "BT_Down", "Down", {kColumnX[3], below});
    Label3 = page_layout::make_button(canvas(), "Label3", "Home", page_layout::kHome);
    connect(BT_Up, &ClickLabel::clicked, this, &Tparalist::BT_UpClick);
    connect(BT_Down, &ClickLabel::clicked, this, &Tparalist::BT_DownClick);
    connect(Label3, &ClickLabel::clicked, this, &Tparalist::home);
    // Comment links stay off until state reports a checked source.
    enable_comment_links(false);
    connect(&state, &AppState::source_checked, this, &Tparalist::enable_comment_links);

    fit_form_to_screen(*this);
    // Wheel events on the canvas reach eventFilter, which turns them into paging.
    canvas()->installEventFilter(this);
}

void Tparalist::enable_comment_links(bool on) {
    for (int k = 1; k <= kRows; ++k) field(k, 5)->setEnabled(on);
}

QString Tparalist::number_text(int k) const { return field(k, 0)->text(); }

void Tparalist::form_activate() {
    // Paleft/Patop are shared with the search page, which saves its own position into them.
    move(state.Paleft, state.Patop);
    state.actual_page_form = this;
    refill_rows();
}

void Tparalist::form_deactivate() {
    state.Paleft = x();
    state.Patop = y();
}

void Tparalist::refill_rows() { show_rows(false); }

void Tparalist::show_read_rows() { show_rows(true); }

void Tparalist::show_rows(bool quiet) {
    BT_Up->setEnabled(true);
    BT_Down->setEnabled(true);
    // A smaller table loaded since the list was left: its last page, never a list of
    // nothing but empty rows.
    if (first_row() > state.row_count - 1) place_rows(state.row_count - 20);
    refill(quiet);
    // The test reads the shown "Par.No" text, not list_row_index.
    if (number_text(1) == "1") BT_Up->setEnabled(false);
}

QString Tparalist::shown_text(int k, int column) const {
    const int row = list_row_index[k];
    // Rows past the end of grid1 show empty fields, so the tail of the last page can be blank.
    if (row >= state.grid1.rows()) return {};
    return column == kValue ? shown_value(state, row) : state.grid1.cell(column, row);
}

void Tparalist::refill(bool quiet) {
    // "Par.No" first, so a changed "Par.New" stores under the row's new number.
    for (int k = 1; k <= kRows; ++k) {
        const int row = list_row_index[k];
        FieldEdit* value = field(k, kValue);
        // A row counts as typed when its field holds an entry in progress or the row is in an
        // entry on another page.
        const bool typed = value->entry() || state.rows_in_entry.contains(row);
        // A quiet refill leaves the read-only state of a typed row as it is.
        if (!(quiet && typed)) value->setReadOnly(row < state.grid1.rows() && !state.row_editable(row));
        for (int c = 0; c < 6; ++c) {
            // A full refill overwrites every field; a quiet one uses fill_quietly and skips a
            // typed value.
            if (!quiet)
                field(k, c)->fill(shown_text(k, c));
            else if (c != kValue || !typed)
                field(k, c)->fill_quietly(shown_text(k, c));
        }
    }
}

void Tparalist::place_rows(int first) {
    // Paging never leaves parameter 1 behind, even when the table has no parameter 1.
    first = std::max(first, 1);
    // Example: first 30 maps screen rows 1..20 to table rows 30..49.
    for (int k = 1; k <= kRows; ++k) list_row_index[k] = first + k - 1;
}

void Tparalist::set_first_row(int first) {
    place_rows(first);
    refill();
}

void Tparalist::BT_DownClick() {
    // Stops at first_row == row_count - 20: with row_count 100 the list ends at rows 80..99. A
    // blank last row also stops it.
    if (!number_text(kRows).isEmpty() && first_row() < state.row_count - 20) {
        BT_Up->setEnabled(true);
        set_first_row(first_row() + 1);
    } else {
        BT_Down->setEnabled(false);
    }
}

void Tparalist::BT_UpClick() {
    if (number_text(1) != "1" && first_row() > 1) {
        bool tail_filled = true;
        // Down comes back only when rows 16..20 all show a number.
        for (int k = 16; k <= 20; ++k) tail_filled = tail_filled && !number_text(k).isEmpty();
        if (tail_filled) BT_Down->setEnabled(true);
        set_first_row(first_row() - 1);
    } else {
        BT_Up->setEnabled(false);
    }
    // Checked again after the step, since the new first row may now show "1".
    if (number_text(1) == "1") BT_Up->setEnabled(false);
}

void Tparalist::FormMouseWheelDown() {
    // The flag is raised only for the wheel's refill and lowered right after.
    state.skip_limit_check = true;
    if (!number_text(kRows).isEmpty() && first_row() < state.row_count - 20) {
        BT_Up->setEnabled(true);
        // Same test as BT_DownClick, made before a five-row step: from first row 79 of a 100-row
        // table the list moves to 84.
        set_first_row(first_row() + 5);
    } else {
        BT_Down->setEnabled(false);
    }
    state.skip_limit_check = false;
}

void Tparalist::FormMouseWheelUp() {
    state.skip_limit_check = true;
    const QString first = number_text(1);
    if (first != "1" && first_row() > 1) {
        BT_Down->setEnabled(true);
        // Near the top it steps by one: a first row showing "4" moves one row and one showing "9"
        // moves five. place_rows also keeps the start at 1 or above.
        const bool near_top = first == "2" || first == "3" || first == "4" || first == "5";
        set_first_row(first_row() - (near_top ? 1 : 5));
    } else {
        BT_Up->setEnabled(false);
    }
    state.skip_limit_check = false;
}

void Tparalist::value_changed(int k, const QString& text) {
    const QString number = number_text(k);
    if (number.isEmpty()) return;
    // The number comes from the "Par.No" text, not from list_row_index, so a text that does not
    // convert stores nothing.
    const auto n = state.to_integer(number);
    if (!n) return;
    // The lambda gives store_field_text what the row shows of the table now.
    store_field_text(state, *field(k, 2), *n, text, Store::HexClear, [this, k] { return shown_text(k, kValue); });
}

void Tparalist::value_double_clicked(int k) {
    const QString text = field(k, 2)->text();
    // Read-only values and texts without a leading '$' open nothing; a failed conversion stops as
    // well.
    if (!text.startsWith('$') || field(k, 2)->isReadOnly()) return;
    const auto v = state.to_integer(text);
    if (!v) return;
    if (open_bit_mask) open_bit_mask(*v, number_text(k));
}

void Tparalist::number_clicked(int k) {
    if (number_text(k).isEmpty()) return;
    // Does nothing when no "HTML_Page" window exists.
    if (auto* help = windows.get<THTML_Page>("HTML_Page")) help->open_parameter_help(number_text(k));
}

void Tparalist::comment_clicked(int k) {
    if (number_text(k).isEmpty()) return;
    if (open_parameter_page) open_parameter_page(number_text(k));
}

void Tparalist::home() {
    // The "Form2" window is hidden together with the list.
    windows.hide("Form2");
    hide();
    windows.open(WindowRole::Home);
}

void Tparalist::closeEvent(QCloseEvent* e) {
    // The close goes ahead, and the Home window is opened in its place.
    e->accept();
    windows.open(WindowRole::Home);
}

bool Tparalist::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Wheel) {
        // A negative delta pages down and a positive one pages up. Every wheel event is consumed,
        // including one with delta 0.
        const int dy = static_cast<QWheelEvent*>(e)->angleDelta().y();
        if (dy < 0) FormMouseWheelDown();
        if (dy > 0) FormMouseWheelUp();
        return true;
    }
    return Form::eventFilter(watched, e);
}
