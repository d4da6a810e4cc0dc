/*
 * Builds a function page from its PageDef description: the shell, its sub-pages and overlays, then
 * pictures, frames, memos, sections of titled lines with controls set into blank runs of the text,
 * reaction blocks, bits, bit choices, links, captions, rules and covers. Each widget is registered
 * under its sub-page number and name, and each control that reads the table adds a fill item.
 * References between controls (bits into blocks, covers, mirrors, sinks) are resolved only after
 * every sub-page is built, and check_steps() then stops the program on any name, radio pair or row
 * count the definition gets wrong. fill() and select() later run the activation steps over those
 * items, one FillPass per run.
 */
#include "core/page_def.h"

#include "core/menu_left_form.h"
#include "core/model/app_state.h"
#include "core/pictures.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>

using namespace page_def;

namespace {
// Sections stack at x 300 of the page; sub-pages start at 282.
constexpr int kLeft = 300;
constexpr int kSubPageLeft = 282;
// The y of the first section of each sub-page that gives no y of its own; later sections follow
// the one before.
constexpr int kTop = 16;
// Every field is this high; lay_out() centres it on its line label, so a field stands a little
// above and below a shorter label.
constexpr int kFieldHeight = 24;
// A gap for a control is a run of at least this many blanks; shorter runs are text
// ("%   of").
constexpr int kGapBlanks = 5;

// Section titles are bold, lines and fields regular; all sizes are in pixels.
QFont title_font(int pixels) { return pixel_font("Tahoma", pixels, true); }
QFont line_font(int pixels) { return pixel_font("Tahoma", pixels); }
QFont field_font() { return pixel_font("Tahoma", 17); }

// Registry key such as "2/Name": one name may recur on different sub-pages, but add() refuses it
// twice on the same one.
QString key(int part, const QString& name) { return QString::number(part) + "/" + name; }

// A run of blanks in a line label, in pixels from the label's left edge: x is the advance of the
// text before it, width that of the blanks.
struct GapRun {
    int x;
    int width;
};
// Finds the blank runs long enough to hold a control, in order from the left. For "Delay      s"
// the six blanks after "Delay" give one run at the advance of "Delay"; a run of four blanks is
// passed over as text. A run reaching the end of the text counts as well.
std::vector<GapRun> gaps_of(const QString& text, const QFontMetrics& fm) {
    std::vector<GapRun> out;
    // i either moves one character or jumps to the end of the blank run, which is always past i,
    // so the scan ends.
    for (int i = 0; i < text.size();) {
        if (text[i] != ' ') {
            ++i;
            continue;
        }
        int j = i;
        while (j < text.size() && text[j] == ' ') ++j;
        if (j - i >= kGapBlanks)
            out.push_back({fm.horizontalAdvance(text.left(i)), fm.horizontalAdvance(text.mid(i, j - i))});
        i = j;
    }
    return out;
}
}  // namespace

// One unit a fill can run: kind decides which activation steps pick it (Fill takes fields and
// bits, Paint blocks and bit choices, Select every item of a radio pair). selector is empty for a
// control with a fixed row.
struct TablePage::Item {
    enum class Kind { Field, Block, Bit, SelectorHook } kind;
    int part;
    QString name;
    QString selector;  // the radio pair whose set it shows
    std::function<void(FillPass&)> fill;
};

// A line label and the controls set into it, kept so set_line_text() can lay them out again over a
// new text.
struct TablePage::Line {
    QLabel* label;
    int part;
    QString name;
    std::vector<std::pair<QWidget*, int>> controls;  // nullptr for an empty gap; the width asked for
};

namespace {
// The shell's traits, with the frame of every sub-page marked hidden_by_icons added to the frames
// it hides.
WindowTraits traits_of(const PageDef& def) {
    WindowTraits t = def.traits;
    for (const SubPageDef& p : def.sub_pages)
        if (p.hidden_by_icons) t.hidden_frames << p.frame;
    return t;
}
}  // namespace

namespace {
// A missing button or an empty name leaves the button as the shell made it.
void name_button(QWidget* button, const QString& name) {
    if (button && !name.isEmpty()) button->setObjectName(name);
}
}  // namespace

// traits_of() reads def in the base initialiser, which runs before def_ takes def over, so it
// still sees the whole definition.
TablePage::TablePage(App& app, PageDef def)
    : PageForm(app, def.name, def.options, traits_of(def)), def_(std::move(def)) {}

