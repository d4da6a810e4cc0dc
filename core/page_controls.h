#pragma once
#include "core/model/app_state.h"
#include "core/model/byte_rule.h"
#include "core/model/dialogs.h"
#include "core/widgets.h"

#include <QFrame>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

class AppState;
class ParameterTable;
class QRadioButton;
class Windows;

// The controls every function page is made of. A control reads column 2 of the
// parameter table when it is filled and writes back at once; it keeps no copy.
namespace page_colour {
inline const QColor lime(0, 255, 0);
inline const QColor orange(255, 128, 0);
inline const QColor yellow(255, 255, 0);
inline const QColor layout_red(255, 0, 0);  // a bit label before its first painting
inline const QColor field_ground(64, 64, 64);
inline const QColor operating_box(70, 70, 70);
}  // namespace page_colour

// How a value or a bit word reaches column 2: through store_parameter_value with the hex
// flag clear or set, or written straight into the cell.
enum class Store { HexClear, HexSet, Direct };
void store_value(AppState& state, int row, const QString& text, Store how);
// A bit word as "$" and four hexadecimal digits; whether the cell then holds it.
bool store_word(AppState& state, int row, int value, Store how);

// A box a control shows.
struct Box {
    Dialogs::Kind kind = Dialogs::Kind::Plain;
    QString text;
};

// A field's typed entry. Every keystroke stores at once, so mirrors and the rows that
// follow the field follow it, but what would be said of a keystroke's text waits for the
// end of the entry, so no box swallows the keys that follow; the end says it once, of the
// text the entry ends with: a refusal, the store's report, the limit warning. The tracker
// leaves the rows alone until the end, so an entry that ends refused books nothing.
//
// Others may write the rows meanwhile (the link's take-over, while the entry is typed or
// while its box is open). An entry that ends refused puts back only what it wrote itself,
// and to what the row held before its own write, so a value written since stays and is
// booked from what the row held when the entry began; the field then shows the table
// again, quietly (its change runs, so its followers follow, but putting a value back is no
// new entry and says nothing). An entry that ends taken, over a row written since its last
// keystroke, stores the field's text again as a fill would, with what that has to say. A
// switch of the shown device ends it first.
class TypedEntry final : public FieldEdit::Entry, public AppState::OpenEntry {
public:
    // The field's open entry, opened by this keystroke when there is none. shown: what the
    // field shows of the table as it stands now.
    static TypedEntry& of(AppState& state, FieldEdit& field, std::function<QString()> shown);
    // The open entry of a field, or none.
    static TypedEntry* open(FieldEdit& field);
    ~TypedEntry() override;

    // The keystroke's text into row n, through store_parameter_value without its boxes.
    void store(int n, const QString& text, Store how);
    // The keystroke writes row n by other means, with nothing to say.
    void write(int n, const std::function<void()>& writes);
    // Row n refuses the keystroke's text with this box.
    void refuse(int n, Box box);
    // Row n took the keystroke otherwise than typed: the box says so at the end, and the
    // field then shows what it took.
    void adjust(int n, Box box);
    void end() override;
    // As Enter would.
    void end_now() override;

private:
    TypedEntry(AppState& state, FieldEdit& field, std::function<QString()> shown);
    struct Row {
        int n = 0;
        QString began;    // what the row held when the entry first wrote it
        QString restore;  // what a put-back writes: the row before the entry's own writes
        QString mine;     // what the row held after the entry's last write
        std::optional<Box> box{};
        bool refused = false;
        bool checked = false;
    };
    // The row, noted with its value at the entry's first write into it; a value written
    // since the entry's last write is what a put-back restores.
    Row& row(int n);
    // The same, with what was to be said of an earlier keystroke dropped.
    Row& fresh(int n);
    bool written_since(const Row& r) const;
    void put_back();
    void show_table();
    void release();
    AppState& state_;
    FieldEdit& field_;
    std::function<QString()> shown_;
    std::vector<Row> rows_;
    bool released_ = false;
};

// A field's changed text into row n: a fill's at once, with its boxes; a keystroke's
// through the field's typed entry. shown: what the field shows of the table now.
void store_field_text(AppState& state, FieldEdit& field, int row, const QString& text, Store how,
                      const std::function<QString()>& shown);

