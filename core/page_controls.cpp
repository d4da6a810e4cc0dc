/*
 * Implements the page widgets that show and edit grid1's value column, together with the
 * bookkeeping for typed entries. A programmatic change stores through store_value at once. While
 * the user types, a TypedEntry records each row's starting, restorable and own values, and holds
 * those rows from the tracker through rows_in_entry. When the entry ends it is either refused,
 * putting every row back, or accepted, showing its boxes and checking limits. A FillPass carries
 * one refresh and reports only its first conversion error. Bit labels, reaction blocks and bit
 * choices paint from a row's word and store the whole word back through store_word.
 */
#include "core/page_controls.h"

#include "core/form.h"
#include "core/model/app_state.h"
#include "core/model/float_text.h"
#include "core/model/integer_text.h"
#include "core/model/parameter_file.h"
#include "core/model/tracker.h"
#include "core/windows.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <algorithm>
#include <utility>

// HexClear and HexSet both go through the state's store, passing false or true; Direct writes the
// cell with no check at all.
void store_value(AppState& state, int row, const QString& text, Store how) {
    switch (how) {
    case Store::HexClear:
        state.store_parameter_value(text, row, false);
        break;
    case Store::HexSet:
        state.store_parameter_value(text, row, true);
        break;
    case Store::Direct:
        state.grid1.set_cell(kValue, row, text);
        break;
    }
}

// True only when the cell afterwards holds exactly the text built. A store that refused or altered
// the value gives false, and callers stop there.
bool store_word(AppState& state, int row, int value, Store how) {
    const QString text = integer_text::word_text(value);
    store_value(state, row, text, how);
    return state.grid1.cell(kValue, row) == text;
}

// The entry lists itself in open_entries when built and removes itself in the destructor.
TypedEntry::TypedEntry(AppState& state, FieldEdit& field, std::function<QString()> shown)
    : state_(state), field_(field), shown_(std::move(shown)) {
    state_.open_entries.append(this);
}

// Reuses the entry already open on the field, so every keystroke of one entry adds to the same
// rows. A new entry is handed to the field in a unique_ptr, so the field owns it.
TypedEntry& TypedEntry::of(AppState& state, FieldEdit& field, std::function<QString()> shown) {
    if (TypedEntry* e = open(field)) return *e;
    auto* e = new TypedEntry(state, field, std::move(shown));
    field.open_entry(std::unique_ptr<FieldEdit::Entry>(e));
    return *e;
}

// Null when the field has no entry or holds an entry of another kind, such as a SinkField's.
TypedEntry* TypedEntry::open(FieldEdit& field) { return dynamic_cast<TypedEntry*>(field.entry()); }

// release also runs here, so an entry that is destroyed never leaves its rows held from the
// tracker.
TypedEntry::~TypedEntry() {
    state_.open_entries.removeOne(this);
    release();
}

void TypedEntry::end_now() { field_.finish_entry(); }

void TypedEntry::release() {
    // std::exchange makes release take effect once: a second call finds released_ already true and
    // returns.
    if (std::exchange(released_, true)) return;
    // One removeOne per row matches the single append that row() makes when the row first joins
    // the entry.
    for (const Row& r : rows_) state_.rows_in_entry.removeOne(r.n);
}

// The first touch of a row records its current value as began, restore and mine, and holds the row
// from the tracker.
TypedEntry::Row& TypedEntry::row(int n) {
    const QString& now = state_.grid1.cell(kValue, n);
    auto it = std::find_if(rows_.begin(), rows_.end(), [n](const Row& r) { return r.n == n; });
    if (it != rows_.end()) {
        // Written by another since the entry's last write: what a put-back restores now.
        if (now != it->mine) it->restore = it->mine = now;
        return *it;
    }
    rows_.push_back({.n = n, .began = now, .restore = now, .mine = now});
    state_.rows_in_entry.append(n);
    return rows_.back();
}

// Resets the row's verdict (checked, box, refused) for a new write, while its three recorded
// values stay.
TypedEntry::Row& TypedEntry::fresh(int n) {
    Row& r = row(n);
    r = {.n = n, .began = r.began, .restore = r.restore, .mine = r.mine};
    return r;
}

// True when something other than this entry has written the cell since the entry's own last write.
bool TypedEntry::written_since(const Row& r) const { return state_.grid1.cell(kValue, r.n) != r.mine; }

