#pragma once
#include "core/page_controls.h"
#include "core/page_form.h"

#include <QHash>
#include <array>
#include <variant>

class TablePage;

// A function page as a table: its sections (title, radio pair, caption lines with the
// fields and links laid into their gaps, reaction block), the controls at given
// positions, and the few hooks no row can say. TablePage builds and runs it.
namespace page_def {

using Hook = std::function<void(TablePage&, FillPass&)>;

// The row a control is bound to: one fixed row, or one per set of a radio pair.
struct Rows {
    Rows() = default;
    Rows(int row) : rows{row} {}
    Rows(const QString& first_radio, std::vector<int> by_set) : selector(first_radio), rows(std::move(by_set)) {}
    QString selector;  // the pair's first radio; empty for a fixed row
    std::vector<int> rows;
};
inline Rows by(const QString& first_radio, std::vector<int> rows) { return {first_radio, std::move(rows)}; }

// Value: a decimal parameter. Reference: shown, never stored. Byte: one byte of a word.
// Mirror: shows another field's text, no row. Sink: an edit of its own whose change runs
// the change of another field.
enum class FieldKind { Value, Reference, Byte, Mirror, Sink };

struct FieldDef {
    QString name{};
    FieldKind kind = FieldKind::Value;
    Rows rows{};
    int max_length = 0;            // what may be typed; never cuts a filled text
    bool hint = true;              // the "Min." hint (value fields)
    std::optional<Store> store{};  // value fields: the page's field_store unless given
    ExtendedParameterGate::Variant gate = ExtendedParameterGate::None;  // value fields; byte fields Gated only
    std::optional<Formula> formula{};                                   // reference fields: a computed value
    ParameterByte byte = ParameterByte::Low;                            // byte fields
    bool editable = false;   // reference fields that take typing (never stored)
    bool read_only = false;  // value fields: white, no typing, a fill still stores
    // Fields and labels of the same sub-page that show this field's text after each of its
    // changes and fills, quietly: their own change does not run, so the edit stores once.
    QStringList mirrors{};
    QString of{};       // sinks: the field whose change a change runs
    QString initial{};  // mirrors and sinks: the text laid out
    QColor ground{};    // invalid: the page's dark grey
    int width = 0;      // 0: as wide as its gap (60 at a position)
    QPoint at{-1, -1};  // PageDef::fields: the position on its sub-page
    int part = 1;       // PageDef::fields
};
inline FieldDef value(const QString& name, Rows rows, int max_length, bool hint = true) {
    return {.name = name, .rows = std::move(rows), .max_length = max_length, .hint = hint};
}
inline FieldDef reference(const QString& name, Rows rows) {
    return {.name = name, .kind = FieldKind::Reference, .rows = std::move(rows)};
}
inline FieldDef computed(const QString& name, Formula formula) {
    return {.name = name, .kind = FieldKind::Reference, .formula = std::move(formula)};
}
inline FieldDef byte_field(const QString& name, int row, ParameterByte byte) {
    return {.name = name, .kind = FieldKind::Byte, .rows = row, .max_length = 3, .byte = byte};
}
// A read-only value field: what the fill shows is stored, as every fill of a value field.
inline FieldDef stored_reference(const QString& name, Rows rows, std::optional<Store> store = {}, bool hint = false) {
    return {.name = name, .rows = std::move(rows), .hint = hint, .store = store, .read_only = true};
}
// A read-only white field that shows what another field lists it for; no row, never stored.
inline FieldDef mirror(const QString& name, QString text = {}) {
    return {.name = name, .kind = FieldKind::Mirror, .initial = std::move(text)};
}
// An edit of its own text only: any change of it runs the change of `of` with the text
// `of` shows (its store, its mirrors). Its own text is never stored.
inline FieldDef sink(const QString& name, const QString& of, QString text = {}) {
    return {.name = name, .kind = FieldKind::Sink, .of = of, .initial = std::move(text)};
}

// An orange caption; with no target it has no action.
struct LinkDef {
    QString name{};
    QString caption{};
    QString target{};   // form name of the page it opens
    QPoint at{-1, -1};  // PageDef::links
    int part = 1;
    // After following: this page shows that sub-page (1 hides the others) or opens that
    // overlay; 0 leaves its sub-pages alone. Without a target it is the link's whole action.
    int shows = 0;
};
inline LinkDef link_label(const QString& name, const QString& caption, const QString& target = {}, int shows = 0) {
    return {.name = name, .caption = caption, .target = target, .shows = shows};
}

// A bit label outside a reaction block, or a higher bit painted with one.
struct BitDef {
    QString name{};
    QString shadow{};
    QString caption{};
    int bit = 0;
    Rows rows{};      // empty: the rows of its block
    QString block{};  // the cover name of the reaction block that paints it with its word
    QString cover{};  // a CoverDef this bit hides while set
    std::function<void(TablePage&, bool set)> on_state{};  // its shows and hides
    std::optional<bool> shadow_clicks{};
    std::optional<Store> store{};
    std::optional<int> grey{};
    bool framed = false;  // in a white frame of 233 x 49, the caption centred
    QString tooltip{};
    QPoint at{-1, -1};  // PageDef::bits
    int part = 1;
};

// A plain label in a gap of a line: a mirror of a field (its laid-out text, "000", until
// the field is first filled).
struct LabelDef {
    QString name{};
    QString text{};
};

// A gap of a caption that stays empty.
struct Gap {};

using Control = std::variant<FieldDef, LinkDef, BitDef, LabelDef, Gap>;

// A caption with its blanks as the layout has them; its controls go into its gaps
// (runs of five or more blanks) in order, those beyond the gaps after its end.
struct LineDef {
    LineDef(QString t, std::vector<Control> c = {}, QString n = {}, QPoint a = {-1, -1}, QColor col = Qt::white)
        : text(std::move(t)), controls(std::move(c)), name(std::move(n)), at(a), colour(col) {}
    QString text;
    std::vector<Control> controls;
    QString name;  // object name of the caption, for hooks that change its text
    QPoint at;     // (-1, -1): the next line of its section
    QColor colour;
};

// The eight reactions of one action word.
struct BlockDef {
    QString cover{};  // object name of its hatched cover: the block's name
    Rows rows{};
    std::array<QString, 8> labels{};  // by bit 0x01 .. 0x80
    std::array<QString, 8> shadows{};
    std::array<QString, 8> captions = {};                 // empty: the standard captions
    std::array<int, 8> order = {0, 1, 2, 3, 4, 5, 6, 7};  // bit indices, top row first
    QStringList silent_shadows{};                         // shadows that carry no click
    std::optional<Store> store{};
    std::optional<int> grey{};
    std::optional<bool> shadow_clicks{};
    std::optional<QColor> operating_fill{};  // the "Operating" box; default its dark grey
    QPoint at{-1, -1};                       // default: below the section's lines
};

// A radio pair, or a group of more radios (options) that may be bound to a value of the
// program's state. Controls follow it by its first radio: by("can0", {151, 152, 153, 154}).
struct SelectorDef {
    QString panel{};            // "Panel1"; empty for radios without a panel
    QString first{}, second{};  // "RadioButton1", "RadioButton2"
    QString first_caption = "Standard";
    QString second_caption = "Prealarm";
    std::function<void(TablePage&, int set)> on_select{};  // the set's own texts, shows and hides
    QPoint at{-1, -1};                                     // default: right of the section's title
    std::vector<ChoiceGroup::Option> options{};            // more than two radios; first/second unused
    // The choice is this value of the state: a click writes it, the step select() checks
    // its radio (none when no radio has it, and nothing is filled then).
    int AppState::*bound = nullptr;
    bool coloured = false;  // the checked radio's caption lime, the others the sub-page's grey
};

// One function: title (with tooltip), radio pair, caption lines, reaction block.
struct SectionDef {
    int part = 1;
    QString title{};
    QString tooltip{};
    QString title_name{};
    std::optional<SelectorDef> selector{};
    std::vector<LineDef> lines{};
    std::optional<BlockDef> block{};
    QPoint at{-1,
              -1};  // default: below the sub-page's previous section, at x 300 of the page; either may be given alone
    int line_pixels = 0;  // the type of its lines and of the links and labels in them; 0: the page's
};

// A fixed text at a position, with an optional click.
struct CaptionDef {
    QString name{};
    QString text{};
    QPoint at{};
    int part = 1;
    int pixels = 19;
    QColor colour = Qt::white;
    bool bold = false;
    bool italic = false;
    QSize size{};  // empty: as large as its text
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString tooltip{};
    std::function<void(TablePage&)> on_click{};
    // A command: the rounded box behind it (its name; a white rounded frame, or filled
    // with box_fill) and a black copy 2 pixels off beneath it that carries the same click.
    QString box{};
    QColor box_fill{};
    QString shadow{};
};

// A caption as the table lays it out, with its box and shadow where it has them; a window
// that is no table page (a dialog) builds its commands with it and connects their clicks.
struct CaptionWidgets {
    ClickLabel* caption = nullptr;
    ClickLabel* shadow = nullptr;
    QWidget* box = nullptr;
};
CaptionWidgets make_caption(QWidget* parent, const CaptionDef& c);

// A hatched cover that a bit hides while set.
struct CoverDef {
    QString name{};
    QRect rect{};
    int part = 1;
};

// A picture of the folder "Bilder", or one of the layout drawn by a painter, beneath
// the controls of its sub-page.
struct PictureDef {
    QString name{};
    QString file{};  // "current.bmp"
    QRect rect{};
    int part = 1;
    std::function<QPixmap(QSize)> drawn{};  // a picture of the layout (core/layout_pictures)
};

// A bevelled box around controls and their captions.
struct FrameDef {
    QString name{};
    QRect rect{};
    int part = 1;
};

// A read-only text box with a vertical scroll bar.
struct MemoDef {
    QString name{};
    QRect rect{};
    QStringList lines{};
    int part = 1;
    int pixels = 16;
    QColor text = Qt::white;
    QColor ground = Qt::black;
};

// Labels over bits of one word that act as one choice (see BitChoice).
struct BitChoiceDef {
    QString name{};  // for the step paint(name)
    Rows rows{};
    struct Option {
        QString label{}, shadow{}, caption{};
        int bit = 0;  // 0: chosen while none of the others is set
        QString tooltip{};
        bool stores_when_chosen = false;
        QPoint at{-1, -1};
    };
    std::vector<Option> options{};
    std::optional<int> grey{};
    std::optional<Store> store{};
    bool framed = false;
    int part = 1;
};

// A thin white divider.
struct RuleDef {
    QRect rect{};
    int part = 1;
};

// Sub-pages 2 and 3 of a page (1 is the page itself): their frame name and what differs
// from sub-page 1.
struct SubPageDef {
    QString frame{};
    std::optional<int> grey{};
    std::optional<Store> bit_store{};
    std::optional<bool> shadow_clicks{};
    bool next_hides = false;       // its "Next" hides it as it shows the next sub-page
    bool hidden_by_icons = false;  // the diary icons that hide the page hide this sub-page too
    // A frame over the page without a counter, opened by a link's shows and hidden by its
    // "Back"; it stays open while the page is left. Overlays come after the counted sub-pages.
    bool overlay = false;
    QString background_name = "Image1";                 // the object name of its background picture
    QString home_name{}, previous_name{}, next_name{};  // where the layout names them
};

// One step of the activation (after the shell's own steps).
struct Step {
    enum class Kind { All, Fill, Paint, Select, Hook, Text, Hint, Shown, MenuScroll } kind;
    QString name{};
    int part = 1;
    Hook hook{};
    int row = 0;  // Shown
};
inline Step all() { return {Step::Kind::All, {}, 1, {}, 0}; }  // every control in table order
inline Step fill(const QString& name, int part = 1) {
    return {Step::Kind::Fill, name, part, {}, 0};
}  // field or bit label
// A reaction block by its cover, or a bit choice by its name.
inline Step paint(const QString& name, int part = 1) { return {Step::Kind::Paint, name, part, {}, 0}; }
inline Step select(const QString& first_radio, int part = 1) { return {Step::Kind::Select, first_radio, part, {}, 0}; }
inline Step hook(Hook h) { return {Step::Kind::Hook, {}, 1, std::move(h), 0}; }
// A value field's text without its hint, and its hint alone, where the two are apart.
inline Step fill_text(const QString& name, int part = 1) { return {Step::Kind::Text, name, part, {}, 0}; }
inline Step fill_hint(const QString& name, int part = 1) { return {Step::Kind::Hint, name, part, {}, 0}; }
// A field shows a row's text as it stands, as a computed field before its value.
inline Step shown(const QString& name, int row, int part = 1) { return {Step::Kind::Shown, name, part, {}, row}; }
// The navigation frame's menu laid out at the frame's own scroll-bar position.
inline Step menu_scroll() { return {Step::Kind::MenuScroll, {}, 1, {}, 0}; }

struct PageDef {
    QString name{};  // form name and page name
    PageForm::Options options{};
    WindowTraits traits{};                // its sub-pages' frames that the icons hide are added from sub_pages
    std::vector<SubPageDef> sub_pages{};  // sub-pages 2 and 3
    int grey = 178;                       // the grey of a clear bit
    QColor shadow = Qt::black;            // the shadows of bit labels
    Store field_store = Store::HexClear;
    Store bit_store = Store::HexClear;
    bool shadow_clicks = true;
    int section_gap = 14;  // between stacked sections
    int line_pitch = 30;   // from one caption line of a section to the next
    // Type sizes: section titles, and caption lines with the links and labels in them.
    // A page of long sentences takes a smaller type, so they fit the page's width.
    int title_pixels = 25;
    int line_pixels = 19;
    // Object names of sub-page 1's "Home", "Previous" and "Next" where the layout names them.
    QString home_name{}, previous_name{}, next_name{};
    std::vector<SectionDef> sections{};
    std::vector<FieldDef> fields{};
    std::vector<BitDef> bits{};
    std::vector<LinkDef> links{};
    std::vector<CaptionDef> captions{};
    std::vector<CoverDef> covers{};
    std::vector<PictureDef> pictures{};
    std::vector<RuleDef> rules{};
    std::vector<FrameDef> frames{};
    std::vector<MemoDef> memos{};
    std::vector<BitChoiceDef> bit_choices{};
    std::vector<Step> activation{};           // empty: all()
    std::function<void(TablePage&)> built{};  // after the controls are built
};

}  // namespace page_def