// The row a control reads and writes now: fixed, or that of the set its radio pair shows.
using RowSource = std::function<int()>;

// One fill of a page (its activation) or of a set (a radio click). A cell it cannot
// read shows the conversion error, naming its parameter, once per fill; the control
// concerned stays empty or unpainted and the fill goes on with the next one.
class FillPass {
public:
    explicit FillPass(Dialogs& dialogs) : dialogs_(dialogs) {}
    // text: the value of parameter row.
    std::optional<int> integer(int row, const QString& text);
    std::optional<long double> number(int row, const QString& text);
    bool failed() const { return failed_; }
    // A field this fill has given a row's text as it stands; its computed value, when an
    // operand cannot be read, leaves that text standing.
    void shown_as_it_stands(const QWidget* field) { as_it_stands_.push_back(field); }
    bool shows_as_it_stands(const QWidget* field) const {
        return std::find(as_it_stands_.begin(), as_it_stands_.end(), field) != as_it_stands_.end();
    }

private:
    void fail(const QString& message);
    Dialogs& dialogs_;
    bool failed_ = false;
    std::vector<const QWidget*> as_it_stands_;
};

// The current value of parameter row as an integer; one that cannot be read gets the
// conversion error naming the parameter.
std::optional<int> value_integer(AppState& state, int row);

// What a field shows of parameter row: its current value, or "n.a." over a row nobody
// gave.
QString shown_value(const AppState& state, int row);

// "Min." + minimum + " / Max. " + maximum of a row.
QString limits_hint(const ParameterTable& table, int row);

// The device type code: the low byte of the whole value of parameter 161 ("$0A0B" gives
// 11, "300" gives 44); nothing, with the conversion error of the fill, when it cannot be
// read.
std::optional<int> device_type_code(const AppState& state, FillPass& pass);

// A field's look: borderless, its text colour on its ground.
void style_field(FieldEdit* field, QColor text, QColor ground = page_colour::field_ground);

// The parameters above 201, which only the larger controller variant has.
struct ExtendedParameterGate {
    enum Variant {
        None,   // no gate
        Gated,  // "n.a." and no hint on a small set; edits are ignored there
        Plain,  // "n.a." and no hint on a small set; edits go to the store as ever
    };
    // The set counts as extended from 202 rows on.
    static bool open(const AppState& state);
};

// An edit field bound to one decimal parameter: yellow on dark grey. Behind a gate that
// shows "n.a.", and over a row nobody gave (AppState::row_given), it shows "n.a." and takes
// no typing; over a row no save writes (AppState::row_editable) it shows the value and takes
// no typing.
class ValueField : public FieldEdit {
    Q_OBJECT
public:
    ValueField(AppState& state, QWidget* parent);
    RowSource row;
    Store store = Store::HexClear;
    bool hint = true;
    ExtendedParameterGate::Variant gate = ExtendedParameterGate::None;
    // White and never typed into; a fill that changes its text still stores it.
    void lock();

    // Text, then hint; the text's change stores it again, as every fill does.
    void fill();
    void fill_text();
    void fill_hint();

private:
    void changed_text(const QString& text);
    AppState& state_;
    bool locked_ = false;
};

// A focus sink or a decoration beside a field: an edit of its own text only, whose change
// runs the change of the field it serves with the text that field shows. Keys typed into it
// are an entry of that field's, so nothing is said before it ends (Enter, the focus
// leaving, the page hidden); then the sink shows what it was laid out with again.
class SinkField : public FieldEdit {
    Q_OBJECT
public:
    SinkField(const QString& laid_out, QWidget* parent);
    void serve(FieldEdit* field);

private:
    struct Entry;
    void changed_text();
    QString laid_out_;
    FieldEdit* served_ = nullptr;
};

// A product of parameters, times a factor, divided by a divisor: 185 x 160 / 100.
struct Formula {
    std::vector<int> rows;
    long double multiplier = 1;
    long double divisor = 1;
};

// A read-only field in white that shows a reference parameter or a computed value; "n.a."
// when that row, or an operand, is one nobody gave.
class ReferenceField : public FieldEdit {
    Q_OBJECT
public:
    ReferenceField(AppState& state, QWidget* parent);
    RowSource row;                   // shown as it stands, unless there is a formula
    std::optional<Formula> formula;  // shown in the general number format
    void fill(FillPass& pass);

private:
    AppState& state_;
};