void TypedEntry::store(int n, const QString& text, Store how) {
    // Kept as an index rather than a reference, so the row is still found if rows_ grows during
    // the store.
    const auto i = &fresh(n) - rows_.data();
    bool checked = false;
    std::optional<Box> box;
    if (how != Store::Direct) {
        // store_quietly returns a verdict instead of showing its message, so the entry can keep
        // the box until it ends.
        const AppState::StoreVerdict v = state_.store_quietly(text, n, how == Store::HexSet);
        // The store's hex path checks no limits, but a "$" value typed into a decimal field
        // is checked like the number it stands for.
        checked = v.checks_limits || (how == Store::HexClear && !state_.grid1.is_hex(n));
        if (!v.message.isEmpty()) box = Box{Dialogs::Kind::Plain, v.message};
    } else {
        store_value(state_, n, text, how);
    }
    Row& r = rows_[i];
    r.checked = checked;
    r.box = box;
    // Any message marks the row as refused, so end() puts the whole entry back.
    r.refused = box.has_value();
    // mine records what the store really left in the cell, which can differ from the text typed.
    r.mine = state_.grid1.cell(kValue, n);
}

// Runs the caller's own writes, such as a byte write, and records the cell they leave as the
// entry's value.
void TypedEntry::write(int n, const std::function<void()>& writes) {
    const auto i = &fresh(n) - rows_.data();
    writes();
    rows_[i].mine = state_.grid1.cell(kValue, n);
}

// Records a refusal and writes nothing, so the cell keeps its value and end() shows the box, then
// puts the entry back.
void TypedEntry::refuse(int n, Box box) {
    Row& r = fresh(n);
    r.box = std::move(box);
    r.refused = true;
}

// Unlike refuse, the row's verdict stays and only its box changes, so the message shows at the end
// without a put-back.
void TypedEntry::adjust(int n, Box box) { row(n).box = std::move(box); }

namespace {
// What refuses a text the save would not write. An emptied word has no text to name, so
// the box names its parameter.
Box unsaved_box(const ParameterTable& table, int n, const QString& text) {
    // A decimal row gets an error box with the conversion error; a hex row gets a plain box.
    if (!table.is_hex(n)) return {Dialogs::Kind::Error, integer_text::conversion_error(n, text)};
    return {Dialogs::Kind::Plain, text.isEmpty() ? integer_text::about_parameter(n, "This value is invalid")
                                                 : AppState::invalid_hex_report(text)};
}
}  // namespace

// Ends in one of three ways. Refused: only the first refused row's box shows, and every row goes
// back. Written over: the field's change runs again. Accepted: every row's box shows, checked rows
// get a limit check, and the field refills if any box was shown.
void TypedEntry::end() {
    // A text the save would not write is refused like any other, so the table can always be
    // saved. What the entry wrote is judged, whatever was written over it since.
    for (Row& r : rows_) {
        if (r.refused || save_takes_value(state_.grid1, r.n, r.mine)) continue;
        r.refused = true;
        r.box = unsaved_box(state_.grid1, r.n, r.mine);
    }
    // Only the first refused row's box is shown, however many rows were refused.
    const auto refused = std::find_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.refused; });
    if (refused != rows_.end()) {
        state_.dialogs.show_message(refused->box->kind, refused->box->text);
        put_back();
        return;
    }
    // The tracker may book the rows while a warning is open.
    release();
    // note_act runs for each row only once the entry has been accepted.
    for (const Row& r : rows_) state_.note_act(r.n);
    if (std::any_of(rows_.begin(), rows_.end(), [this](const Row& r) { return written_since(r); })) {
        // Written over since the last keystroke: the text typed goes in again, as a fill's
        // would, and says what that has to say.
        field_.rerun_change();
        return;
    }
    bool adjusted = false;
    for (const Row& r : rows_) {
        if (r.box) state_.dialogs.show_message(r.box->kind, r.box->text);
        adjusted = adjusted || r.box.has_value();
        if (r.checked) state_.check_parameter_limits(r.n);
    }
    // The refill shows the value that was stored instead of the text typed, whenever a message
    // adjusted it.
    if (adjusted) show_table();
}

