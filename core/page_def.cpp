#include "core/page_def.h"

#include "core/model/app_state.h"
#include "core/pictures.h"

#include <QFontMetrics>
#include <QRadioButton>

using namespace page_def;

namespace {
// Sections stack at x 300 of the page; sub-pages start at 282.
constexpr int kLeft = 300;
constexpr int kSubPageLeft = 282;
constexpr int kTop = 16;
constexpr int kFieldHeight = 24;
// A gap for a control is a run of at least this many blanks; shorter runs are text
// ("%   of").
constexpr int kGapBlanks = 5;

QFont title_font() { return pixel_font("Tahoma", 25, true); }
QFont line_font() { return pixel_font("Tahoma", 19); }
QFont field_font() { return pixel_font("Tahoma", 17); }

QString key(int part, const QString& name) { return QString::number(part) + "/" + name; }

struct GapRun {
    int x;
    int width;
};
std::vector<GapRun> gaps_of(const QString& text, const QFontMetrics& fm) {
    std::vector<GapRun> out;
    for (int i = 0; i < text.size();) {
        if (text[i] != ' ') {
            ++i;
            continue;
        }
        int j = i;
        while (j < text.size() && text[j] == ' ') ++j;
        if (j - i >= kGapBlanks) out.push_back({fm.horizontalAdvance(text.left(i)), fm.horizontalAdvance(text.mid(i, j - i))});
        i = j;
    }
    return out;
}
}  // namespace

struct TablePage::Item {
    enum class Kind { Field, Block, Bit, SelectorHook } kind;
    int part;
    QString name;
    QString selector;  // the radio pair whose set it shows
    std::function<void(FillPass&)> fill;
};

struct TablePage::Line {
    QLabel* label;
    int part;
    QString name;
    std::vector<std::pair<QWidget*, int>> controls;  // nullptr for an empty gap; the width asked for
};

namespace {
WindowTraits traits_of(const PageDef& def) {
    WindowTraits t = def.traits;
    for (const PartDef& p : def.parts)
        if (p.hidden_by_icons) t.hidden_frames << p.frame;
    return t;
}
}  // namespace

TablePage::TablePage(App& app, PageDef def)
    : PageForm(app, def.name, def.options, traits_of(def)), def_(std::move(def)) {
    if (!def_.home_name.isEmpty()) home->setObjectName(def_.home_name);
    // Part 1 first: its controls come before the sub-pages among the canvas's children,
    // so the page's findChild meets them first, and the sub-pages lie above them.
    for (int n = 1; n <= int(def_.parts.size()) + 1; ++n) {
        if (n > 1) add_sub_page(def_.parts[n - 2].frame);
        build_part(n);
    }
    attach_bits();
    check_steps();
    for (SubPage* sub : sub_pages)
        if (def_.parts[sub->number - 2].next_hides)
            connect(sub->next, &ClickLabel::clicked, sub, &QWidget::hide);  // after the shell's own "Next"
    if (def_.built) def_.built(*this);
}

TablePage::~TablePage() = default;

QWidget* TablePage::part(int n) const {
    if (n == 1) return canvas();
    if (n >= 2 && n - 2 < sub_pages.size()) return sub_pages[n - 2];
    qFatal("page %s has no part %d", qPrintable(page_name()), n);
}

QWidget* TablePage::widget(const QString& name, int part) const { return widgets_.value(key(part, name)); }

ReactionBlock* TablePage::block(const QString& cover, int part) const { return blocks_.value(key(part, cover)); }

StandardPrealarmPair* TablePage::selector(const QString& first_radio, int part) const {
    QWidget* radio = widget(first_radio, part);
    return radio ? qobject_cast<StandardPrealarmPair*>(radio->parentWidget()) : nullptr;
}

void TablePage::add(const QString& name, int part, QWidget* w) {
    if (name.isEmpty()) return;
    if (widgets_.contains(key(part, name)))
        qFatal("page %s: %s twice on part %d", qPrintable(page_name()), qPrintable(name), part);
    widgets_.insert(key(part, name), w);
}

int TablePage::grey(int part, std::optional<int> own) const {
    std::optional<int> g = own;
    if (!g && part > 1) g = def_.parts[part - 2].grey;
    return g.value_or(def_.grey);
}

Store TablePage::bit_store(int part, std::optional<Store> own) const {
    std::optional<Store> s = own;
    if (!s && part > 1) s = def_.parts[part - 2].bit_store;
    return s.value_or(def_.bit_store);
}

bool TablePage::shadow_clicks(int part, std::optional<bool> own) const {
    std::optional<bool> s = own;
    if (!s && part > 1) s = def_.parts[part - 2].shadow_clicks;
    return s.value_or(def_.shadow_clicks);
}

