/*
 * Draws the navigation frame as one label per fixed entry over a background picture and scrolls it
 * in steps of 60 pixels, hiding three entries when the loaded table is small. Clicking an entry
 * closes the current page and opens the page whose menu_entry matches the caption, carrying the
 * scroll position over to that page's own frame. Hovering grows an entry to the highlight size and
 * moving over the background shrinks the others back, while the current page's entry is shown in
 * yellow. The highlight and idle sizes and the scroll position live in AppState, so every page's
 * frame looks the same.
 */
#include "core/menu_left_form.h"

#include "core/form.h"
#include "core/model/app_state.h"
#include "core/pictures.h"
#include "core/windows.h"

#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
const QColor kYellow(255, 255, 0);
// The system's colour of an inactive window border.
const QColor kOverviewColour(180, 180, 180);
// These three entries are hidden while row_count is below 202.
bool hidden_on_small_sets(const QString& caption) {
    return caption == "Arc Monitoring" || caption == "Communication" || caption == "Voltage Control";
}
// The layout gives the menu's sizes in points of a 96 dpi screen.
int points_to_pixels(int points) { return points * 96 / 72; }
}  // namespace

// A label's index in labels_ is its index in this table, so the table's order is also the menu's
// order; captions with a trailing space are matched trimmed by entry and is_current.
const QVector<TMenu_left_form::Entry>& TMenu_left_form::entries() {
    static const QVector<Entry> table = {
        {"Arc Monitoring", "arcmonitoring"},
        {"Breakers", "breakers"},
        {"Busbar number", "busbarnumber"},
        {"Communication", "communication"},
        {"Current", "current"},
        {"Device Type", "devicetype"},
        {"Earthfault", "earthfault"},
        {"Frequency", "frequency"},
        {"Generator ", "generator"},
        {"Internal ", "internal"},
        {"PMS", "pms"},
        {"Power ", "power"},
        {"Pref.Trip", "preftrip"},
        {"Overview", "overview"},
        {"Rated", "rated"},
        {"Shore connection", "shoreconnection"},
        {"Spare", "spare"},
        {"Start/Stop", "startstop"},
        {"Synchro", "synchro"},
        {"Transformer ", "transformer"},
        {"Voltage", "voltage"},
        {"Voltage Control", "voltagecontrol"},
    };
    return table;
}

TMenu_left_form::TMenu_left_form(AppState& state, Windows& windows, QWidget* parent)
    : QWidget(parent), state_(state), windows_(windows) {
    setObjectName("Menu_left_form1");
    setGeometry(0, 0, 280, 982);
    set_ground(this, QColor(128, 128, 128));
    setMouseTracking(true);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    // Its mouse moves reach eventFilter, which treats them as the pointer resting on the
    // background.
    Image1->setGeometry(-16, 0, 281, 982);
    Image1->setScaledContents(true);
    Image1->setMouseTracking(true);
    Image1->installEventFilter(this);

    const auto& table = entries();
    for (int i = 0; i < table.size(); ++i) {
        auto* label = new ClickLabel(table[i].caption, this);
        label->setObjectName(table[i].name);
        // 16 points become 21 pixels, since 16 × 96 / 72 = 21.33 and the integer division drops
        // the fraction.
        label->setFont(pixel_font("Tahoma", points_to_pixels(16), true));
        set_text_colour(label, table[i].name == QString("overview") ? kOverviewColour : Qt::white);
        label->adjustSize();
        label->move(8, 0);
        connect(label, &ClickLabel::clicked, this, [this, i] { entry_click(i); });
        connect(label, &ClickLabel::hovered, this, [this, i] { entry_hovered(i); });
        labels_.append(label);
    }
    // Overview starts disabled; each mouse move over the frame enables it only in project mode.
    entry("Overview")->setEnabled(false);
    entry("Overview")->installEventFilter(this);

    ScrollBar1 = new QScrollBar(Qt::Vertical, this);
    ScrollBar1->setObjectName("ScrollBar1");
    ScrollBar1->setGeometry(254, 0, 16, 974);
    // Seven positions, 0 to 6, each moving the entries by 60 pixels.
    ScrollBar1->setRange(0, 6);
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this](int v) {
        state_.menu_scroll_position = v;
        scroll_menu(v);
    });
    scroll_menu(0);
}

// Matches the caption as written or trimmed, so "Generator" finds "Generator "; an unknown caption
// gives null.
ClickLabel* TMenu_left_form::entry(const QString& caption) const {
    const auto& table = entries();
    for (int i = 0; i < table.size(); ++i)
        if (caption == table[i].caption || caption == QString(table[i].caption).trimmed()) return labels_[i];
    return nullptr;
}

