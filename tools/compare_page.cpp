/*
 * Shows the devices of a project side by side, twenty parameters at a time, with a reference
 * column, a number column and four device columns. build_difference_table marks each parameter
 * where a device's value differs from the reference, and number_changed paints a number red from
 * those marks whenever fill_in_parameters writes it. compare_top_row and compare_device set what
 * fill_in_parameters draws. The Up/Down buttons, the wheel and the "<"/">" labels change them and
 * refill. The two menus jump to a device or choose which devices take part, using device_selected,
 * whose slot 0 is the "all" toggle.
 */
#include "tools/compare_page.h"

#include "core/model/app_state.h"
#include "core/model/integer_text.h"
#include "core/model/multi_device.h"
#include "core/model/project.h"
#include "core/page_controls.h"
#include "core/page_def.h"
#include "core/page_form.h"
#include "core/screen.h"
#include "core/windows.h"

#include <QCloseEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {
// Each row's grey, light to dark.
constexpr int kShade[Tcompareform::kRows] = {113, 110, 107, 104, 101, 98, 94, 90, 87, 84,
                                             81,  78,  75,  72,  69,  66, 63, 58, 54, 51};
// The ground of a number field left empty; a filled one takes its row's shade.
const QColor kEmptyNumber(51, 51, 51);
const QColor kRed(255, 0, 0);
// Reference, number, then the four devices.
constexpr int kColumnX[6] = {24, 168, 300, 460, 620, 780};
constexpr int kColumnWidth[6] = {130, 116, 150, 150, 150, 150};
// Row k's top is kTop + (k - 1) * kPitch: row 20 sits at 822, and the Up/Down buttons at 100 + 20
// * 38 + 12 = 872.
constexpr int kTop = 100;
constexpr int kPitch = 38;
constexpr int kHeaderTop = 62;
constexpr int kRight = 930;  // "Select devices" and the warning, which ends inside the window
// The height used when there is no Home window to copy, and the height below which the page
// scrolls instead of shrinking.
constexpr int kLayoutHeight = 995;
const QString kRightClickHint = "Right Mouse Click for faster navigation";
const QString kMenuHint = "Make Right Mouse Click on 'Device' for faster navigation";
// A row the device's file does not give.
const QString kNotGiven = "n.a.";

// A menu item's identifier: the device name with every "-" as "_".
QString identifier(const QString& name) { return QString(name).replace('-', '_'); }

// A bold caption in the layout's type.
ClickLabel* caption(QWidget* parent, const QString& name, const QString& text, QPoint at, QColor colour,
                    int pixels = 22) {
    return page_def::make_caption(
               parent, {.name = name, .text = text, .at = at, .pixels = pixels, .colour = colour, .bold = true})
        .caption;
}
}  // namespace

