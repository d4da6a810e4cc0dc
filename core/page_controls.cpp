#include "core/page_controls.h"

#include "core/form.h"
#include "core/model/app_state.h"
#include "core/model/float_text.h"
#include "core/model/integer_text.h"
#include "core/windows.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>

void store_value(AppState& state, int row, const QString& text, Store how) {
    switch (how) {
    case Store::HexClear: state.store_parameter_value(text, row, false); break;
    case Store::HexSet: state.store_parameter_value(text, row, true); break;
    case Store::Direct: state.grid1.set_cell(kValue, row, text); break;
    }
}

void store_field_text(AppState& state, FieldEdit& field, int row, const QString& text, Store how) {
    // Only the decimal path of the store checks the limits.
    const bool checked = how == Store::HexClear && !text.contains('$') && !state.skip_limit_check;
    if (!field.typing() || !checked) {
        field.at_entry_end({});
        store_value(state, row, text, how);
        return;
    }
    field.at_entry_end([&state, row] { state.check_parameter_limits(row); });
    field.hold_entry(true);
    state.skip_limit_check = true;
    store_value(state, row, text, how);
    state.skip_limit_check = false;
    field.hold_entry(false);
}

std::optional<int> FillPass::integer(const QString& text) {
    const auto v = integer_text::parse(text);
    if (!v) fail(integer_text::conversion_error(text));
    return v;
}

std::optional<long double> FillPass::number(const QString& text) {
    const auto v = float_text::parse(text, QLocale::system().decimalPoint().at(0));
    if (!v) fail(float_text::conversion_error(text));
    return v;
}

void FillPass::fail(const QString& message) {
    if (!failed_) dialogs_.error(message);
    failed_ = true;
}

QString limits_hint(const ParameterTable& table, int row) {
    return "Min." + table.cell(kMinimum, row) + " / Max. " + table.cell(kMaximum, row);
}

bool ExtendedParameterGate::open(const AppState& state) { return state.row_count >= 202; }

namespace {
void style_field(FieldEdit* f, QColor text) {
    f->setFrame(false);
    QPalette p = f->palette();
    p.setColor(QPalette::Base, page_colour::field_ground);
    p.setColor(QPalette::Text, text);
    f->setPalette(p);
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

void ValueField::fill_text() {
    const bool closed = gate != ExtendedParameterGate::None && !ExtendedParameterGate::open(state_);
    FieldEdit::fill(closed ? QString("n.a.") : state_.grid1.cell(kValue, row()));
}

void ValueField::fill_hint() {
    const bool closed = gate != ExtendedParameterGate::None && !ExtendedParameterGate::open(state_);
    setToolTip(hint && !closed ? limits_hint(state_.grid1, row()) : QString());
}

void ValueField::changed_text(const QString& text) {
    if (gate == ExtendedParameterGate::Gated && !ExtendedParameterGate::open(state_)) return;
    store_field_text(state_, *this, row(), text, store);
}

ReferenceField::ReferenceField(AppState& state, QWidget* parent) : FieldEdit(parent), state_(state) {
    style_field(this, Qt::white);
    setReadOnly(true);
}

void ReferenceField::fill(FillPass& pass) {
    if (!formula) {
        FieldEdit::fill(state_.grid1.cell(kValue, row()));
        return;
    }
    long double result = 1;
    for (int r : formula->rows) {
        const auto v = pass.number(state_.grid1.cell(kValue, r));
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
    connect(this, &FieldEdit::changed, this, [this](const QString& t) { store_parameter_byte(state_, row, byte, t); });
}

void ByteField::fill(FillPass& pass) {
    const QString& text = state_.grid1.cell(kValue, row);
    if (!pass.integer(text)) {
        empty_quietly(this);
        return;
    }
    FieldEdit::fill(QString::number(*byte_of(text, byte)));
}

HatchCover::HatchCover(QWidget* parent) : QWidget(parent) {}

void HatchCover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(220, 220, 220), 1));
    p.setBrush(QBrush(Qt::black, Qt::DiagCrossPattern));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// The cover takes every click that lands on it, so nothing beneath answers.
void HatchCover::mousePressEvent(QMouseEvent* e) { e->accept(); }
void HatchCover::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }
void HatchCover::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }

BitFrame::BitFrame(QWidget* parent, QColor fill) : QWidget(parent), fill_(fill) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BitFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(fill_.isValid() ? QBrush(fill_) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 10, 10);
}

BitToggleLabel::BitToggleLabel(AppState& state, const QString& name, const QString& shadow_name,
                               const QString& caption, QWidget* parent, QColor shadow_colour)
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
    connect(this, &ClickLabel::clicked, this, &BitToggleLabel::toggle);
    set_shadow_clicks(true);
}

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
    disconnect(shadow_click_);
    if (on) shadow_click_ = connect(shadow, &ClickLabel::clicked, this, &BitToggleLabel::toggle);
    shadow->setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void BitToggleLabel::show_state(bool set) {
    set_text_colour(this, set ? page_colour::lime : grey);
    if (cover) cover->setVisible(!set);
    if (on_state) on_state(set);
}

void BitToggleLabel::paint(FillPass& pass) {
    const QString& text = state_.grid1.cell(kValue, row());
    if (text.isEmpty()) return;
    // A word that cannot be read shows the bit clear, not what another device had.
    const auto word = pass.integer(text);
    show_state(word && (*word & bit));
}