// The order below matters: every sub-page is built before attach_bits() and attach_fields()
// resolve names, since a bit or a mirror may name a widget of a later section or sub-page;
// check_steps() runs last, over the complete registry.
void TablePage::build_controls() {
    PageForm::build_controls();
    // Sub-page 1 first: its controls come before the other sub-pages among the canvas's
    // children, so the page's findChild meets them first, and the others lie above them.
    for (int n = 1; n <= int(def_.sub_pages.size()) + 1; ++n) {
        // Sub-page 1 is the page's own canvas; sub-page n is described by sub_pages[n - 2].
        if (n > 1) {
            const SubPageDef& p = def_.sub_pages[n - 2];
            SubPage* sub = p.overlay ? add_overlay(p.frame) : add_sub_page(p.frame);
            sub->background->setObjectName(p.background_name);
        }
        build_sub_page(n);
    }
    // The shell's buttons, by the names the layout gives them.
    name_button(home, def_.home_name);
    name_button(previous, def_.previous_name);
    name_button(next, def_.next_name);
    // Registers the shell's buttons and backgrounds under their object names so steps and hooks
    // can find them; add() skips those left unnamed. Overlays keep their buttons' own names.
    for (int n = 1; n <= int(def_.sub_pages.size()) + 1; ++n) {
        SubPage* sub = sub_page(n);
        if (sub && !sub->overlay) {
            const SubPageDef& p = def_.sub_pages[n - 2];
            name_button(sub->home, p.home_name);
            name_button(sub->previous, p.previous_name);
            name_button(sub->next, p.next_name);
        }
        for (QWidget* b : n == 1 ? QList<QWidget*>{home, previous, next, background}
                                 : QList<QWidget*>{sub->home, sub->previous, sub->next, sub->back, sub->background})
            if (b) add(b->objectName(), n, b);
    }
    // A bit assigned to a block takes the block's row here, so this runs before check_steps()
    // compares rows with radios.
    attach_bits();
    attach_fields();
    check_steps();
    // Qt runs slots in the order they were connected, so the shell's own handling of "Next" comes
    // before the hide.
    for (SubPage* sub : sub_pages)
        if (def_.sub_pages[sub->number - 2].next_hides)
            connect(sub->next, &ClickLabel::clicked, sub, &QWidget::hide);  // after the shell's own "Next"
    // The definition's last word on the finished page, after every name is resolved.
    if (def_.built) def_.built(*this);
}

TablePage::~TablePage() = default;

// A sub-page number the page does not have stops the program rather than returning null.
QWidget* TablePage::part(int n) const {
    ready();
    if (n == 1) return canvas();
    if (SubPage* sub = sub_page(n)) return sub;
    qFatal("page %s has no sub-page %d", qPrintable(page_name()), n);
}

// Null for a name not registered on that sub-page.
QWidget* TablePage::widget(const QString& name, int part) const {
    ready();
    return widgets_.value(key(part, name));
}

ReactionBlock* TablePage::block(const QString& cover, int part) const {
    ready();
    return blocks_.value(key(part, cover));
}

// A radio group is named by its first radio: any other radio's name, or a widget whose parent is
// no ChoiceGroup, gives null.
ChoiceGroup* TablePage::selector(const QString& first_radio, int part) const {
    QWidget* radio = widget(first_radio, part);
    auto* group = radio ? qobject_cast<ChoiceGroup*>(radio->parentWidget()) : nullptr;
    return group && group->radios.front() == radio ? group : nullptr;
}

BitChoice* TablePage::bit_choice(const QString& name, int part) const {
    ready();
    return choices_.value(key(part, name));
}

// Unnamed widgets stay unregistered, so they cannot be found, shown or hidden by name.
void TablePage::add(const QString& name, int part, QWidget* w) {
    if (name.isEmpty()) return;
    if (widgets_.contains(key(part, name)))
        qFatal("page %s: %s twice on sub-page %d", qPrintable(page_name()), qPrintable(name), part);
    widgets_.insert(key(part, name), w);
}

// The control's own grey, else its sub-page's, else the page's; sub-page 1 has no sub-page level
// and goes straight to the page's.
int TablePage::grey(int part, std::optional<int> own) const {
    std::optional<int> g = own;
    if (!g && part > 1) g = def_.sub_pages[part - 2].grey;
    return g.value_or(def_.grey);
}

// Same fallback as grey(): own, sub-page, page.
Store TablePage::bit_store(int part, std::optional<Store> own) const {
    std::optional<Store> s = own;
    if (!s && part > 1) s = def_.sub_pages[part - 2].bit_store;
    return s.value_or(def_.bit_store);
}

bool TablePage::shadow_clicks(int part, std::optional<bool> own) const {
    std::optional<bool> s = own;
    if (!s && part > 1) s = def_.sub_pages[part - 2].shadow_clicks;
    return s.value_or(def_.shadow_clicks);
}

// Turns a control's rows into the row it reads at each call. A fixed control always gets its first
// row. With a radio pair, the index of the pair's choice picks the row: rows {40, 41} with the
// second radio checked give 41.
RowSource TablePage::rows(const Rows& r, int part) {
    if (r.rows.empty()) qFatal("page %s: a control without a row", qPrintable(page_name()));
    if (r.selector.isEmpty()) {
        const int row = r.rows.front();
        return [row] { return row; };
    }
    // The group of a later section may not exist yet: it is found when the row is asked
    // for, and check_steps() compares the rows with its radios.
    return [this, r, part] {
        ChoiceGroup* group = selector(r.selector, part);
        if (!group)
            qFatal("page %s: no radio pair %s on sub-page %d", qPrintable(page_name()), qPrintable(r.selector), part);
        // A bound value that no radio has takes the last row.
        const int set = group->set();
        // A bound group whose value no radio has gives -1, which also takes 41 in that example.
        // check_steps() makes the row count equal to the radio count, so the index is in range.
        return r.rows[set < 0 ? r.rows.size() - 1 : size_t(set)];
    };
}