Tcompareform::Tcompareform(App& app) : Form(app, "compareform") {
    setWindowTitle("Tarvelo v1.0");
    // Takes the Home window's size so both pages share one window size.
    if (Form* main = windows.find(WindowRole::Home))
        resize(main->size());
    else
        resize(1280, kLayoutHeight);
    // Left at its size, unlike the pages; on a lower screen it scrolls to "Home".
    if (height() < kLayoutHeight) set_scroll_range(kLayoutHeight);
    // Painted at least kLayoutHeight tall, so the part reached by scrolling also has a background.
    page_layout::add_background(canvas(), state, {0, 0, width(), std::max(height(), kLayoutHeight)});

    caption(canvas(), "Label5", "Par.Inside", {kColumnX[0] + 4, kHeaderTop}, Qt::white, 18);
    caption(canvas(), "Label4", "  Par.No  ", {kColumnX[1] + 4, kHeaderTop}, Qt::white, 18);
    for (int i = 0; i < 4; ++i) {
        auto* h = new QLabel(canvas());
        h->setObjectName(QString("dev_name%1").arg(i + 1));
        h->setFont(pixel_font("Tahoma", 18, true));
        set_text_colour(h, page_colour::yellow);
        h->setGeometry(kColumnX[2 + i] + 4, kHeaderTop, kColumnWidth[2 + i] - 4, 26);
        dev_name[i] = h;
    }
    previous_device = caption(canvas(), "previous_device", "<", {kColumnX[3] + 40, 18}, Qt::white, 28);
    Label6 = caption(canvas(), "Label6", "Device", {kColumnX[3] + 90, 20}, Qt::white, 24);
    // Placed from the right edge of "Device" as built, so ">" follows that caption's text width.
    next_device = caption(canvas(), "next_device", ">", {Label6->geometry().right() + 26, 18}, Qt::white, 28);
    Label8 = caption(canvas(), "Label8", "Select devices", {kRight, kHeaderTop}, Qt::white, 22);
    Label6->setToolTip(kRightClickHint);
    for (ClickLabel* l : {previous_device, next_device, Label8}) l->setToolTip(kMenuHint);
    const char* const warning_names[3] = {"Label1", "Label2", "Label7"};
    const char* const warning_texts[3] = {"Parameter modifications on this ", "page have no influence on the",
                                          "parameter sets!!!"};
    for (int i = 0; i < 3; ++i) {
        warnings[i] = caption(canvas(), warning_names[i], warning_texts[i], {kRight, 360 + i * 30}, kRed, 20);
        warnings[i]->setToolTip(kRightClickHint);
        warnings[i]->hide();
        // Filtered so a right click on a warning opens the device menu, as on "Device".
        warnings[i]->installEventFilter(this);
        connect(warnings[i], &ClickLabel::clicked, this, &Tcompareform::BT_DownClick);
    }
    for (ClickLabel* l : {previous_device, next_device, Label6, Label8}) l->setCursor(Qt::PointingHandCursor);
    Label6->installEventFilter(this);
    Label8->installEventFilter(this);
    connect(previous_device, &ClickLabel::clicked, this, &Tcompareform::previous_deviceClick);
    connect(next_device, &ClickLabel::clicked, this, &Tcompareform::next_deviceClick);

    const QFont font = pixel_font("Tahoma", 18);
    for (int k = 1; k <= kRows; ++k) {
        const QColor grey(kShade[k - 1], kShade[k - 1], kShade[k - 1]);
        for (int c = 0; c < 6; ++c) {
            auto* f = new FieldEdit(canvas());
            // Named after the field's place in the grid: row 2, column 3 gives "Edit" + (12 - 5 +
            // 3) = "Edit10"; only the first reference field keeps the name "spalte1".
            f->setObjectName(k == 1 && c == 0 ? QString("spalte1") : "Edit" + QString::number(6 * k - 5 + c));
            style_field(f, c == 1 ? page_colour::yellow : QColor(Qt::white), grey);
            f->setFont(font);
            f->setGeometry(kColumnX[c], kTop + (k - 1) * kPitch, kColumnWidth[c], 30);
            // Only the first device column takes typing; the others are filled by
            // fill_in_parameters alone.
            f->setReadOnly(c != 2);
            fields_[k - 1][c] = f;
        }
        field(k, 2)->set_typed_length(5);
        connect(field(k, 1), &FieldEdit::changed, this, [this, k](const QString& t) { number_changed(k, t); });
        // Shown from the first filling on: what is typed here reaches no device.
        for (int c = 2; c < 6; ++c)
            connect(field(k, c), &FieldEdit::changed, this, [this] {
                for (ClickLabel* w : warnings) w->show();
            });
    }
    const int below = kTop + kRows * kPitch + 12;
    BT_Up = page_layout::make_button(canvas(), "BT_Up", "Up", {kColumnX[2], below});
    BT_Down = page_layout::make_button(canvas(), "BT_Down", "Down", {kColumnX[3], below});
    Label3 = page_layout::make_button(canvas(), "Label3", "Home", page_layout::kHome);
    connect(BT_Up, &ClickLabel::clicked, this, &Tcompareform::BT_UpClick);
    connect(BT_Down, &ClickLabel::clicked, this, &Tcompareform::BT_DownClick);
    connect(Label3, &ClickLabel::clicked, this, &Tcompareform::home);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    // Each item of the device menu carries its device number as data (set_device_pop_up).
    connect(PopupMenu1, &QMenu::triggered, this, [this](QAction* a) { choose_device(a->data().toInt()); });
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName("PopupMenu2");
    // Items are told apart by object name: "OK" runs form_activate, which rebuilds the rows with
    // the new selection and restarts at the first selected device.
    connect(PopupMenu2, &QMenu::triggered, this, [this](QAction* a) {
        if (a->objectName() == "sel_cancel")
            cancel_sel_device();
        else if (a->objectName() == "sel_end")
            form_activate();
        else
            select_compare_devices(a);
    });

    // Every device starts selected. Slot 0 being true makes the menu's first item read "Select
    // all".
    device_selected.fill(true);
    device_selection_backup.fill(true);
    // Filtered so the wheel over the page scrolls the rows, not the canvas (eventFilter).
    canvas()->installEventFilter(this);
}