// A hidden entry takes no slot: on a small set at position 0, Arc Monitoring is skipped and
// Breakers sits at y 0; at position 2 the first visible entry sits at y −120.
void TMenu_left_form::scroll_menu(int position) {
    const bool small_set = state_.row_count < 202;
    int y = -60 * position;
    const auto& table = entries();
    for (int i = 0; i < table.size(); ++i) {
        const bool hide = small_set && hidden_on_small_sets(table[i].caption);
        labels_[i]->setVisible(!hide);
        if (hide) continue;
        labels_[i]->move(8, y);
        y += 60;
    }
}

bool TMenu_left_form::is_current(int index) const {
    const Form* shown = windows_.page(state_.actual_page_name);
    return shown && shown->traits().menu_entry.trimmed() == QString(entries()[index].caption).trimmed();
}

void TMenu_left_form::set_font_size(ClickLabel* label, int points) {
    QFont f = label->font();
    f.setPixelSize(points_to_pixels(points));
    label->setFont(f);
    label->adjustSize();
}

// Only the current entry is resized here; the others keep whatever size hovering last gave them.
void TMenu_left_form::show_actual_page() {
    Image1->setPixmap(bilder_picture(state_, "BGD.bmp"));
    scroll_menu(ScrollBar1->value());
    for (int i = 0; i < labels_.size(); ++i) {
        if (entries()[i].name == QString("overview")) continue;
        set_text_colour(labels_[i], Qt::white);
        if (is_current(i)) {
            set_text_colour(labels_[i], kYellow);
            set_font_size(labels_[i], state_.menu_highlight_font_size);
        }
    }
}

void TMenu_left_form::close_page() {
    // Only a page of the frame's entries is closed this way.
    Form* page = windows_.page(state_.actual_page_name);
    if (page && !page->traits().menu_entry.isEmpty()) page->close();
}

// Overview does nothing outside project mode; Busbar number goes through the device-page callback
// and not through a menu_entry lookup.
void TMenu_left_form::entry_click(int index) {
    const Entry& e = entries()[index];
    if (e.name == QString("overview") && !state_.project_mode) return;
    close_page();
    if (e.name == QString("busbarnumber")) {
        if (windows_.show_device_page) windows_.show_device_page(DevicePageEntry::BusbarNumber);
        return;
    }
    Form* target = windows_.by_menu_entry(e.caption);
    if (e.name == QString("overview")) {
        set_font_size(labels_[index], state_.menu_idle_font_size);
        if (target) target->open();
        return;
    }
    // The target's own frame is given this scroll position before opening, so the menu appears
    // scrolled the same on the new page.
    if (!target) return;
    if (auto* frame = target->control<TMenu_left_form>("Menu_left_form1"))
        frame->ScrollBar1->setValue(state_.menu_scroll_position);
    target->open();
}

// A negative delta, a step down, adds one; at position 6 the value 7 is clamped back to 6, and
// reading it back keeps AppState within the range.
void TMenu_left_form::wheel(int delta) {
    const int next = state_.menu_scroll_position + (delta < 0 ? 1 : -1);
    ScrollBar1->setValue(next);  // the scroll bar keeps it within 0 to 6
    state_.menu_scroll_position = ScrollBar1->value();
    scroll_menu(state_.menu_scroll_position);
}

// Accepting even a horizontal-only event keeps it from reaching the parent page.
void TMenu_left_form::wheelEvent(QWheelEvent* e) {
    if (e->angleDelta().y() != 0) wheel(e->angleDelta().y());
    e->accept();
}

// The current page's entry keeps its yellow colour and size under the pointer.
void TMenu_left_form::entry_hovered(int index) {
    if (is_current(index)) return;
    set_font_size(labels_[index], state_.menu_highlight_font_size);
    // "Overview" too: it keeps its design colour only until the pointer passes over it.
    set_text_colour(labels_[index], Qt::white);
}

void TMenu_left_form::background_hovered() {
    entry("Overview")->setEnabled(state_.project_mode);
    for (int i = 0; i < labels_.size(); ++i)
        if (!is_current(i)) set_font_size(labels_[i], state_.menu_idle_font_size);
}

void TMenu_left_form::mouseMoveEvent(QMouseEvent* e) {
    entry("Overview")->setEnabled(state_.project_mode);
    QWidget::mouseMoveEvent(e);
}

// Background moves reset the sizes, while the Enter case is needed because a disabled Overview
// sends no hovered signal.
bool TMenu_left_form::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Image1 && e->type() == QEvent::MouseMove) background_hovered();
    // A disabled "Overview" gets no mouse events of its own, yet it grows under the pointer.
    if (watched == entry("Overview") && e->type() == QEvent::Enter) {
        const int i = int(labels_.indexOf(entry("Overview")));
        if (!entry("Overview")->isEnabled()) entry_hovered(i);
    }
    return QWidget::eventFilter(watched, e);
}