// Rows no one wrote over since the entry's last write get their restore value back. The rows are
// released before booking, so the tracker no longer skips them.
void TypedEntry::put_back() {
    // Written over meanwhile (the box was open while the link wrote): that value stays.
    for (const Row& r : rows_)
        if (!written_since(r)) state_.grid1.set_cell(kValue, r.n, r.restore);
    release();
    // Such a row is booked from what it held when the entry began, as its writer would have
    // booked it, had the entry not held the row.
    QList<std::pair<int, QString>> written;
    for (const Row& r : rows_)
        if (state_.grid1.cell(kValue, r.n) != r.began) written.append({r.n, r.began});
    // Booking happens only while Timer3 runs. Example: a row began at 5, 7 was typed, and the link
    // wrote 9 meanwhile. The row keeps 9 and is booked as changed from 5 to 9.
    if (!written.isEmpty() && state_.Timer3.isActive()) track_changes_from(state_, written);
    show_table();
}

void TypedEntry::show_table() {
    // What the entry had to say is said: what the field shows again says nothing more.
    const QScopedValueRollback quiet(state_.skip_limit_check, true);
    field_.fill(shown_());
}

void store_field_text(AppState& state, FieldEdit& field, int row, const QString& text, Store how,
                      const std::function<QString()>& shown) {
    // While typing, the store goes through the field's entry, and its verdict waits for the entry
    // to end; otherwise the value is stored at once.
    if (field.typing())
        TypedEntry::of(state, field, shown).store(row, text, how);
    else
        store_value(state, row, text, how);
}

std::optional<int> FillPass::integer(int row, const QString& text) {
    const auto v = integer_text::parse(text);
    // fail reports only the first error of a pass, so a refresh with many bad cells shows a single
    // box.
    if (!v) fail(integer_text::conversion_error(row, text));
    return v;
}

std::optional<long double> FillPass::number(int row, const QString& text) {
    // The text is read with the system locale's decimal point.
    const auto v = float_text::parse(text, QLocale::system().decimalPoint().at(0));
    if (!v) fail(integer_text::about_parameter(row, float_text::conversion_error(text)));
    return v;
}

void FillPass::fail(const QString& message) {
    if (!failed_) dialogs_.error(message);
    // failed_ stays set for the rest of the pass, so later failures show no further box.
    failed_ = true;
}

std::optional<int> value_integer(AppState& state, int row) {
    return state.to_integer(row, state.grid1.cell(kValue, row));
}

QString shown_value(const AppState& state, int row) {
    return state.row_given(row) ? state.grid1.cell(kValue, row) : QString("n.a.");
}

QString limits_hint(const ParameterTable& table, int row) {
    return "Min." + table.cell(kMinimum, row) + " / Max. " + table.cell(kMaximum, row);
}

std::optional<int> device_type_code(const AppState& state, FillPass& pass) {
    // Gives the low byte of row 161's value. A text that does not read as an integer reports its
    // conversion error through the pass and gives nothing.
    const QString& text = state.grid1.cell(kValue, 161);
    if (!pass.integer(161, text)) return std::nullopt;
    return byte_of(text, ParameterByte::Low);
}

// Open only when the table has at least 202 rows.
bool ExtendedParameterGate::open(const AppState& state) { return state.row_count >= 202; }

void style_field(FieldEdit* f, QColor text, QColor ground) {
    f->setFrame(false);
    QPalette p = f->palette();
    p.setColor(QPalette::Base, ground);
    p.setColor(QPalette::Text, text);
    f->setPalette(p);
}

namespace {
// "n.a.": behind a closed gate, or over a row nobody gave, which a save would not write.
bool not_available(ExtendedParameterGate::Variant gate, int row, const AppState& state) {
    return (gate != ExtendedParameterGate::None && !ExtendedParameterGate::open(state)) || !state.row_given(row);
}
// A field emptied because its cell could not be read stores nothing.
void empty_quietly(FieldEdit* f) {
    const QSignalBlocker quiet(f);
    f->clear();
}
}  // namespace

ValueField::ValueField(AppState& state, QWidget* parent) : FieldEdit(parent), state_(state) {
    style_field(this, page_colour::yellow);
    connect(this, &FieldEdit::changed, this, &ValueField::changed_text);
}

void ValueField::fill() {
    fill_text();
    fill_hint();
}

// The field stays read-only for good, because fill_text keeps locked_ in its test.
void ValueField::lock() {
    locked_ = true;
    setReadOnly(true);
    style_field(this, Qt::white);
}