// Kinds are built in this order, and later children lie above earlier ones: pictures at the
// bottom, then frames, memos, sections, loose fields, bits, bit choices, links, captions, rules,
// covers on top.
void TablePage::build_sub_page(int n) {
    QWidget* parent = part(n);
    for (const PictureDef& p : def_.pictures) {
        if (p.part != n) continue;
        auto* picture = new QLabel(parent);
        picture->setObjectName(p.name);
        picture->setScaledContents(true);
        // A drawn picture is rendered at the size of its rectangle; otherwise its file is loaded.
        picture->setPixmap(p.drawn ? p.drawn(p.rect.size()) : bilder_picture(state, p.file));
        picture->setGeometry(p.rect);
        add(p.name, n, picture);
    }
    for (const FrameDef& f : def_.frames) {
        if (f.part != n) continue;
        auto* frame = new QFrame(parent);
        frame->setObjectName(f.name);
        frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // A sunken frame passes clicks through to the controls it surrounds.
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        frame->setGeometry(f.rect);
        add(f.name, n, frame);
    }
    for (const MemoDef& m : def_.memos) {
        if (m.part != n) continue;
        auto* memo = new QPlainTextEdit(parent);
        memo->setObjectName(m.name);
        memo->setReadOnly(true);
        memo->setFont(pixel_font("Tahoma", m.pixels));
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        QPalette pal = memo->palette();
        pal.setColor(QPalette::Base, m.ground);
        pal.setColor(QPalette::Text, m.text);
        memo->setPalette(pal);
        memo->setPlainText(m.lines.join('\n'));
        memo->setGeometry(m.rect);
        add(m.name, n, memo);
    }
    // Each section without its own y starts where the one before ended plus the section gap,
    // through this running y.
    int y = kTop;
    for (const SectionDef& s : def_.sections)
        if (s.part == n) build_section(s, n, y);
    for (const FieldDef& f : def_.fields) {
        if (f.part != n) continue;
        QWidget* w = build_field(f, n, parent);
        // A loose field without a width is 60 pixels wide.
        w->setGeometry(QRect(f.at, QSize(f.width > 0 ? f.width : 60, kFieldHeight)));
    }
    for (const BitDef& b : def_.bits)
        if (b.part == n) build_bit(b, n, parent);
    for (const BitChoiceDef& c : def_.bit_choices)
        if (c.part == n) build_bit_choice(c, n);
    for (const LinkDef& l : def_.links) {
        if (l.part != n) continue;
        QWidget* w = build_control(l, n, parent);
        w->move(l.at);
    }
    for (const CaptionDef& c : def_.captions)
        if (c.part == n) build_caption(c, n);
    for (const RuleDef& r : def_.rules) {
        if (r.part != n) continue;
        // A plain white bar without a name, so it is never registered.
        auto* rule = new QWidget(parent);
        set_ground(rule, Qt::white);
        rule->setGeometry(r.rect);
    }
    // Covers last, so they lie over what they cover.
    for (const CoverDef& c : def_.covers) {
        if (c.part != n) continue;
        auto* cover = new HatchCover(parent);
        cover->setObjectName(c.name);
        cover->setGeometry(c.rect);
        add(c.name, n, cover);
    }
}

// Builds a caption, with an optional shadow and box. Creation order stacks them: box lowest, then
// shadow, then caption.
CaptionWidgets page_def::make_caption(QWidget* parent, const CaptionDef& c) {
    auto make = [&](const QString& name, QColor colour) {
        auto* label = new ClickLabel(c.text, parent);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        label->setFont(pixel_font("Tahoma", c.pixels, c.bold, c.italic));
        set_text_colour(label, colour);
        label->setAlignment(c.alignment);
        label->setToolTip(c.tooltip);
        // A given size fixes the label's rectangle; otherwise it is sized to its text.
        if (c.size.isValid())
            label->setGeometry(QRect(c.at, c.size));
        else {
            label->adjustSize();
            label->move(c.at);
        }
        return label;
    };
    // Box, shadow and caption, in that order from the bottom up.
    CaptionWidgets w;
    if (!c.box.isEmpty()) {
        // The box is drawn as a frame only when it has no fill colour of its own.
        w.box = new BitFrame(parent, c.box_fill, !c.box_fill.isValid());
        w.box->setObjectName(c.box);
    }
    if (!c.shadow.isEmpty()) w.shadow = make(c.shadow, Qt::black);
    w.caption = make(c.name, c.colour);
    // The shadow sits 2 pixels right and below the caption, wherever the caption ended up.
    if (w.shadow) w.shadow->move(w.caption->pos() + BitToggleLabel::kShadowOffset);
    // The box grows the caption's rectangle by 10 left, 4 up, 12 right and 6 down: a caption of 80
    // x 20 at (100, 50) gets a box of 102 x 30 at (90, 46).
    if (w.box) w.box->setGeometry(w.caption->geometry().adjusted(-10, -4, 12, 6));
    return w;
}

// A clickable caption reacts on its shadow as well; its box and shadow become companions, so
// showing or hiding the caption by name takes them along.
void TablePage::build_caption(const CaptionDef& c, int n) {
    const CaptionWidgets w = make_caption(part(n), c);
    for (ClickLabel* label : {w.caption, w.shadow}) {
        if (!label) continue;
        if (c.on_click) {
            label->setCursor(Qt::PointingHandCursor);
            connect(label, &ClickLabel::clicked, this, [this, h = c.on_click] { h(*this); });
        }
        add(label->objectName(), n, label);
    }
    if (w.box) add(c.box, n, w.box);
    companions_[w.caption] = {w.box, w.shadow};
    // A caption without box or shadow keeps an empty companion list rather than null entries.
    companions_[w.caption].removeAll(nullptr);
}