RowSource TablePage::rows(const Rows& r, int part) {
    if (r.rows.empty()) qFatal("page %s: a control without a row", qPrintable(page_name()));
    if (r.selector.isEmpty()) {
        const int row = r.rows.front();
        return [row] { return row; };
    }
    if (r.rows.size() != 2) qFatal("page %s: %s needs a row per set", qPrintable(page_name()), qPrintable(r.selector));
    // The pair of a later section may not exist yet: it is found when the row is asked for.
    return [this, r, part] {
        StandardPrealarmPair* pair = selector(r.selector, part);
        if (!pair) qFatal("page %s: no radio pair %s on part %d", qPrintable(page_name()), qPrintable(r.selector), part);
        return r.rows[pair->set()];
    };
}

void TablePage::build_part(int n) {
    QWidget* parent = part(n);
    for (const PictureDef& p : def_.pictures) {
        if (p.part != n) continue;
        auto* picture = new QLabel(parent);
        picture->setObjectName(p.name);
        picture->setScaledContents(true);
        picture->setPixmap(bilder_picture(state, p.file));
        picture->setGeometry(p.rect);
        add(p.name, n, picture);
    }
    int y = kTop;
    for (const SectionDef& s : def_.sections)
        if (s.part == n) build_section(s, n, y);
    for (const FieldDef& f : def_.fields) {
        if (f.part != n) continue;
        QWidget* w = build_field(f, n, parent);
        w->setGeometry(QRect(f.at, QSize(f.width > 0 ? f.width : 60, kFieldHeight)));
    }
    for (const BitDef& b : def_.bits)
        if (b.part == n) build_bit(b, n, parent);
    for (const LinkDef& l : def_.links) {
        if (l.part != n) continue;
        QWidget* w = build_control(l, n, parent);
        w->move(l.at);
    }
    for (const CaptionDef& c : def_.captions) {
        if (c.part != n) continue;
        auto* label = new ClickLabel(c.text, parent);
        label->setObjectName(c.name);
        label->setTextFormat(Qt::PlainText);
        label->setFont(pixel_font("Tahoma", c.pixels, c.bold, c.italic));
        set_text_colour(label, c.colour);
        label->setAlignment(c.alignment);
        label->setToolTip(c.tooltip);
        if (c.size.isValid()) label->setGeometry(QRect(c.at, c.size));
        else {
            label->adjustSize();
            label->move(c.at);
        }
        if (c.on_click) {
            label->setCursor(Qt::PointingHandCursor);
            connect(label, &ClickLabel::clicked, this, [this, h = c.on_click] { h(*this); });
        }
        add(c.name, n, label);
    }
    for (const RuleDef& r : def_.rules) {
        if (r.part != n) continue;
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

void TablePage::build_section(const SectionDef& s, int n, int& y) {
    QWidget* parent = part(n);
    const QPoint origin(s.at.x() >= 0 ? s.at.x() : n == 1 ? kLeft : kLeft - kSubPageLeft, s.at.y() >= 0 ? s.at.y() : y);
    int cy = origin.y();
    int head_right = origin.x();
    int head_bottom = cy;
    if (!s.title.isEmpty()) {
        auto* title = new QLabel(s.title, parent);
        title->setObjectName(s.title_name);
        title->setTextFormat(Qt::PlainText);
        title->setFont(title_font());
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
        auto* pair = new StandardPrealarmPair(d.panel, d.first, d.second, d.first_caption, d.second_caption, parent);
        pair->move(d.at.x() >= 0 ? d.at : QPoint(head_right + 40, cy + 2));
        add(d.panel, n, pair);
        add(d.first, n, pair->first);
        add(d.second, n, pair->second);
        connect(pair, &StandardPrealarmPair::selected, this, [this, n, first = d.first] { select(first, n); });
        head_bottom = std::max(head_bottom, pair->y() + pair->height());
    }
    if (head_bottom > cy) cy = head_bottom + 6;
    for (const LineDef& l : s.lines) {
        const QPoint at = l.at.x() >= 0 ? l.at : QPoint(origin.x() + 4, cy);
        auto* label = new QLabel(l.text, parent);
        label->setObjectName(l.name);
        label->setTextFormat(Qt::PlainText);
        label->setFont(line_font());
        set_text_colour(label, l.colour);
        label->adjustSize();
        label->move(at);
        add(l.name, n, label);
        Line line{label, n, l.name, {}};
        for (const Control& c : l.controls) {
            int width = 0;
            if (const auto* f = std::get_if<FieldDef>(&c)) width = f->width;
            line.controls.push_back({build_control(c, n, parent), width});
        }
        lay_out(line);
        lines_.push_back(std::move(line));
        cy = at.y() + def_.line_pitch;
    }
    if (s.block) {
        const QPoint at = s.block->at.x() >= 0 ? s.block->at : QPoint(origin.x(), cy + 4);
        build_block(*s.block, n, at);
        cy = at.y() + ReactionBlock::kCover.height() + 8;
    }
    if (s.selector) {
        const QString first = s.selector->first;
        auto hook = s.selector->on_select;
        items_.push_back({Item::Kind::SelectorHook, n, first, first, [this, n, first, hook](FillPass&) {
                              if (hook) hook(*this, selector(first, n)->set());
                          }});
    }
    y = cy + def_.section_gap;
}

QWidget* TablePage::build_control(const Control& c, int n, QWidget* parent) {
    if (const auto* f = std::get_if<FieldDef>(&c)) return build_field(*f, n, parent);
    if (const auto* b = std::get_if<BitDef>(&c)) return build_bit(*b, n, parent);
    if (const auto* l = std::get_if<LinkDef>(&c)) {
        auto* link = new LinkLabel(windows, l->caption, l->target, parent);
        link->setObjectName(l->name);
        link->setFont(line_font());
        link->adjustSize();
        add(l->name, n, link);
        return link;
    }
    return nullptr;  // an empty gap
}

QWidget* TablePage::build_field(const FieldDef& f, int n, QWidget* parent) {
    FieldEdit* w = nullptr;
    std::function<void(FillPass&)> fill;
    switch (f.kind) {
    case FieldKind::Value: {
        auto* v = new ValueField(state, parent);
        v->row = rows(f.rows, n);
        v->store = f.store.value_or(def_.field_store);
        v->hint = f.hint;
        v->gate = f.gate;
        fill = [v](FillPass&) { v->fill(); };
        w = v;
        break;
    }
    case FieldKind::Reference: {
        auto* r = new ReferenceField(state, parent);
        if (f.formula) r->formula = f.formula;
        else r->row = rows(f.rows, n);
        r->setReadOnly(!f.editable);
        fill = [r](FillPass& pass) { r->fill(pass); };
        w = r;
        break;
    }
    case FieldKind::Byte: {
        auto* b = new ByteField(state, parent);
        if (f.rows.rows.empty()) qFatal("page %s: byte field %s without a row", qPrintable(page_name()), qPrintable(f.name));
        b->row = f.rows.rows.front();
        b->byte = f.byte;
        fill = [b](FillPass& pass) { b->fill(pass); };
        w = b;
        break;
    }
    }
    w->setObjectName(f.name);
    w->setFont(field_font());
    w->set_typed_length(f.max_length);
    add(f.name, n, w);
    items_.push_back({Item::Kind::Field, n, f.name, f.rows.selector, std::move(fill)});
    return w;
}

BitToggleLabel* TablePage::build_bit(const BitDef& b, int n, QWidget* parent) {
    BitFrame* frame = b.framed ? new BitFrame(parent) : nullptr;
    auto* l = new BitToggleLabel(state, b.name, b.shadow, b.caption, parent, def_.shadow);
    l->setFont(bit_label_font());
    l->shadow->setFont(bit_label_font());
    l->bit = b.bit;
    l->store = bit_store(n, b.store);
    const int g = grey(n, b.grey);
    l->grey = QColor(g, g, g);
    l->set_shadow_clicks(shadow_clicks(n, b.shadow_clicks));
    if (b.on_state) l->on_state = [this, h = b.on_state](bool set) { h(*this, set); };
    if (frame) {
        const QRect r(b.at, ReactionBlock::kFrame);
        frame->setGeometry(r);
        l->setAlignment(Qt::AlignCenter);
        l->shadow->setAlignment(Qt::AlignCenter);
        l->set_geometry(r.adjusted(3, 3, -5, -5));
    } else {
        l->adjustSize();
        l->shadow->adjustSize();
        if (b.at.x() >= 0) l->set_geometry(QRect(b.at, l->size()));
    }
    add(b.name, n, l);
    add(b.shadow, n, l->shadow);
    if (b.rows.rows.empty() && b.block.isEmpty())
        qFatal("page %s: bit %s has neither a row nor a block", qPrintable(page_name()), qPrintable(b.name));
    if (!b.rows.rows.empty()) l->row = rows(b.rows, n);
    if (!b.block.isEmpty()) block_bits_.push_back({l, b.block, n, b.rows});
    else items_.push_back({Item::Kind::Bit, n, b.name, b.rows.selector, [l](FillPass& pass) { l->paint(pass); }});
    if (!b.cover.isEmpty()) cover_bits_.push_back({l, b.cover, n, {}});
    return l;
}

void TablePage::build_block(const BlockDef& b, int n, QPoint at) {
    std::array<ReactionBlock::Label, 8> labels;
    for (int i = 0; i < 8; ++i)
        labels[i] = {b.labels[i], b.shadows[i], b.captions[i].isEmpty() ? reaction_captions()[i] : b.captions[i]};
    auto* block = new ReactionBlock(state, b.cover, labels, b.order, part(n), def_.shadow);
    block->move(at);
    const int g = grey(n, b.grey);
    block->bind(rows(b.rows, n), bit_store(n, b.store), QColor(g, g, g));
    const bool clicks = shadow_clicks(n, b.shadow_clicks);
    for (int i = 0; i < 8; ++i) {
        BitToggleLabel* l = block->label(i);
        l->set_shadow_clicks(clicks && !b.silent_shadows.contains(b.shadows[i]));
        add(b.labels[i], n, l);
        add(b.shadows[i], n, l->shadow);
    }
    add(b.cover, n, block->cover());
    blocks_.insert(key(n, b.cover), block);
    items_.push_back({Item::Kind::Block, n, b.cover, b.rows.selector, [block](FillPass& pass) { block->paint(pass); }});
}

void TablePage::attach_bits() {
    for (const Pending& p : block_bits_) {
        ReactionBlock* b = block(p.target, p.part);
        if (!b) qFatal("page %s: no reaction block %s for %s", qPrintable(page_name()), qPrintable(p.target),
                       qPrintable(p.label->objectName()));
        b->extra_bits.push_back(p.label);
        if (p.rows.rows.empty()) p.label->row = b->row();
    }
    for (const Pending& p : cover_bits_) {
        auto* cover = find<HatchCover>(p.target, p.part);
        if (!cover) qFatal("page %s: no cover %s", qPrintable(page_name()), qPrintable(p.target));
        p.label->cover = cover;
        // The bit that lifts a cover stays above it.
        p.label->raise();
        p.label->shadow->stackUnder(p.label);
    }
}

void TablePage::check_steps() const {
    for (const Item& i : items_)
        if (!i.selector.isEmpty() && !selector(i.selector, i.part))
            qFatal("page %s: %s follows radio pair %s, not on part %d", qPrintable(page_name()), qPrintable(i.name),
                   qPrintable(i.selector), i.part);
    for (const Step& s : def_.activation) {
        if (s.kind == Step::Kind::All || s.kind == Step::Kind::Hook) continue;
        bool known = widget(s.name, s.part) != nullptr;
        if (s.kind == Step::Kind::Select) known = selector(s.name, s.part) != nullptr;
        if (s.kind == Step::Kind::Text || s.kind == Step::Kind::Hint) known = find<ValueField>(s.name, s.part) != nullptr;
        if (s.kind == Step::Kind::Shown) known = field(s.name, s.part) != nullptr;
        if (!known) qFatal("page %s: activation names %s, not on part %d", qPrintable(page_name()), qPrintable(s.name), s.part);
    }
}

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
        const GapRun gap = in_gap ? gaps[g++] : GapRun{after, 0};
        if (!w) continue;
        const int x = origin.x() + gap.x;
        if (auto* f = qobject_cast<FieldEdit*>(w)) {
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

void TablePage::set_line_text(const QString& name, const QString& text, int n) {
    for (const Line& line : lines_) {
        if (line.part != n || line.name != name) continue;
        line.label->setText(text);
        line.label->adjustSize();
        lay_out(line);
        return;
    }
    qFatal("page %s: no line %s on part %d", qPrintable(page_name()), qPrintable(name), n);
}

void TablePage::select(const QString& first_radio, int n) {
    FillPass pass(dialogs);
    run(page_def::select(first_radio, n), pass);
}

void TablePage::fill() {
    FillPass pass(dialogs);
    if (def_.activation.empty()) run(all(), pass);
    for (const Step& s : def_.activation) run(s, pass);
}

void TablePage::run(const Step& step, FillPass& pass) {
    switch (step.kind) {
    case Step::Kind::All:
        for (const Item& i : items_) i.fill(pass);
        break;
    case Step::Kind::Fill:
        for (const Item& i : items_)
            if ((i.kind == Item::Kind::Field || i.kind == Item::Kind::Bit) && i.part == step.part && i.name == step.name)
                i.fill(pass);
        break;
    case Step::Kind::Paint:
        for (const Item& i : items_)
            if (i.kind == Item::Kind::Block && i.part == step.part && i.name == step.name) i.fill(pass);
        break;
    case Step::Kind::Select:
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
            if (step.kind == Step::Kind::Text) v->fill_text();
            else v->fill_hint();
        }
        break;
    case Step::Kind::Shown:
        field(step.name, step.part)->fill(state.grid1.cell(kValue, step.row));
        pass.shown_as_it_stands(field(step.name, step.part));
        break;
    }
}