void ValueField::fill_text() {
    // "n.a." is no value: a number typed over it would go into a row the set does not have.
    const bool shut = not_available(gate, row(), state_);
    // Read-only when locked, not available or not editable; a later fill makes it writable again
    // unless lock() ran.
    setReadOnly(locked_ || shut || !state_.row_editable(row()));
    FieldEdit::fill(shut ? QString("n.a.") : state_.grid1.cell(kValue, row()));
}

void ValueField::fill_hint() {
    // No tooltip when hint is off or the row shows "n.a.".
    setToolTip(hint && !not_available(gate, row(), state_) ? limits_hint(state_.grid1, row()) : QString());
}

void ValueField::changed_text(const QString& text) {
    // A closed gate or a row that is not editable stores nothing, whatever text was typed.
    if (gate == ExtendedParameterGate::Gated && !ExtendedParameterGate::open(state_)) return;
    if (!state_.row_editable(row())) return;
    // The shown lambda reads the cell when the field refills, so a put-back or an adjustment shows
    // the value as it stands at that moment.
    store_field_text(state_, *this, row(), text, store, [this] { return state_.grid1.cell(kValue, row()); });
}

// A SinkField's own entry. When it ends, the served field's entry ends too, and the sink goes back
// to its laid-out text.
struct SinkField::Entry final : FieldEdit::Entry {
    explicit Entry(SinkField& sink) : sink(sink) {}
    void end() override {
        if (sink.served_) sink.served_->finish_entry();
        sink.fill_quietly(sink.laid_out_);
    }
    SinkField& sink;
};

SinkField::SinkField(const QString& laid_out, QWidget* parent) : FieldEdit(parent), laid_out_(laid_out) {
    style_field(this, Qt::white);
    setText(laid_out_);
    connect(this, &FieldEdit::changed, this, &SinkField::changed_text);
}

void SinkField::serve(FieldEdit* field) { served_ = field; }

// Without a served field the sink does nothing. Typed changes open the sink's entry once and
// replay the served field's change as typed; other changes replay it at once.
void SinkField::changed_text() {
    if (!served_) return;
    if (!typing()) {
        served_->rerun_change();
        return;
    }
    if (!entry()) open_entry(std::make_unique<Entry>(*this));
    served_->rerun_typed_change();
}

ReferenceField::ReferenceField(AppState& state, QWidget* parent) : FieldEdit(parent), state_(state) {
    style_field(this, Qt::white);
    setReadOnly(true);
}

// With a formula, multiplies the values of its rows and then applies the multiplier and divisor.
// Example: rows holding 2 and 3, multiplier 10 and divisor 4 give 2 * 3 * 10 / 4 = 15. A formula
// row not given shows "n.a." instead.
void ReferenceField::fill(FillPass& pass) {
    if (!formula) {
        FieldEdit::fill(shown_value(state_, row()));
        return;
    }
    long double result = 1;
    for (int r : formula->rows) {
        if (!state_.row_given(r)) {
            FieldEdit::fill(shown_value(state_, r));
            return;
        }
        const auto v = pass.number(r, state_.grid1.cell(kValue, r));
        if (!v) {
            // This device's text as it stands may stay; anything older may not.
            if (!pass.shows_as_it_stands(this)) empty_quietly(this);
            return;
        }
        result *= *v;
    }
    result = result * formula->multiplier / formula->divisor;
    FieldEdit::fill(float_text::general(result, QLocale::system().decimalPoint().at(0)));
}

ByteField::ByteField(AppState& state, QWidget* parent) : FieldEdit(parent), state_(state) {
    style_field(this, page_colour::yellow);
    set_typed_length(3);
    connect(this, &FieldEdit::changed, this, &ByteField::changed_text);
}

void ByteField::fill(FillPass& pass) {
    // Reset at each fill, so a refused typed value stops being mirrored once the table is shown
    // again.
    refused_ = false;
    if (not_available(gate, row, state_)) {
        setReadOnly(true);
        fill_quietly("n.a.");
        return;
    }
    const QString& text = state_.grid1.cell(kValue, row);
    // An empty cell gives no byte and no error, so the field shows empty and read-only.
    const auto b = text.isEmpty() ? std::nullopt : byte_of(text, byte);
    if (!text.isEmpty() && !b) pass.integer(row, text);  // its conversion error
    // Read-only whenever no byte could be read, so a word that cannot be read is never overwritten
    // byte by byte.
    setReadOnly(!b || !state_.row_editable(row));
    fill_quietly(b ? QString::number(*b) : QString());
}