// Lays out one section top-down from its origin: title, radio pair right of it, lines, then a
// reaction block. The running y comes in as the section's start and leaves as the next section's.
void TablePage::build_section(const SectionDef& s, int n, int& y) {
    QWidget* parent = part(n);
    // Without its own x a section stands at 300 on sub-page 1 and at 18 in a sub-page's
    // coordinates, since sub-pages start 282 further right.
    const QPoint origin(s.at.x() >= 0 ? s.at.x() : n == 1 ? kLeft : kLeft - kSubPageLeft, s.at.y() >= 0 ? s.at.y() : y);
    int cy = origin.y();
    int head_right = origin.x();
    int head_bottom = cy;
    if (!s.title.isEmpty()) {
        auto* title = new QLabel(s.title, parent);
        title->setObjectName(s.title_name);
        title->setTextFormat(Qt::PlainText);
        title->setFont(title_font(def_.title_pixels));
        set_text_colour(title, Qt::white);
        title->setToolTip(s.tooltip);
        title->adjustSize();
        title->move(origin);
        add(s.title_name, n, title);
        head_right = origin.x() + title->width();
        head_bottom = cy + title->height();
    }
    if (s.selector) {
        const SelectorDef& d = *s.selector;
        ChoiceGroup* group = nullptr;
        // No options means the two-radio pair; a bound group must list options, because the values
        // it writes come from them.
        if (d.options.empty()) {
            if (d.bound) qFatal("page %s: a bound group needs its options", qPrintable(page_name()));
            group = new StandardPrealarmPair(d.panel, d.first, d.second, d.first_caption, d.second_caption, parent);
        } else {
            // d.bound names an int member of the program state; the group writes that member on a
            // click.
            group = new ChoiceGroup(d.panel, d.options, parent, d.bound ? &(state.*d.bound) : nullptr);
        }
        // Coloured captions take the sub-page's grey, since the selector has no grey of its own.
        if (d.coloured) {
            const int g = grey(n, {});
            group->colour_captions(QColor(g, g, g));
        }
        // Without a position the pair stands 40 pixels right of the title, 2 below the section's
        // top.
        group->move(d.at.x() >= 0 ? d.at : QPoint(head_right + 40, cy + 2));
        add(d.panel, n, group);
        for (QRadioButton* r : group->radios) add(r->objectName(), n, r);
        const QString first = group->radios.front()->objectName();
        // A radio click runs the Select step of this pair in a fresh fill pass.
        connect(group, &ChoiceGroup::selected, this, [this, n, first] { select(first, n); });
        head_bottom = std::max(head_bottom, group->y() + group->height());
    }
    // With a title or pair the lines start 6 pixels below the lower of the two; without either
    // they start at the origin.
    if (head_bottom > cy) cy = head_bottom + 6;
    const int pixels = s.line_pixels > 0 ? s.line_pixels : def_.line_pixels;
    for (const LineDef& l : s.lines) {
        const QPoint at = l.at.x() >= 0 ? l.at : QPoint(origin.x() + 4, cy);
        auto* label = new QLabel(l.text, parent);
        label->setObjectName(l.name);
        label->setTextFormat(Qt::PlainText);
        label->setFont(line_font(pixels));
        set_text_colour(label, l.colour);
        label->adjustSize();
        label->move(at);
        add(l.name, n, label);
        Line line{label, n, l.name, {}};
        // Only a field asks for a width; other controls and empty gaps record 0. An empty gap is
        // still kept so that it uses up a blank run.
        for (const Control& c : l.controls) {
            int width = 0;
            if (const auto* f = std::get_if<FieldDef>(&c)) width = f->width;
            QWidget* w = build_control(c, n, parent, pixels);
            line.controls.push_back({w, width});
            // A line label's controls are its companions: hiding the line by name hides its fields
            // and bits too.
            if (w) companions_[label] << w;
        }
        lay_out(line);
        lines_.push_back(std::move(line));
        // The next line is a pitch below this one; a line with its own position therefore moves
        // every line after it.
        cy = at.y() + def_.line_pitch;
    }
    if (s.block) {
        const QPoint at = s.block->at.x() >= 0 ? s.block->at : QPoint(origin.x(), cy + 4);
        build_block(*s.block, n, at);
        // The block takes the cover's 97 pixels plus 8 before the next line or section.
        cy = at.y() + ReactionBlock::kCover.height() + 8;
    }
    if (s.selector) {
        const QString first = s.selector->options.empty() ? s.selector->first : s.selector->options.front().radio;
        auto hook = s.selector->on_select;
        // The hook is added after the section's controls, so in the All step the set's controls
        // are filled before it runs; it receives the pair's choice index.
        items_.push_back({Item::Kind::SelectorHook, n, first, first, [this, n, first, hook](FillPass&) {
                              if (hook) hook(*this, selector(first, n)->set());
                          }});
    }
    y = cy + def_.section_gap;
}

// Builds one control of a line; fields and bits ignore the line's font, links and labels take it.
QWidget* TablePage::build_control(const Control& c, int n, QWidget* parent, int line_pixels) {
    const QFont font = line_font(line_pixels > 0 ? line_pixels : def_.line_pixels);
    if (const auto* f = std::get_if<FieldDef>(&c)) return build_field(*f, n, parent);
    if (const auto* b = std::get_if<BitDef>(&c)) return build_bit(*b, n, parent);
    if (const auto* l = std::get_if<LinkDef>(&c)) {
        auto* link = new LinkLabel(windows, l->caption, l->target, parent);
        link->setObjectName(l->name);
        link->setFont(font);
        link->adjustSize();
        // shows > 0: after following its link, the page shows that sub-page of its own.
        if (l->shows > 0) link->set_then([this, part = l->shows] { show_part(part); });
        add(l->name, n, link);
        return link;
    }
    if (const auto* l = std::get_if<LabelDef>(&c)) {
        auto* label = new QLabel(l->text, parent);
        label->setObjectName(l->name);
        label->setTextFormat(Qt::PlainText);
        label->setFont(font);
        set_text_colour(label, Qt::white);
        label->adjustSize();
        add(l->name, n, label);
        return label;
    }
    // Any other alternative is an empty gap and creates no widget.
    return nullptr;  // an empty gap
}