void BitToggleLabel::toggle() {
    const int r = row();
    const auto word = state_.to_integer(state_.grid1.cell(kValue, r));
    if (!word) return;
    const bool set = colour() == grey;
    const int value = set ? (*word | bit) : (*word & (0xFFFF ^ bit));
    show_state(set);
    // Always "$" and four digits, whatever the cell held before.
    store_value(state_, r, integer_text::word_text(value), store);
}

QFont bit_label_font() { return pixel_font("Tahoma", 19, true); }

const std::array<QString, 8>& reaction_captions() {
    static const std::array<QString, 8> captions = {"Operating",  "Trip",          "Deexcitation", "Engine Stop",
                                                    "Local Quit", "Start Passing", "Block",        "BusBarBlock"};
    return captions;
}

ReactionBlock::ReactionBlock(AppState& state, const QString& cover_name, const std::array<Label, 8>& labels,
                             const std::array<int, 8>& order, QWidget* parent, QColor shadow_colour)
    : QWidget(parent), state_(state) {
    resize(kCover);
    const QFont font = bit_label_font();
    auto slot_rect = [&](int bit_index) {
        const int slot = int(std::find(order.begin(), order.end(), bit_index) - order.begin());
        return QRect(QPoint((slot % 4) * (kFrame.width() - 1), (slot / 4) * (kFrame.height() - 1)), kFrame);
    };
    auto make = [&](int i) {
        auto* frame = new BitFrame(this, i == 0 ? page_colour::operating_box : QColor());
        frame->setGeometry(slot_rect(i));
        auto* l = new BitToggleLabel(state_, labels[i].name, labels[i].shadow, labels[i].caption, this, shadow_colour);
        l->setFont(font);
        l->shadow->setFont(font);
        l->setAlignment(Qt::AlignCenter);
        l->shadow->setAlignment(Qt::AlignCenter);
        l->set_geometry(slot_rect(i).adjusted(3, 3, -5, -5));
        l->bit = 1 << i;
        labels_[i] = l;
    };
    // Frames and the seven reactions beneath the cover, "Operating" above it.
    for (int i = 1; i < 8; ++i) make(i);
    cover_ = new HatchCover(this);
    cover_->setObjectName(cover_name);
    cover_->setGeometry(QRect(QPoint(0, 0), kCover));
    make(0);
    labels_[0]->cover = cover_;
}

void ReactionBlock::bind(RowSource row, Store store, QColor grey) {
    row_ = row;
    for (BitToggleLabel* l : labels_) {
        l->row = row;
        l->store = store;
        l->grey = grey;
    }
}

void ReactionBlock::paint(FillPass& pass) {
    const QString& text = state_.grid1.cell(kValue, row_());
    if (text.isEmpty()) return;
    // A word that cannot be read shows every bit clear and the cover, not what another
    // device had.
    const int word = pass.integer(text).value_or(0);
    for (BitToggleLabel* l : labels_) l->show_state(word & l->bit);
    for (BitToggleLabel* l : extra_bits) l->show_state(word & l->bit);
}

StandardPrealarmPair::StandardPrealarmPair(const QString& panel, const QString& first_name,
                                           const QString& second_name, const QString& first_caption,
                                           const QString& second_caption, QWidget* parent)
    : QFrame(parent) {
    setObjectName(panel);
    setFrameShape(QFrame::StyledPanel);
    const QFont font = pixel_font("Tahoma", 17, true);
    auto make = [&](const QString& name, const QString& caption) {
        auto* r = new QRadioButton(caption, this);
        r->setObjectName(name);
        r->setFont(font);
        set_text_colour(r, Qt::white);  // the caption, and the dot of the checked radio
        QPalette p = r->palette();
        p.setColor(QPalette::Base, page_colour::field_ground);
        r->setPalette(p);
        r->adjustSize();
        return r;
    };
    first = make(first_name, first_caption);
    second = make(second_name, second_caption);
    first->move(8, 4);
    second->move(first->x() + first->width() + 16, 4);
    resize(second->x() + second->width() + 8, std::max(first->height(), second->height()) + 8);
    first->setChecked(true);
    // The set is shown when a radio becomes checked, by a click or by the program; a click
    // on the radio already checked runs nothing.
    connect(first, &QRadioButton::toggled, this, [this](bool on) { if (on) emit selected(0); });
    connect(second, &QRadioButton::toggled, this, [this](bool on) { if (on) emit selected(1); });
}

int StandardPrealarmPair::set() const { return second->isChecked() ? 1 : 0; }

void StandardPrealarmPair::choose(int set) { (set ? second : first)->setChecked(true); }

LinkLabel::LinkLabel(Windows& windows, const QString& caption, const QString& t, QWidget* parent)
    : ClickLabel(caption, parent), target(t), windows_(windows) {
    setTextFormat(Qt::PlainText);
    set_text_colour(this, page_colour::orange);
    if (!target.isEmpty()) setCursor(Qt::PointingHandCursor);
    connect(this, &ClickLabel::clicked, this, &LinkLabel::follow);
}

void LinkLabel::follow() {
    if (target.isEmpty()) return;
    QWidget* from = window();
    // A page not built yet opens nothing, and this page stays.
    if (!windows_.open(target)) return;
    if (from != windows_.find(target)) from->hide();
}