// Zero outside a project, so is_device is then false for every number and the device columns stay
// empty.
int Tcompareform::device_total() const { return state.project_mode ? project_device_count(state) : 0; }

bool Tcompareform::is_device(int d) const { return d >= 1 && d <= device_total(); }

// The last parameter a row may show: none outside a project.
int Tcompareform::shown_bound() const { return state.project_mode ? std::min(state.row_count, kLastRow) : 0; }

// The first selected device above d, or kFlags when there is none. With devices 3 and 7 selected,
// d = 3 gives 7 and d = 7 gives 25.
int Tcompareform::next_selected_device(int d) const {
    for (int i = std::max(d + 1, 1); i < kFlags; ++i)
        if (device_selected[i]) return i;
    return kFlags;
}

// The last selected device below d, or d itself when none lies below.
int Tcompareform::previous_selected_device(int d) const {
    for (int i = std::min(d, kFlags) - 1; i >= 1; --i)
        if (device_selected[i]) return i;
    return d;
}

// Column 0 is compare_device even when it is not selected; each later column takes the next
// selected device. With compare_device 2 and only 5 and 6 selected this gives {2, 5, 6, 25}, and
// the 25 column stays empty.
std::array<int, 4> Tcompareform::shown_devices() const {
    std::array<int, 4> d{compare_device};
    for (int i = 1; i < 4; ++i) d[i] = next_selected_device(d[i - 1]);
    return d;
}

void Tcompareform::form_activate() {
    // Takes the position the last active page left in state.Paleft/Patop.
    move(state.Paleft, state.Patop);
    state.actual_page_form = this;
    refresh_rows();
}

void Tcompareform::form_deactivate() {
    // Keeps the position for whichever page activates next.
    state.Paleft = x();
    state.Patop = y();
}

void Tcompareform::refresh_after_read() {
    if (isVisible() && state.project_mode) refresh_rows();
}

void Tcompareform::refresh_rows() {
    // Emptied, so that each number is coloured again as it is refilled.
    for (int k = 1; k <= kRows; ++k) field(k, 1)->fill(QString());
    // Built before refill, because refilling the numbers paints them from this table.
    build_difference_table();
    first_selected_device = next_selected_device(0);
    BT_Up->setEnabled(true);
    BT_Down->setEnabled(true);
    // Every refresh starts again at the first selected device; the top row is kept.
    compare_device = first_selected_device;
    refill();
    // Parameter "1" at the top means nothing lies above.
    if (field(1, 1)->text() == "1") BT_Up->setEnabled(false);
    if (compare_device == 1) previous_device->setEnabled(false);
    update_next_button();
    if (!state.project_mode) {
        // Outside a project there is nothing to compare.
        for (ClickLabel* b : {BT_Up, BT_Down, previous_device, next_device}) b->setEnabled(false);
    }
}

// Clears all marks first, so outside a project every number stays grey.
void Tcompareform::build_difference_table() {
    for (auto& row : device_difference) row.fill(0);
    if (!state.project_mode) return;
    // The table is read as it stands: every device through its own table, the shown one
    // through the parameter table, so nothing is switched and the tracker keeps its
    // baseline.
    const ParameterTable& t = state.grid1;
    // Rows from 1 up to one before row_count, and never past kLastRow.
    const int last = std::min(state.row_count - 1, kLastRow);
    const int devices = device_total();
    for (int r = 1; r <= last; ++r) {
        // A row the shown device's file does not hold is no parameter to compare.
        if (t.cell(kMaximum, r).isEmpty() || t.cell(kMinimum, r).isEmpty()) continue;
        const QString& reference = t.cell(kLoaded, r);
        for (int i = 1; i <= devices; ++i) {
            // A device whose file could not be read holds no values to compare, nor one
            // whose file lacks the row.
            if (state.project_devices[i].load_failed || !device_gives(state, i, r)) continue;
            // A plain text comparison, so "10" and "010" count as different.
            device_difference[r][i] = reference != device_value(state, i, r) ? 1 : 0;
        }
    }
}