// Creates the field of a definition, registers it and adds its fill item; a field with mirrors
// copies its text to them after every fill and every change.
QWidget* TablePage::build_field(const FieldDef& f, int n, QWidget* parent) {
    FieldEdit* w = nullptr;
    std::function<void(FillPass&)> fill;
    switch (f.kind) {
    case FieldKind::Value: {
        auto* v = new ValueField(state, parent);
        v->row = rows(f.rows, n);
        // The field's own store mode, else the page's field_store.
        v->store = f.store.value_or(def_.field_store);
        v->hint = f.hint;
        v->gate = f.gate;
        if (f.read_only) v->lock();
        fill = [v](FillPass&) { v->fill(); };
        w = v;
        break;
    }
    case FieldKind::Reference: {
        auto* r = new ReferenceField(state, parent);
        // A formula takes precedence: its rows are not resolved through rows(), so a formula field
        // needs no rows.
        if (f.formula)
            r->formula = f.formula;
        else
            r->row = rows(f.rows, n);
        r->setReadOnly(!f.editable);
        fill = [r](FillPass& pass) { r->fill(pass); };
        w = r;
        break;
    }
    case FieldKind::Byte: {
        auto* b = new ByteField(state, parent);
        if (f.rows.rows.empty())
            qFatal("page %s: byte field %s without a row", qPrintable(page_name()), qPrintable(f.name));
        // A byte the small set lacks is not stored at all; no byte field stores "n.a.".
        if (f.gate == ExtendedParameterGate::Plain)
            qFatal("page %s: byte field %s takes the gated variant only", qPrintable(page_name()), qPrintable(f.name));
        // A byte field reads only its first row, a fixed one.
        b->row = f.rows.rows.front();
        b->byte = f.byte;
        b->gate = f.gate;
        fill = [b](FillPass& pass) { b->fill(pass); };
        w = b;
        break;
    }
    case FieldKind::Mirror: {
        // A mirror is filled only through copy_to_mirrors(); its own fill does nothing.
        w = new FieldEdit(parent);
        style_field(w, Qt::white);
        w->setReadOnly(true);
        w->setText(f.initial);
        fill = [](FillPass&) {};
        break;
    }
    case FieldKind::Sink: {
        w = new SinkField(f.initial, parent);
        fill = [](FillPass&) {};
        // The served field may be built later, so attach_fields() makes the connection.
        pending_sinks_.push_back({w, n, {f.of}});
        break;
    }
    }
    w->setObjectName(f.name);
    w->setFont(field_font());
    w->set_typed_length(f.max_length);
    // A ground of its own keeps whatever text colour the field was styled with.
    if (f.ground.isValid()) style_field(w, w->palette().color(QPalette::Text), f.ground);
    add(f.name, n, w);
    if (!f.mirrors.isEmpty()) {
        pending_mirrors_.push_back({w, n, f.mirrors});
        // After the field's own change, so a mirror shows what its source then shows.
        connect(w, &FieldEdit::changed, this, [this, w] { copy_to_mirrors(w); });
        // The lambda captures the previous fill by value before fill is reassigned, so the wrapper
        // runs the field's own fill and then copies.
        fill = [this, w, fill](FillPass& pass) {
            fill(pass);
            copy_to_mirrors(w);
        };
    }
    items_.push_back({Item::Kind::Field, n, f.name, f.rows.selector, std::move(fill)});
    return w;
}

// Gives a bit label its font, store mode, grey and place, with a white frame when framed. The
// frame is created after the label, so stackUnder() puts it beneath the shadow, which lies beneath
// the label.
void TablePage::style_bit(BitToggleLabel* l, int n, std::optional<int> own_grey, std::optional<Store> own_store,
                          bool framed, QPoint at, QWidget* parent) {
    BitFrame* frame = framed ? new BitFrame(parent) : nullptr;
    if (frame) frame->stackUnder(l->shadow);
    l->setFont(bit_label_font());
    l->shadow->setFont(bit_label_font());
    l->store = bit_store(n, own_store);
    const int g = grey(n, own_grey);
    l->grey = QColor(g, g, g);
    if (frame) {
        const QRect r(at, ReactionBlock::kFrame);
        frame->setGeometry(r);
        l->setAlignment(Qt::AlignCenter);
        l->shadow->setAlignment(Qt::AlignCenter);
        // The label sits inside the frame, 3 pixels in at the top left and 5 at the bottom right:
        // a 233 x 49 frame holds a 225 x 41 label.
        l->set_geometry(r.adjusted(3, 3, -5, -5));
    } else {
        l->adjustSize();
        l->shadow->adjustSize();
        // Without an x a bit in a line is placed later by lay_out().
        if (at.x() >= 0) l->set_geometry(QRect(at, l->size()));
    }
    companions_[l] = {l->shadow};
    if (frame) companions_[l] << frame;
}