// One byte of a two-byte parameter, shown and typed as a decimal number. A fill only
// shows the byte, so opening a page never rewrites the word; an edit writes "$" and four
// digits with the other byte kept. A number outside 0 to 255 is refused with a message, a
// text that is no number with the conversion error; a typed one when its entry ends, which
// then shows the byte as it was. Meanwhile its mirrors keep the stored byte. While it
// shows no byte (an empty or unreadable cell, "n.a." behind its gate or over a row nobody
// gave) it takes no typing.
class ByteField : public FieldEdit {
    Q_OBJECT
public:
    static inline const QString kRange = "A byte holds 0 to 255.";
    ByteField(AppState& state, QWidget* parent);
    int row = 0;
    ParameterByte byte = ParameterByte::Low;
    ExtendedParameterGate::Variant gate = ExtendedParameterGate::None;  // Gated only
    void fill(FillPass& pass);
    QString mirrored_text() const override;

private:
    void changed_text(const QString& text);
    QString stored_text() const;
    AppState& state_;
    bool refused_ = false;
};

// The hatched cover over a reaction block while its "Operating" is clear: the labels
// show through it, and a click on it does nothing.
class HatchCover : public QWidget {
    Q_OBJECT
public:
    explicit HatchCover(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

// A white rounded frame around a bit label (233 x 49, pen 3), or a rounded box filled
// without a frame.
class BitFrame : public QWidget {
    Q_OBJECT
public:
    BitFrame(QWidget* parent, QColor fill = {}, bool framed = true);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor fill_;
    bool framed_;
};

// A label that shows one bit of a word by its colour, lime set and the page's grey
// clear, over a dark shadow copy of itself 2 pixels off. A click decides by the colour,
// not by the stored bit: grey sets, any other colour clears.
class BitToggleLabel : public ClickLabel {
    Q_OBJECT
public:
    static constexpr QPoint kShadowOffset{2, 2};
    // The shadow is created first, so it lies beneath.
    BitToggleLabel(AppState& state, const QString& name, const QString& shadow_name, const QString& caption,
                   QWidget* parent, QColor shadow_colour = Qt::black);
    ClickLabel* shadow = nullptr;
    int bit = 0x01;
    RowSource row;
    Store store = Store::HexClear;
    QColor grey{178, 178, 178};
    // A cover this bit hides while set ("Operating" and its block's cover).
    QWidget* cover = nullptr;
    // Shows and hides that follow the bit, on painting and on a click.
    std::function<void(bool set)> on_state;
    // A label that paints like one but clicks its own way: the click (and the shadow's,
    // where it carries one) runs this instead of toggle().
    std::function<void()> on_click;

    QColor colour() const;
    void set_geometry(const QRect& r);  // label and shadow together
    void set_shown(bool on);            // label and shadow together
    // Paints the bit, with its cover and its shows and hides.
    void show_state(bool set);
    // The pointing hand only over a row that takes a click.
    void show_given(bool given);
    // Paints it from its word; an empty cell leaves it as it is, one that cannot be read
    // or of a row nobody gave shows the bit clear.
    void paint(FillPass& pass);
    // The click: re-reads the word, flips the bit by the colour, stores "$" and four
    // hexadecimal digits, and repaints once the store took. A word that cannot be read
    // gives the conversion error and changes nothing; over a row nobody gave nothing
    // happens.
    void toggle();
    void set_colour(QColor c);
    // Whether a click on the shadow acts as one on the label.
    void set_shadow_clicks(bool on);

private:
    void click();
    AppState& state_;
    QMetaObject::Connection shadow_click_;
};

// The eight reactions of an action word (bits 0x01 to 0x80) in two rows of four
// frames, with the hatched cover over the seven labels while "Operating" is clear.
class ReactionBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kFrame{233, 49};
    static constexpr QSize kCover{929, 97};
    struct Label {
        QString name, shadow, caption;
    };
    // labels by bit 0x01..0x80; order: bit indices left to right, top row first.
    ReactionBlock(AppState& state, const QString& cover_name, const std::array<Label, 8>& labels,
                  const std::array<int, 8>& order, QWidget* parent, QColor shadow_colour = Qt::black,
                  QColor operating_fill = page_colour::operating_box);

    BitToggleLabel* label(int index) const { return labels_[index]; }  // 0 = "Operating"
    HatchCover* cover() const { return cover_; }
    // Higher bits of the same word, laid out elsewhere, painted with the block.
    std::vector<BitToggleLabel*> extra_bits;

    void bind(RowSource row, Store store, QColor grey);
    const RowSource& row() const { return row_; }
    // Paints the labels and the cover from the word; an empty cell leaves them as they are,
    // one that cannot be read shows every bit clear and the cover.
    void paint(FillPass& pass);

private:
    AppState& state_;
    RowSource row_;
    std::array<BitToggleLabel*, 8> labels_{};
    HatchCover* cover_ = nullptr;
};

// The font of bit labels, in blocks and out of them.
QFont bit_label_font();

// The standard captions of the eight reactions.
const std::array<QString, 8>& reaction_captions();

// Radio buttons that choose which set of parameters the fields and the block that follow
// them show. Unbound, the first is checked at start and the checked radio is the choice.
// Bound to a value of the program's state, the value is the choice: a click writes it,
// and show_choice() checks the radio of the value as it stands (none at start).
class ChoiceGroup : public QFrame {
    Q_OBJECT
public:
    struct Option {
        QString radio{};
        QString caption{};
        int value = 0;      // what a bound group writes
        QPoint at{-1, -1};  // in the group; default: in a row
    };
    // An empty panel name: the radios stand alone, without a panel's frame.
    ChoiceGroup(const QString& panel, const std::vector<Option>& options, QWidget* parent, int* bound = nullptr);
    std::vector<QRadioButton*> radios;
    // The index of the choice; for a bound group whose value no radio has, -1.
    int set() const;
    // As a click on that radio: checks it, and runs the selection when it was not checked.
    void choose(int set);
    // Checked caption lime, the others in this grey.
    void colour_captions(QColor grey);
    // A bound group: the radio of the value checked (quietly) and the captions painted;
    // the index, or -1 when no radio has the value (then none is checked).
    int show_choice();

signals:
    // A radio became checked.
    void selected(int set);

private:
    void paint_captions();
    int* bound_;
    std::vector<int> values_;
    std::optional<QColor> grey_;
};

// Two radios in a small panel: "Standard" and "Prealarm", or the page's captions.
class StandardPrealarmPair : public ChoiceGroup {
    Q_OBJECT
public:
    StandardPrealarmPair(const QString& panel, const QString& first_name, const QString& second_name,
                         const QString& first_caption, const QString& second_caption, QWidget* parent);
    QRadioButton* first = nullptr;
    QRadioButton* second = nullptr;
};

// Labels over bits of one word that act as one choice (the synchronising mode, a module
// type): lime the chosen, grey the others. Painting: for each bit in order, a set bit
// makes its label the choice, so the highest set bit wins; the option without a bit is
// chosen while every other shows grey. A click reads the word first (one that cannot be
// read gives the conversion error and changes nothing), then, unless its label is chosen
// already, stores once per bit of the choice: its own bit set first, then the others
// cleared in option order, every other bit kept; it repaints only after its stores took.
// An option that stores when chosen does so on every click.
class BitChoice : public QObject {
    Q_OBJECT
public:
    struct Option {
        BitToggleLabel* label = nullptr;
        int bit = 0;  // 0: the option chosen while none of the others is
        bool stores_when_chosen = false;
    };
    BitChoice(AppState& state, QObject* parent);
    std::vector<Option> options;
    RowSource row;
    Store store = Store::HexSet;
    QColor grey{192, 192, 192};

    void paint(FillPass& pass);
    void choose(int index);

private:
    void show_chosen(int index);
    AppState& state_;
};

// An orange caption naming a parameter kept on another page; a click shows that page
// and hides this one. Without a target it has no action.
class LinkLabel : public ClickLabel {
    Q_OBJECT
public:
    LinkLabel(Windows& windows, const QString& caption, const QString& target, QWidget* parent);
    QString target;
    // After following (or alone, without a target): what the own page shows then.
    void set_then(std::function<void()> action);
    void follow();

private:
    Windows& windows_;
    std::function<void()> then_;
};