void Tcompareform::fill_in_parameters(int f) {
    const int bound = shown_bound();
    if (f > bound - 16) f = bound - 16;
    f = std::max(f, 1);
    const std::array<int, 4> devices = shown_devices();
    for (int i = 0; i < 4; ++i)
        dev_name[i]->setText(is_device(devices[i]) ? state.project_devices[devices[i]].name : QString());
    // Stays 0 while there is no parameter to show; the wheel handlers read this.
    shown_top_ = bound >= 1 ? f : 0;
    const ParameterTable& t = state.grid1;
    for (int k = 1; k <= kRows; ++k) {
        const int p = f + k - 1;
        const bool shown = p <= bound;
        field(k, 0)->fill(shown ? t.cell(kLoaded, p) : QString());
        field(k, 1)->fill(shown ? t.cell(kNumber, p) : QString());
        for (int i = 0; i < 4; ++i)
            field(k, 2 + i)->fill(shown && is_device(devices[i]) ? device_text(devices[i], p) : QString());
        // Over "n.a." nothing can be typed, though nothing typed here is stored anyway.
        field(k, 2)->setReadOnly(shown && is_device(devices[0]) && !device_gives(state, devices[0], p));
    }
}

QString Tcompareform::device_text(int d, int row) const {
    return device_gives(state, d, row) ? device_value(state, d, row) : kNotGiven;
}

// Row k's number field: dark when empty, its row shade when filled, red when the number parses to
// 1..kLastRow and any project device has a difference mark for it.
void Tcompareform::number_changed(int k, const QString& text) {
    QColor ground = kEmptyNumber;
    if (!text.isEmpty()) {
        ground = QColor(kShade[k - 1], kShade[k - 1], kShade[k - 1]);
        const std::optional<int> p = integer_text::parse(text);
        if (p && *p >= 1 && *p <= kLastRow) {
            // Any device of the project, shown or not.
            for (int i = 1; i <= device_total(); ++i)
                if (device_difference[*p][i]) ground = kRed;
        }
    }
    QPalette palette = field(k, 1)->palette();
    palette.setColor(QPalette::Base, ground);
    field(k, 1)->setPalette(palette);
}

// Steps one parameter down while row 20 still shows a number. With bound 232 and top 213, row 20
// shows 232 and the step gives top 214. At top 214 row 20 shows 233, which is empty, so the next
// click disables Down.
void Tcompareform::BT_DownClick() {
    if (!field(kRows, 1)->text().isEmpty()) {
        BT_Up->setEnabled(true);
        ++compare_top_row;
        refill();
    } else {
        BT_Down->setEnabled(false);
    }
}

void Tcompareform::BT_UpClick() {
    bool tail_filled = true;
    // Rows 16..20 must all show numbers, so Up is refused while the window ends with empty rows.
    for (int k = 16; k <= 20; ++k) tail_filled = tail_filled && !field(k, 1)->text().isEmpty();
    if (field(1, 1)->text() != "1" && tail_filled) {
        BT_Down->setEnabled(true);
        compare_top_row = std::max(compare_top_row - 1, 1);
        refill();
    } else {
        BT_Up->setEnabled(false);
    }
    if (field(1, 1)->text() == "1") BT_Up->setEnabled(false);
}

// Wheel down moves five parameters while the window's top is below bound - 16, and clamps there
// otherwise. With bound 232 and compare_top_row 214, the top becomes 219; fill_in_parameters
// clamps the shown top to 216.
void Tcompareform::FormMouseWheelDown() {
    const int bound = shown_bound();
    if (shown_top_ == 0 || shown_top_ > bound - 16) {
        BT_Down->setEnabled(false);
        return;
    }
    BT_Up->setEnabled(true);
    if (compare_top_row < bound - 16) {
        compare_top_row += 5;
    } else {
        compare_top_row = bound - 16;
        BT_Down->setEnabled(false);
    }
    refill();
}

void Tcompareform::FormMouseWheelUp() {
    if (shown_top_ <= 1) {
        BT_Up->setEnabled(false);
        return;
    }
    BT_Down->setEnabled(true);
    // One step near the top, five otherwise. From compare_top_row 219 (shown at 216) the top
    // becomes 214; a shown top of 4 lowers compare_top_row by 1.
    compare_top_row -= shown_top_ <= 5 ? 1 : 5;
    compare_top_row = std::max(compare_top_row, 1);
    refill();
}

void Tcompareform::previous_deviceClick() {
    next_device->setEnabled(true);
    // Only moves while a selected device lies below the current one. The "<" label goes dark once
    // the first selected device is reached.
    if (compare_device != 1 && first_selected_device < compare_device) {
        compare_device = previous_selected_device(compare_device);
        refill();
    }
    if (compare_device == first_selected_device) previous_device->setEnabled(false);
}

void Tcompareform::next_deviceClick() {
    previous_device->setEnabled(true);
    // Only to a selected device of the project: past the last one every column would be empty.
    const int next = next_selected_device(compare_device);
    if (is_device(next)) {
        compare_device = next;
        refill();
    }
    update_next_button();
}