// A bit needs a row, a block, or both; a block's bit is painted with the block and adds no item of
// its own.
BitToggleLabel* TablePage::build_bit(const BitDef& b, int n, QWidget* parent) {
    auto* l = new BitToggleLabel(state, b.name, b.shadow, b.caption, parent, def_.shadow);
    style_bit(l, n, b.grey, b.store, b.framed, b.at, parent);
    l->bit = b.bit;
    l->set_shadow_clicks(shadow_clicks(n, b.shadow_clicks));
    l->setToolTip(b.tooltip);
    l->shadow->setToolTip(b.tooltip);
    if (b.on_state) l->on_state = [this, h = b.on_state](bool set) { h(*this, set); };
    add(b.name, n, l);
    add(b.shadow, n, l->shadow);
    if (b.rows.rows.empty() && b.block.isEmpty())
        qFatal("page %s: bit %s has neither a row nor a block", qPrintable(page_name()), qPrintable(b.name));
    // A bit without rows takes its block's row in attach_bits().
    if (!b.rows.rows.empty()) l->row = rows(b.rows, n);
    if (!b.block.isEmpty())
        block_bits_.push_back({l, b.block, n, b.rows});
    else
        items_.push_back({Item::Kind::Bit, n, b.name, b.rows.selector, [l](FillPass& pass) { l->paint(pass); }});
    if (!b.cover.isEmpty()) cover_bits_.push_back({l, b.cover, n, {}});
    return l;
}

// The option labels of a bit choice are all created here; the BitChoice object belongs to the
// page. Its item is of kind Block, so a Paint step names it like a block.
void TablePage::build_bit_choice(const BitChoiceDef& c, int n) {
    QWidget* parent = part(n);
    auto* choice = new BitChoice(state, this);
    choice->row = rows(c.rows, n);
    const int g = grey(n, c.grey);
    choice->grey = QColor(g, g, g);
    choice->store = bit_store(n, c.store);
    for (int i = 0; i < int(c.options.size()); ++i) {
        const BitChoiceDef::Option& o = c.options[i];
        auto* l = new BitToggleLabel(state, o.label, o.shadow, o.caption, parent, def_.shadow);
        style_bit(l, n, c.grey, c.store, c.framed, o.at, parent);
        l->bit = o.bit;
        // Laid out grey, so the one rule of the option without a bit holds from the start.
        l->set_colour(choice->grey);
        l->setToolTip(o.tooltip);
        l->shadow->setToolTip(o.tooltip);
        l->set_shadow_clicks(shadow_clicks(n, {}));
        // An option label's click goes to the choice, not to its own toggle.
        l->on_click = [choice, i] { choice->choose(i); };
        choice->options.push_back({l, o.bit, o.stores_when_chosen});
        add(o.label, n, l);
        add(o.shadow, n, l->shadow);
    }
    if (choices_.contains(key(n, c.name)))
        qFatal("page %s: bit choice %s twice on sub-page %d", qPrintable(page_name()), qPrintable(c.name), n);
    choices_.insert(key(n, c.name), choice);
    items_.push_back(
        {Item::Kind::Block, n, c.name, c.rows.selector, [choice](FillPass& pass) { choice->paint(pass); }});
}

// An empty caption takes the standard reaction caption of that bit index. Each shadow clicks as
// the page allows unless the definition lists it as silent.
void TablePage::build_block(const BlockDef& b, int n, QPoint at) {
    std::array<ReactionBlock::Label, 8> labels;
    for (int i = 0; i < 8; ++i)
        labels[i] = {b.labels[i], b.shadows[i], b.captions[i].isEmpty() ? reaction_captions()[i] : b.captions[i]};
    auto* block = new ReactionBlock(state, b.cover, labels, b.order, part(n), def_.shadow,
                                    b.operating_fill.value_or(page_colour::operating_box));
    block->move(at);
    const int g = grey(n, b.grey);
    block->bind(rows(b.rows, n), bit_store(n, b.store), QColor(g, g, g));
    const bool clicks = shadow_clicks(n, b.shadow_clicks);
    for (int i = 0; i < 8; ++i) {
        BitToggleLabel* l = block->label(i);
        l->set_shadow_clicks(clicks && !b.silent_shadows.contains(b.shadows[i]));
        add(b.labels[i], n, l);
        add(b.shadows[i], n, l->shadow);
        companions_[l] = {l->shadow};
    }
    add(b.cover, n, block->cover());
    blocks_.insert(key(n, b.cover), block);
    items_.push_back({Item::Kind::Block, n, b.cover, b.rows.selector, [block](FillPass& pass) { block->paint(pass); }});
}

// Resolves the bits that name a block or a cover, now that every sub-page exists; a missing target
// stops the program.
void TablePage::attach_bits() {
    for (const Pending& p : block_bits_) {
        ReactionBlock* b = block(p.target, p.part);
        if (!b)
            qFatal("page %s: no reaction block %s for %s", qPrintable(page_name()), qPrintable(p.target),
                   qPrintable(p.label->objectName()));
        b->extra_bits.push_back(p.label);
        if (p.rows.rows.empty()) p.label->row = b->row();
    }
    for (const Pending& p : cover_bits_) {
        auto* cover = find<HatchCover>(p.target, p.part);
        if (!cover) qFatal("page %s: no cover %s", qPrintable(page_name()), qPrintable(p.target));
        // raise() lifts only the label, so its shadow is then put back right under it, still above
        // the cover.
        p.label->cover = cover;
        // The bit that lifts a cover stays above it.
        p.label->raise();
        p.label->shadow->stackUnder(p.label);
    }
}