// The byte as the cell holds it, or empty when it cannot be read.
QString ByteField::stored_text() const {
    const auto b = byte_of(state_.grid1.cell(kValue, row), byte);
    return b ? QString::number(*b) : QString();
}

// After a refused or failed write the stored byte is mirrored instead of the field's text.
QString ByteField::mirrored_text() const { return refused_ ? stored_text() : text(); }

void ByteField::changed_text(const QString& text) {
    if (isReadOnly()) return;
    // refused_ stays true until a write succeeds, so a refusal leaves it set.
    refused_ = true;
    // An emptied field counts as 0.
    const auto number = text.isEmpty() ? std::optional<int>(0) : integer_text::parse(text);
    std::optional<Box> refusal;
    // Text that does not parse gets an error box; a number outside 0..255 gets kRange. For
    // example, 300 is refused, and an emptied field writes 0.
    if (!number)
        refusal = Box{Dialogs::Kind::Error, integer_text::conversion_error(text)};
    else if (*number < 0 || *number > 255)
        refusal = Box{Dialogs::Kind::Plain, kRange};
    const auto write = [&] { refused_ = !write_parameter_byte(state_, row, byte, *number); };
    // While typing, the refusal or the write is recorded on the entry, so any box shows only when
    // the entry ends.
    if (typing()) {
        TypedEntry& entry = TypedEntry::of(state_, *this, [this] { return stored_text(); });
        if (refusal)
            entry.refuse(row, *refusal);
        else
            entry.write(row, write);
        return;
    }
    if (refusal) {
        state_.dialogs.show_message(refusal->kind, refusal->text);
        // A number out of range refills the field with the stored byte; text that does not parse
        // stays as typed.
        if (number) fill_quietly(stored_text());
        return;
    }
    write();
}

HatchCover::HatchCover(QWidget* parent) : QWidget(parent) {}

void HatchCover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(220, 220, 220), 1));
    p.setBrush(QBrush(Qt::black, Qt::DiagCrossPattern));
    // The half-pixel inset puts the 1-pixel pen on whole pixels, inside the widget's rect.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// The cover takes every click that lands on it, so nothing beneath answers.
void HatchCover::mousePressEvent(QMouseEvent* e) { e->accept(); }
void HatchCover::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }
void HatchCover::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }

BitFrame::BitFrame(QWidget* parent, QColor fill, bool framed) : QWidget(parent), fill_(fill), framed_(framed) {
    // Transparent to the mouse, so clicks pass through the frame to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BitFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(framed_ ? QPen(Qt::white, 3) : QPen(Qt::NoPen));
    p.setBrush(fill_.isValid() ? QBrush(fill_) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 10, 10);
}

// The shadow is a second label with the same caption, stacked under this one and placed at
// kShadowOffset by set_geometry. Clicks on the shadow also run click() until
// set_shadow_clicks(false) is called.
BitToggleLabel::BitToggleLabel(AppState& state, const QString& name, const QString& shadow_name, const QString& caption,
                               QWidget* parent, QColor shadow_colour)
    : ClickLabel(caption, parent), state_(state) {
    setObjectName(name);
    setTextFormat(Qt::PlainText);
    set_text_colour(this, page_colour::layout_red);
    setCursor(Qt::PointingHandCursor);
    shadow = new ClickLabel(caption, parent);
    shadow->setObjectName(shadow_name);
    shadow->setTextFormat(Qt::PlainText);
    set_text_colour(shadow, shadow_colour);
    shadow->stackUnder(this);
    connect(this, &ClickLabel::clicked, this, &BitToggleLabel::click);
    set_shadow_clicks(true);
}

void BitToggleLabel::click() {
    // An on_click handler replaces toggling entirely.
    if (on_click)
        on_click();
    else
        toggle();
}

void BitToggleLabel::set_colour(QColor c) { set_text_colour(this, c); }

QColor BitToggleLabel::colour() const { return palette().color(QPalette::WindowText); }

void BitToggleLabel::set_geometry(const QRect& r) {
    setGeometry(r);
    shadow->setGeometry(r.translated(kShadowOffset));
}

void BitToggleLabel::set_shown(bool on) {
    setVisible(on);
    shadow->setVisible(on);
}