// Enabled only while a selected device of the project follows compare_device.
void Tcompareform::update_next_button() { next_device->setEnabled(is_device(next_selected_device(compare_device))); }

// Any project device can be chosen from the menu, selected or not; the other columns then follow
// from it (shown_devices).
void Tcompareform::choose_device(int d) {
    compare_device = d;
    refill();
    previous_device->setEnabled(d != 1);
    update_next_button();
}

// Object names replace "-" with "_"; the device number travels as the item's data.
void Tcompareform::set_device_pop_up() {
    PopupMenu1->clear();
    for (int d = 1; d <= device_total(); ++d) {
        const QString& name = state.project_devices[d].name;
        QAction* a = PopupMenu1->addAction(name);
        a->setObjectName(identifier(name));
        a->setData(d);
    }
}

void Tcompareform::Label8MouseDown() {
    PopupMenu2->clear();
    // Slot 0 holds the value "all" will apply next, so the item reads "Select all" while it is
    // true.
    QAction* all = PopupMenu2->addAction(device_selected[0] ? "Select all" : "Deselect all");
    all->setObjectName("sel_all");
    for (int d = 1; d <= device_total(); ++d) {
        const QString& name = state.project_devices[d].name;
        QAction* a = PopupMenu2->addAction(name);
        a->setObjectName("sel_" + identifier(name));
        a->setData(d);
        a->setCheckable(true);
        a->setChecked(device_selected[d]);
    }
    PopupMenu2->addAction("CANCEL")->setObjectName("sel_cancel");
    PopupMenu2->addAction("OK")->setObjectName("sel_end");
    // The form's position plus the caption's offset inside it.
    selection_place_ = QPoint(x() + Label8->x(), y() + Label8->y());
    show_selection_menu();
    // popup() returns at once, so the backup is taken before any item is toggled.
    device_selection_backup = device_selected;
}

void Tcompareform::show_selection_menu() { PopupMenu2->popup(selection_place_); }

// A triggered menu closes, so the menu is shown again after each toggle. Items without device data
// ("all", CANCEL, OK) read as 0 and are never taken for a device.
void Tcompareform::select_compare_devices(QAction* item) {
    const QList<QAction*> items = PopupMenu2->actions();
    if (item->objectName() == "sel_all") {
        // "all" sets every device to slot 0's value and then flips slot 0. From the start, with
        // slot 0 true, every device is set selected and the item turns to "Deselect all".
        for (QAction* a : items) {
            const int d = a->data().toInt();
            if (!is_device(d)) continue;
            device_selected[d] = device_selected[0];
            a->setChecked(device_selected[d]);
        }
        device_selected[0] = !device_selected[0];
        item->setText(device_selected[0] ? "Select all" : "Deselect all");
    } else if (const int d = item->data().toInt(); d >= 1 && d < kFlags) {
        device_selected[d] = !device_selected[d];
        item->setChecked(device_selected[d]);
    }
    first_selected_device = next_selected_device(0);
    // Again at the same place, so that several devices can be toggled in a row.
    show_selection_menu();
}

// Restores the selection taken when the menu opened; the rows keep what they show until the next
// activation.
void Tcompareform::cancel_sel_device() {
    dialogs.message(QString::number(PopupMenu2->actions().size() - 2));
    for (int d = 1; d <= device_total(); ++d) device_selected[d] = device_selection_backup[d];
}

// Hides "Form2" along with this page before returning to Home.
void Tcompareform::home() {
    windows.hide("Form2");
    hide();
    windows.open(WindowRole::Home);
}

// Closing the window also brings Home back.
void Tcompareform::closeEvent(QCloseEvent* e) {
    e->accept();
    windows.open(WindowRole::Home);
}

bool Tcompareform::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Wheel && watched == canvas()) {
        const int dy = static_cast<QWheelEvent*>(e)->angleDelta().y();
        if (dy < 0) FormMouseWheelDown();
        if (dy > 0) FormMouseWheelUp();
        // Every wheel event over the canvas is consumed here, even with no vertical movement.
        return true;
    }
    if (e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        // "Device" and the red warnings open the device menu on a right click; "Select devices"
        // opens the selection menu on a left click.
        const bool to_device =
            watched == Label6 || std::find(warnings.begin(), warnings.end(), watched) != warnings.end();
        if (to_device && m->button() == Qt::RightButton) {
            PopupMenu1->popup(m->globalPosition().toPoint());
            return true;
        }
        if (watched == Label8 && m->button() == Qt::LeftButton) {
            Label8MouseDown();
            return true;
        }
    }
    return Form::eventFilter(watched, e);
}