// A mirror must be a field or a label; anything else of that name stops the program. A sink serves
// the field named first in its list.
void TablePage::attach_fields() {
    for (const Named& m : pending_mirrors_)
        for (const QString& name : m.names) {
            QWidget* w = widget(name, m.part);
            if (!qobject_cast<FieldEdit*>(w) && !qobject_cast<QLabel*>(w))
                qFatal("page %s: no field or label %s on sub-page %d for the mirror of %s", qPrintable(page_name()),
                       qPrintable(name), m.part, qPrintable(m.field->objectName()));
            mirrors_[m.field] << w;
        }
    for (const Named& s : pending_sinks_) {
        FieldEdit* of = field(s.names.front(), s.part);
        if (!of)
            qFatal("page %s: no field %s on sub-page %d for the sink %s", qPrintable(page_name()),
                   qPrintable(s.names.front()), s.part, qPrintable(s.field->objectName()));
        static_cast<SinkField*>(s.field)->serve(of);
    }
}

// Fields are filled quietly; labels take the text and are resized to it.
void TablePage::copy_to_mirrors(FieldEdit* source) {
    for (QWidget* w : mirrors_.value(source)) {
        if (auto* f = qobject_cast<FieldEdit*>(w)) {
            f->fill_quietly(source->mirrored_text());
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            l->setText(source->mirrored_text());
            l->adjustSize();
        }
    }
}

// Stops the program on any inconsistency of the definition, once the page is built.
void TablePage::check_steps() const {
    for (const Item& i : items_)
        if (!i.selector.isEmpty() && !selector(i.selector, i.part))
            qFatal("page %s: %s follows radio pair %s, not on sub-page %d", qPrintable(page_name()), qPrintable(i.name),
                   qPrintable(i.selector), i.part);
    auto check_rows = [this](const Rows& r, int part, const QString& name) {
        if (r.selector.isEmpty()) return;
        ChoiceGroup* group = selector(r.selector, part);
        if (!group)
            qFatal("page %s: %s follows radio pair %s, not on sub-page %d", qPrintable(page_name()), qPrintable(name),
                   qPrintable(r.selector), part);
        // This equality is what keeps the index chosen in rows() within the row list.
        if (r.rows.size() != group->radios.size())
            qFatal("page %s: %s needs a row per radio of %s", qPrintable(page_name()), qPrintable(name),
                   qPrintable(r.selector));
    };
    for (const SectionDef& s : def_.sections) {
        for (const LineDef& l : s.lines)
            for (const Control& c : l.controls) {
                if (const auto* f = std::get_if<FieldDef>(&c)) check_rows(f->rows, s.part, f->name);
                if (const auto* b = std::get_if<BitDef>(&c)) check_rows(b->rows, s.part, b->name);
            }
        if (s.block) check_rows(s.block->rows, s.part, s.block->cover);
    }
    for (const FieldDef& f : def_.fields) check_rows(f.rows, f.part, f.name);
    for (const BitDef& b : def_.bits) check_rows(b.rows, b.part, b.name);
    for (const BitChoiceDef& c : def_.bit_choices) check_rows(c.rows, c.part, c.name);
    // Overlays follow the counted sub-pages: an overlay followed by a plain sub-page stops the
    // program.
    for (size_t i = 1; i < def_.sub_pages.size(); ++i)
        if (def_.sub_pages[i - 1].overlay && !def_.sub_pages[i].overlay)
            qFatal("page %s: the counted sub-pages come before the overlays", qPrintable(page_name()));
    for (const Step& s : def_.activation) {
        // These steps name nothing on the page. Select needs a radio pair, Text and Hint a value
        // field, Shown any field; every other step a registered widget or bit choice.
        if (s.kind == Step::Kind::All || s.kind == Step::Kind::Hook || s.kind == Step::Kind::MenuScroll) continue;
        bool known = widget(s.name, s.part) != nullptr || bit_choice(s.name, s.part) != nullptr;
        if (s.kind == Step::Kind::Select) known = selector(s.name, s.part) != nullptr;
        if (s.kind == Step::Kind::Text || s.kind == Step::Kind::Hint)
            known = find<ValueField>(s.name, s.part) != nullptr;
        if (s.kind == Step::Kind::Shown) known = field(s.name, s.part) != nullptr;
        if (!known)
            qFatal("page %s: activation names %s, not on sub-page %d", qPrintable(page_name()), qPrintable(s.name),
                   s.part);
    }
}

// Sets a line's controls into its blank runs from left to right. Once the runs are used up, each
// further control follows the text at 8 pixels beyond it (at 0 for a blank text), and each next
// one 12 pixels beyond the last.
void TablePage::lay_out(const Line& line) {
    const QFontMetrics fm(line.label->font());
    const QString text = line.label->text();
    const std::vector<GapRun> gaps = gaps_of(text, fm);
    const QPoint origin = line.label->pos();
    const int h = line.label->height();
    int after = text.trimmed().isEmpty() ? 0 : fm.horizontalAdvance(text) + 8;
    size_t g = 0;
    for (const auto& [w, width] : line.controls) {
        const bool in_gap = g < gaps.size();
        // Only controls that get a blank run move g on; an empty gap takes its run like a control
        // but places nothing.
        const GapRun gap = in_gap ? gaps[g++] : GapRun{after, 0};
        if (!w) continue;
        const int x = origin.x() + gap.x;
        if (auto* f = qobject_cast<FieldEdit*>(w)) {
            // A field's width: its own, else its run less 6, else 60 when it lies past the text; a
            // run 30 pixels wide gives 24.
            const int fw = width > 0 ? width : in_gap ? gap.width - 6 : 60;
            f->setGeometry(x + 3, origin.y() + (h - kFieldHeight) / 2, fw, kFieldHeight);
        } else if (auto* b = qobject_cast<BitToggleLabel*>(w)) {
            b->set_geometry(QRect(QPoint(x + 4, origin.y()), b->size()));
        } else {
            w->move(x + 4, origin.y());
        }
        if (!in_gap) after += w->width() + 12;
    }
}