// A page built from its table.
class TablePage : public PageForm {
    Q_OBJECT
public:
    TablePage(App& app, page_def::PageDef def);
    ~TablePage() override;
    const page_def::PageDef& def() const { return def_; }

    // 1: the page's canvas; 2, 3: its sub-pages.
    QWidget* part(int n) const;
    // A control by its object name on a sub-page (names repeat across sub-pages).
    QWidget* widget(const QString& name, int part = 1) const;
    template <class T>
    T* find(const QString& name, int part = 1) const {
        return qobject_cast<T*>(widget(name, part));
    }
    FieldEdit* field(const QString& name, int part = 1) const { return find<FieldEdit>(name, part); }
    BitToggleLabel* bit(const QString& name, int part = 1) const { return find<BitToggleLabel>(name, part); }
    ReactionBlock* block(const QString& cover, int part = 1) const;
    ChoiceGroup* selector(const QString& first_radio, int part = 1) const;
    BitChoice* bit_choice(const QString& name, int part = 1) const;
    QLabel* label(const QString& name, int part = 1) const { return find<QLabel>(name, part); }

    // A caption of the lines gets a new text; its controls move into the new gaps.
    void set_line_text(const QString& name, const QString& text, int part = 1);
    // Shows or hides controls with what belongs to them: a bit label with its shadow and
    // frame, a caption line with every control laid into it, a command with its box and
    // shadow. Hidden fields are still filled.
    void set_shown(const QStringList& names, bool on, int part = 1);
    // Titles and caption lines in an underlined type; what lies in their gaps stays.
    void set_underlined(const QStringList& names, int part = 1);
    // Fills what a set shows (the radio's click).
    void select(const QString& first_radio, int part = 1);