void BitToggleLabel::set_shadow_clicks(bool on) {
    // Disconnecting first means that two calls with true never connect the shadow twice.
    disconnect(shadow_click_);
    if (on) shadow_click_ = connect(shadow, &ClickLabel::clicked, this, &BitToggleLabel::click);
    shadow->setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void BitToggleLabel::show_state(bool set) {
    set_text_colour(this, set ? page_colour::lime : grey);
    if (cover) cover->setVisible(!set);
    if (on_state) on_state(set);
}

void BitToggleLabel::show_given(bool given) { setCursor(given ? Qt::PointingHandCursor : Qt::ArrowCursor); }

void BitToggleLabel::paint(FillPass& pass) {
    const int r = row();
    show_given(state_.row_editable(r));
    // A bit of a row nobody gave is none: it shows clear.
    if (!state_.row_given(r)) {
        show_state(false);
        return;
    }
    const QString& text = state_.grid1.cell(kValue, r);
    // An empty cell leaves the label as it was last painted.
    if (text.isEmpty()) return;
    // A word that cannot be read shows the bit clear, not what another device had.
    const auto word = pass.integer(r, text);
    show_state(word && (*word & bit));
}

// Toggles by colour: a grey label sets the bit, and any other colour clears it. The whole word is
// stored back; for example, word 0x0005 with lit bit 0x0004 gives 0x0001.
void BitToggleLabel::toggle() {
    const int r = row();
    if (!state_.row_editable(r)) return;
    const auto word = value_integer(state_, r);
    if (!word) return;
    const bool set = colour() == grey;
    const int value = set ? (*word | bit) : (*word & (0xFFFF ^ bit));
    // Always "$" and four digits, whatever the cell held before; the label shows only what
    // the word holds.
    if (!store_word(state_, r, value, store)) return;
    // note_act and the new state follow only when the store kept the word exactly as built.
    state_.note_act(r);
    show_state(set);
}

QFont bit_label_font() { return pixel_font("Tahoma", 19, true); }

const std::array<QString, 8>& reaction_captions() {
    static const std::array<QString, 8> captions = {"Operating",  "Trip",          "Deexcitation", "Engine Stop",
                                                    "Local Quit", "Start Passing", "Block",        "BusBarBlock"};
    return captions;
}

ReactionBlock::ReactionBlock(AppState& state, const QString& cover_name, const std::array<Label, 8>& labels,
                             const std::array<int, 8>& order, QWidget* parent, QColor shadow_colour,
                             QColor operating_fill)
    : QWidget(parent), state_(state) {
    resize(kCover);
    const QFont font = bit_label_font();
    // A bit's slot is its position in order. Slots run four to a row and overlap by one pixel, so
    // neighbouring frames share a border; slot 5 sits in column 1 of row 1.
    auto slot_rect = [&](int bit_index) {
        const int slot = int(std::find(order.begin(), order.end(), bit_index) - order.begin());
        return QRect(QPoint((slot % 4) * (kFrame.width() - 1), (slot / 4) * (kFrame.height() - 1)), kFrame);
    };
    auto make = [&](int i) {
        auto* frame = new BitFrame(this, i == 0 ? operating_fill : QColor());
        frame->setGeometry(slot_rect(i));
        auto* l = new BitToggleLabel(state_, labels[i].name, labels[i].shadow, labels[i].caption, this, shadow_colour);
        l->setFont(font);
        l->shadow->setFont(font);
        l->setAlignment(Qt::AlignCenter);
        l->shadow->setAlignment(Qt::AlignCenter);
        l->set_geometry(slot_rect(i).adjusted(3, 3, -5, -5));
        // Label i stands for bit i of the row's word, so Operating is bit 0, value 1.
        l->bit = 1 << i;
        labels_[i] = l;
    };
    // Frames and the seven reactions beneath the cover, "Operating" above it.
    for (int i = 1; i < 8; ++i) make(i);
    cover_ = new HatchCover(this);
    cover_->setObjectName(cover_name);
    cover_->setGeometry(QRect(QPoint(0, 0), kCover));
    make(0);
    // Only Operating drives the cover: while its bit is clear, the cover lies over the other
    // seven.
    labels_[0]->cover = cover_;
}

// Every label gets the same row source, store mode and grey; extra_bits are not touched here.
void ReactionBlock::bind(RowSource row, Store store, QColor grey) {
    row_ = row;
    for (BitToggleLabel* l : labels_) {
        l->row = row;
        l->store = store;
        l->grey = grey;
    }
}

void ReactionBlock::paint(FillPass& pass) {
    const int r = row_();
    const bool given = state_.row_given(r);
    const bool clicked = state_.row_editable(r);
    for (BitToggleLabel* l : labels_) l->show_given(clicked);
    for (BitToggleLabel* l : extra_bits) l->show_given(clicked);
    const QString& text = state_.grid1.cell(kValue, r);
    // A given row with an empty cell updates only the cursors, and the bits keep their last
    // painting.
    if (given && text.isEmpty()) return;
    // A word that cannot be read, or of a row nobody gave, shows every bit clear and the
    // cover, not what another device had.
    const int word = given ? pass.integer(r, text).value_or(0) : 0;
    for (BitToggleLabel* l : labels_) l->show_state(word & l->bit);
    for (BitToggleLabel* l : extra_bits) l->show_state(word & l->bit);
}

ChoiceGroup::ChoiceGroup(const QString& panel, const std::vector<Option>& options, QWidget* parent, int* bound)
    : QFrame(parent), bound_(bound) {
    setObjectName(panel);
    if (!panel.isEmpty()) setFrameShape(QFrame::StyledPanel);
    const QFont font = pixel_font("Tahoma", 17, true);
    QRect all;
    // A radio without a position of its own (x below 0) is placed after the previous one, 16
    // pixels on, starting at x 8.
    int x = 8;
    for (const Option& o : options) {
        auto* r = new QRadioButton(o.caption, this);
        r->setObjectName(o.radio);
        r->setFont(font);
        set_text_colour(r, Qt::white);  // the caption, and the dot of the checked radio
        QPalette p = r->palette();
        p.setColor(QPalette::Base, page_colour::field_ground);
        r->setPalette(p);
        r->adjustSize();
        r->move(o.at.x() >= 0 ? o.at : QPoint(x, 4));
        x = r->x() + r->width() + 16;
        all |= r->geometry();
        radios.push_back(r);
        values_.push_back(o.value);
    }
    // The group is sized to the union of its radios plus a small margin.
    resize(all.right() + 9, all.bottom() + 5);
    // Loose radios spread over a sub-page: the group takes only their clicks, not those of the
    // controls between them.
    if (panel.isEmpty()) {
        QRegion mask;
        for (QRadioButton* r : radios) mask += r->geometry();
        setMask(mask);
    }
    // An unbound group starts with its first radio checked; a bound group leaves all radios
    // unchecked until show_choice runs.
    if (!bound_ && !radios.empty()) radios.front()->setChecked(true);
    // The set is shown when a radio becomes checked, by a click or by the program; a click
    // on the radio already checked runs nothing.
    for (int i = 0; i < int(radios.size()); ++i)
        connect(radios[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on) return;
            // A bound group writes the chosen option's value, not its index, into the bound int.
            if (bound_) *bound_ = values_[i];
            paint_captions();
            emit selected(i);
        });
}