// A new text moves its blank runs, so the line's controls are laid out again; a line not found
// stops the program.
void TablePage::set_line_text(const QString& name, const QString& text, int n) {
    build_now();
    for (const Line& line : lines_) {
        if (line.part != n || line.name != name) continue;
        line.label->setText(text);
        line.label->adjustSize();
        lay_out(line);
        return;
    }
    qFatal("page %s: no line %s on sub-page %d", qPrintable(page_name()), qPrintable(name), n);
}

// Hides or shows each named widget with its companions, and theirs in turn: a line label takes its
// fields and bits, a bit its shadow and frame.
void TablePage::set_shown(const QStringList& names, bool on, int n) {
    build_now();
    std::function<void(QWidget*)> show = [&](QWidget* w) {
        w->setVisible(on);
        for (QWidget* c : companions_.value(w)) show(c);
    };
    for (const QString& name : names) {
        QWidget* w = widget(name, n);
        if (!w)
            qFatal("page %s: nothing named %s on sub-page %d to show or hide", qPrintable(page_name()),
                   qPrintable(name), n);
        show(w);
    }
}

// A name not registered as a label on that sub-page stops the program.
void TablePage::set_underlined(const QStringList& names, int n) {
    build_now();
    for (const QString& name : names) {
        auto* caption = find<QLabel>(name, n);
        if (!caption)
            qFatal("page %s: no caption %s on sub-page %d to underline", qPrintable(page_name()), qPrintable(name), n);
        QFont f = caption->font();
        f.setUnderline(true);
        caption->setFont(f);
    }
}

// A fresh pass per selection, so a conversion error is shown once for it.
void TablePage::select(const QString& first_radio, int n) {
    build_now();
    FillPass pass(dialogs);
    run(page_def::select(first_radio, n), pass);
}

// A page without activation steps fills everything; otherwise only its steps, in order, sharing
// one pass.
void TablePage::fill() {
    build_now();
    FillPass pass(dialogs);
    if (def_.activation.empty()) run(all(), pass);
    for (const Step& s : def_.activation) run(s, pass);
}

void TablePage::run(const Step& step, FillPass& pass) {
    build_now();
    switch (step.kind) {
    case Step::Kind::All: {
        // Each group shows its choice before the first control that follows it; a bound
        // value no radio has fills none of them.
        QList<ChoiceGroup*> shown;
        // Items run in build order. A bound group with no matching value skips every item that
        // follows it, while fixed-row items still fill.
        for (const Item& i : items_) {
            if (ChoiceGroup* group = i.selector.isEmpty() ? nullptr : selector(i.selector, i.part)) {
                if (!shown.contains(group)) {
                    shown << group;
                    group->show_choice();
                }
                if (group->set() < 0) continue;
            }
            i.fill(pass);
        }
        break;
    }
    case Step::Kind::Fill:
        for (const Item& i : items_)
            if ((i.kind == Item::Kind::Field || i.kind == Item::Kind::Bit) && i.part == step.part &&
                i.name == step.name)
                i.fill(pass);
        break;
    case Step::Kind::MenuScroll:
        // Scrolls the left menu again to its scroll bar's current position.
        Menu_left_form1->scroll_menu(Menu_left_form1->ScrollBar1->value());
        break;
    case Step::Kind::Paint:
        for (const Item& i : items_)
            if (i.kind == Item::Kind::Block && i.part == step.part && i.name == step.name) i.fill(pass);
        break;
    case Step::Kind::Select:
        // A bound group first shows the state's choice; with a value no radio has, nothing
        // is filled.
        if (ChoiceGroup* group = selector(step.name, step.part); group && group->show_choice() < 0) break;
        // What the set shows, then the set's own texts, shows and hides.
        for (const Item& i : items_)
            if (i.kind != Item::Kind::SelectorHook && i.part == step.part && i.selector == step.name) i.fill(pass);
        for (const Item& i : items_)
            if (i.kind == Item::Kind::SelectorHook && i.part == step.part && i.selector == step.name) i.fill(pass);
        break;
    case Step::Kind::Hook:
        if (step.hook) step.hook(*this, pass);
        break;
    case Step::Kind::Text:
    case Step::Kind::Hint:
        if (auto* v = find<ValueField>(step.name, step.part)) {
            if (step.kind == Step::Kind::Text)
                v->fill_text();
            else
                v->fill_hint();
            copy_to_mirrors(v);
        }
        break;
    case Step::Kind::Shown:
        // The field shows the step's row as it stands, and the pass notes that, so a computed
        // value that cannot be read leaves this text standing.
        field(step.name, step.part)->fill(shown_value(state, step.row));
        pass.shown_as_it_stands(field(step.name, step.part));
        copy_to_mirrors(field(step.name, step.part));
        break;
    }
}