    void fill() override;
    void run(const page_def::Step& step, FillPass& pass);

protected:
    void build_controls() override;

private:
    // The controls are built at the first showing or the first question for one.
    void ready() const { const_cast<TablePage*>(this)->build_now(); }
    struct Item;
    struct Line;
    void build_sub_page(int n);
    void build_section(const page_def::SectionDef& s, int part, int& y);
    QWidget* build_control(const page_def::Control& c, int part, QWidget* parent, int line_pixels = 0);
    QWidget* build_field(const page_def::FieldDef& f, int part, QWidget* parent);
    BitToggleLabel* build_bit(const page_def::BitDef& b, int part, QWidget* parent);
    void build_block(const page_def::BlockDef& b, int part, QPoint at);
    void build_caption(const page_def::CaptionDef& c, int part);
    void build_bit_choice(const page_def::BitChoiceDef& c, int part);
    void style_bit(BitToggleLabel* l, int part, std::optional<int> own_grey, std::optional<Store> own_store,
                   bool framed, QPoint at, QWidget* parent);
    void copy_to_mirrors(FieldEdit* source);
    void lay_out(const Line& line);
    void add(const QString& name, int part, QWidget* w);
    RowSource rows(const page_def::Rows& r, int part);
    int grey(int part, std::optional<int> own) const;
    Store bit_store(int part, std::optional<Store> own) const;
    bool shadow_clicks(int part, std::optional<bool> own) const;
    void attach_bits();
    void attach_fields();
    void check_steps() const;

    page_def::PageDef def_;
    QHash<QString, QWidget*> widgets_;  // "sub-page/name"
    std::vector<Item> items_;           // what a fill runs, in table order
    std::vector<Line> lines_;
    QHash<QString, ReactionBlock*> blocks_;        // "sub-page/cover"
    QHash<QString, BitChoice*> choices_;           // "sub-page/name"
    QHash<QWidget*, QList<QWidget*>> companions_;  // what is shown and hidden with a control
    QHash<FieldEdit*, QList<QWidget*>> mirrors_;
    struct Named {
        FieldEdit* field;
        int part;
        QStringList names;
    };
    std::vector<Named> pending_mirrors_, pending_sinks_;
    struct Pending {
        BitToggleLabel* label;
        QString target;  // the block or cover it belongs to
        int part;
        page_def::Rows rows;
    };
    std::vector<Pending> block_bits_, cover_bits_;
};