// Bound: the index of the option whose value the int holds, or -1 when none matches. Unbound: the
// checked radio, or 0 when none is checked.
int ChoiceGroup::set() const {
    if (bound_) {
        const auto it = std::find(values_.begin(), values_.end(), *bound_);
        return it == values_.end() ? -1 : int(it - values_.begin());
    }
    for (int i = 0; i < int(radios.size()); ++i)
        if (radios[i]->isChecked()) return i;
    return 0;
}

// Checks the radio through its signal, so toggled runs, writes the bound int and emits selected.
void ChoiceGroup::choose(int set) { radios.at(set)->setChecked(true); }

void ChoiceGroup::colour_captions(QColor grey) {
    grey_ = grey;
    paint_captions();
}

void ChoiceGroup::paint_captions() {
    // Captions keep their colours until colour_captions has supplied a grey.
    if (!grey_) return;
    for (QRadioButton* r : radios) set_text_colour(r, r->isChecked() ? page_colour::lime : *grey_);
}

// Shows set() without emitting selected or writing the bound int. An index of -1 leaves every
// radio unchecked.
int ChoiceGroup::show_choice() {
    const int index = set();
    for (int i = 0; i < int(radios.size()); ++i) {
        const QSignalBlocker quiet(radios[i]);
        // An exclusive radio cannot be unchecked by the program: lift the rule for it.
        radios[i]->setAutoExclusive(false);
        radios[i]->setChecked(i == index);
        radios[i]->setAutoExclusive(true);
    }
    paint_captions();
    return index;
}

StandardPrealarmPair::StandardPrealarmPair(const QString& panel, const QString& first_name, const QString& second_name,
                                           const QString& first_caption, const QString& second_caption, QWidget* parent)
    : ChoiceGroup(panel, {{first_name, first_caption}, {second_name, second_caption}}, parent),
      first(radios[0]),
      second(radios[1]) {}

BitChoice::BitChoice(AppState& state, QObject* parent) : QObject(parent), state_(state) {}

void BitChoice::show_chosen(int index) {
    // The chosen option turns lime and every other option turns grey.
    for (int i = 0; i < int(options.size()); ++i) options[i].label->set_colour(i == index ? page_colour::lime : grey);
}

void BitChoice::paint(FillPass& pass) {
    const int r = row();
    for (Option& o : options) o.label->show_given(state_.row_editable(r));
    if (!state_.row_given(r)) {
        // Nothing is chosen in a row nobody gave.
        for (Option& o : options) o.label->set_colour(grey);
        return;
    }
    const QString& text = state_.grid1.cell(kValue, r);
    if (!text.isEmpty()) {
        // A word that cannot be read shows no bit set, not what another device had.
        const int word = pass.integer(r, text).value_or(0);
        // show_chosen greys every other option, so when several bits are set, the last of them in
        // options order stays lime.
        for (int i = 0; i < int(options.size()); ++i) {
            if (!options[i].bit) continue;
            if (word & options[i].bit)
                show_chosen(i);
            else
                options[i].label->set_colour(grey);
        }
    }
    // Whether the cell was empty or not: the option without a bit once no other is chosen.
    const bool none = std::all_of(options.begin(), options.end(),
                                  [this](const Option& o) { return !o.bit || o.label->colour() == grey; });
    if (!none) return;
    for (Option& o : options)
        if (!o.bit) o.label->set_colour(page_colour::lime);
}

// Sets the chosen option's bit, then clears each other option's bit, storing after every step, so
// a refusal stops partway. Example: word 0x0003 and a choice of bit 0x4 beside options 0x1 and 0x2
// store 0x7, then 0x6, then 0x4. An option already lime stores nothing unless stores_when_chosen
// is set.
void BitChoice::choose(int index) {
    const int r = row();
    if (!state_.row_editable(r)) return;
    const auto word = value_integer(state_, r);
    if (!word) return;
    const Option& own = options.at(index);
    const bool chosen = own.label->colour() == page_colour::lime;
    if (!chosen || own.stores_when_chosen) {
        const auto stored = [&](int w) {
            if (!store_word(state_, r, w, store)) return false;
            state_.note_act(r);
            return true;
        };
        int w = *word;
        if (own.bit && !stored(w |= own.bit)) return;
        for (const Option& o : options) {
            if (!o.bit || &o == &own) continue;
            if (!stored(w &= (0xFFFF ^ o.bit))) return;
        }
    }
    // Reached also when nothing was stored, for example when the option was already chosen.
    show_chosen(index);
}

LinkLabel::LinkLabel(Windows& windows, const QString& caption, const QString& t, QWidget* parent)
    : ClickLabel(caption, parent), target(t), windows_(windows) {
    setTextFormat(Qt::PlainText);
    set_text_colour(this, page_colour::orange);
    // The hand cursor appears only when there is a target here or an action from set_then.
    if (!target.isEmpty()) setCursor(Qt::PointingHandCursor);
    connect(this, &ClickLabel::clicked, this, &LinkLabel::follow);
}

void LinkLabel::set_then(std::function<void()> action) {
    then_ = std::move(action);
    if (then_) setCursor(Qt::PointingHandCursor);
}

// A failed open skips then_ as well, so no action runs after a page that could not open.
void LinkLabel::follow() {
    if (!target.isEmpty()) {
        QWidget* from = window();
        // A page not built yet opens nothing, and this page stays as it is.
        if (!windows_.open(target)) return;
        // When the target is the link's own window, that window stays visible.
        if (from != windows_.find(target)) from->hide();
    }
    if (then_) then_();
}
