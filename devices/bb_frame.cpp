/*
 * Builds the overview frame of one project device. Labels show bytes of its parameters 161, 162
 * and 91, the picture opens a popup for the type and the four busbar bytes on a right press, and a
 * connection point reports its presses. Reads go through write_frame_values, which also keeps the
 * type code that the popup marks. Writes go through write_parameter, which first checks
 * belongs_to_project through may_write and then reads the device again. Left presses on the
 * picture or the value labels start a drag that moves the frame in snap steps and emits moved, and
 * any release ends it.
 */
#include "devices/bb_frame.h"

#include "core/model/app_state.h"
#include "core/model/integer_text.h"
#include "core/model/multi_device.h"
#include "core/model/project.h"
#include "core/page_controls.h"
#include "core/pictures.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {

// Snap distance in pixels on each axis. A difference of exactly 20 still counts as within the
// snap.
constexpr int kSnap = 20;

// The "Device Type" submenu in its order, with the code each item writes.
struct TypeItem {
    const char* caption;
    int code;
};
// The order here is the submenu order. set_popup_devicetype indexes the submenu's actions by this
// position, so items must not be reordered apart from the menu. The codes are all distinct, so at
// most one item gets marked.
const TypeItem kTypes[] = {
    {"Dieselgenerator", 1},       {"Shaftgenerator", 2},
    {"Shore Connection", 4},      {"Emergency Generator", 3},
    {"E and H Gen. with 2TL", 6}, {"Emergency and Harbour Generator", 5},
    {"Transformer", 10},          {"Transformer F", 0},
    {"3-Wind Transformer", 14},   {"Tie Breaker", 8},
    {"Transfer Breaker", 9},      {"Filter Circuit", 12},
    {"HR Earthing", 13},          {"Motor", 11},
};

struct ChangeItem {
    const char* item;
    const char* caption;
    const char* prompt;
    int row;
    ParameterByte which;
};
// The position of each entry must match Tbb_frame::Change (Up, Down, Down2, Down3), because the
// popup turns the index straight into that enum. Each entry names the parameter row and the byte
// of it that it edits.
const ChangeItem kChanges[] = {
    {"Change 'UP'", "Change \"UP\"-parameter", "Change the \"UP\"-parameter (Par. 161)", 161, ParameterByte::High},
    {"Change 'Down'", "Change \"DOWN\"-parameter", "Change the \"DOWN\"-parameter (Par. 162)", 162, ParameterByte::Low},
    {"Change 'Down2'", "Change \"DOWN2\"-parameter", "Change the \"DOWN2\"-parameter (Par. 162)", 162,
     ParameterByte::High},
    {"Change 'Down3'", "Change \"DOWN3\"-parameter", "Change the \"DOWN3\"-parameter (Par. 91)", 91,
     ParameterByte::Low},
};

// The frame's connection point: a small white rectangle that takes its own presses.
class ConnectionShape : public QWidget {
public:
    ConnectionShape(QWidget* parent, std::function<void()> pressed) : QWidget(parent), pressed_(std::move(pressed)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // Accepting the press keeps it from reaching the frame, so pressing the point never starts a
    // drag.
    void mousePressEvent(QMouseEvent* e) override {
        e->accept();
        pressed_();
    }

private:
    std::function<void()> pressed_;
};

QLabel* text_label(QWidget* parent, const QString& name, const QString& text, QPoint at, int pixels = 13) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFont(pixel_font("Tahoma", pixels));
    l->adjustSize();
    l->move(at);
    return l;
}

ClickLabel* debug_label(QWidget* parent, const QString& name, QPoint at) {
    auto* l = new ClickLabel(name, parent);
    l->setObjectName(name);
    l->setFont(pixel_font("Tahoma", 13));
    l->adjustSize();
    l->move(at);
    return l;
}

// An empty optional clears the label rather than showing a number.
void show_number(QLabel* label, std::optional<int> value) {
    label->setText(value ? QString::number(*value) : QString());
    label->adjustSize();
}

}  // namespace

// Each axis snaps on its own. With at (105,40) and previous (100,70), x differs by 5 and becomes
// 100, while y differs by 30 and stays 40, which gives (100,40).
QPoint snap_point(QPoint at, QPoint previous) {
    return {std::abs(at.x() - previous.x()) <= kSnap ? previous.x() : at.x(),
            std::abs(at.y() - previous.y()) <= kSnap ? previous.y() : at.y()};
}

// True as soon as either axis has moved more than kSnap. Staying within 20 on both axes makes no
// step.
bool moved_beyond_snap(QPoint at, QPoint previous) {
    return std::abs(at.x() - previous.x()) > kSnap || std::abs(at.y() - previous.y()) > kSnap;
}

Tbb_frame::Tbb_frame(AppState& state, QWidget* page) : QFrame(page), state_(state) {
    resize(kSize);
    set_colour(kSilver);
    setCursor(Qt::PointingHandCursor);

    Label6 = text_label(this, "Label6", "Label6", {0, 0});
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(48, 0, 40, 40);
    Image1->setScaledContents(true);
    device_name = new QLabel(this);
    device_name->setObjectName("device_name");
    device_name->setGeometry(8, 48, 115, 23);
    device_name->setAlignment(Qt::AlignCenter);
    device_name->setFont(pixel_font("Tahoma", 16));
    Label1 = text_label(this, "Label1", "Up:", {8, 80});
    ldevice_number = text_label(this, "ldevice_number", {}, {32, 80});
    // The emitted point is the frame's current position in its parent plus kConnection, so it
    // follows the frame wherever it has been dragged.
    shape_up = new ConnectionShape(this, [this] { emit connection_pressed(pos() + kConnection); });
    shape_up->setObjectName("shape_up");
    shape_up->setGeometry(0, 75, 17, 10);
    shape_up->setCursor(Qt::DragMoveCursor);
    // The point overlaps "Up:"; the caption stays readable above it but lets presses
    // through, so the point takes them on its whole area and the frame the rest.
    shape_up->stackUnder(Label1);
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Label3 = text_label(this, "Label3", "Down2:", {6, 112});
    ldown2 = text_label(this, "ldown2", {}, {48, 112});
    Label4 = text_label(this, "Label4", "Down3:", {6, 128});
    ldown3 = text_label(this, "ldown3", {}, {48, 128});
    Label2 = text_label(this, "Label2", "Down:", {14, 176});
    ldown = text_label(this, "ldown", {}, {48, 184});
    // These click labels all share one handler, which writes own_point's x into Label5.
    Label5 = debug_label(this, "Label5", {96, 88});
    Label7 = debug_label(this, "Label7", {98, 112});
    Label8 = debug_label(this, "Label8", {98, 128});
    Label9 = debug_label(this, "Label9", {98, 144});
    Label10 = debug_label(this, "Label10", {98, 160});
    for (ClickLabel* l : {Label5, Label7, Label8, Label9, Label10})
        connect(l, &ClickLabel::clicked, this, [this] {
            Label5->setText(QString::number(own_point.x()));
            Label5->adjustSize();
        });
    Button1 = new QPushButton("Button1", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(8, 152, 49, 17);
    Button1->setFont(pixel_font("Tahoma", 11));
    connect(Button1, &QPushButton::clicked, this, [this] {
        // Shows peer_point first and own_point second, each as "x/y", in two separate messages.
        state_.dialogs.message(QString("%1/%2").arg(peer_point.x()).arg(peer_point.y()));
        state_.dialogs.message(QString("%1/%2").arg(own_point.x()).arg(own_point.y()));
    });

    PopupMenu_image = new QMenu(this);
    PopupMenu_image->setObjectName("PopupMenu_image");
    device_type_menu = PopupMenu_image->addMenu("Device Type");
    device_type_menu->setObjectName("device_type_menu");
    // Actions are added in kTypes order, which is what lets set_popup_devicetype find the item for
    // a code by its index.
    for (int i = 0; i < int(std::size(kTypes)); ++i)
        connect(device_type_menu->addAction(kTypes[i].caption), &QAction::triggered, this,
                [this, i] { choose_type(i); });
    for (int i = 0; i < int(std::size(kChanges)); ++i)
        connect(PopupMenu_image->addAction(kChanges[i].item), &QAction::triggered, this,
                [this, i] { change(Change(i)); });
}

void Tbb_frame::get_picture(const QString& file) { Image1->setPixmap(bilder_picture(state_, file)); }

// Stores d before reading, so later writes and check_up_parameter act on this device.
void Tbb_frame::write_frame_values(int d, bool report) {
    device_ = d;
    // Reads one row and reports an unreadable non-empty value only when report is set. It fills
    // each given label with its byte and returns the row's low byte.
    auto read = [&](int row, std::initializer_list<std::pair<ParameterByte, QLabel*>> shown) -> std::optional<int> {
        const QString value = device_value(state_, d, row);
        if (!value.isEmpty() && !integer_text::parse(value) && report)
            state_.dialogs.error(integer_text::conversion_error(row, value));
        for (const auto& [which, label] : shown) show_number(label, byte_of(value, which));
        return byte_of(value, ParameterByte::Low);
    };
    // The type code is the low byte of 161, while ldevice_number shows its high byte.
    device_type_code_ = read(161, {{ParameterByte::High, ldevice_number}});
    read(162, {{ParameterByte::Low, ldown}, {ParameterByte::High, ldown2}});
    read(91, {{ParameterByte::Low, ldown3}});
}

void Tbb_frame::set_popup_devicetype(QPoint global) {
    QAction* marked = nullptr;
    const QList<QAction*> items = device_type_menu->actions();
    // A code not in kTypes, or no readable code, leaves marked null, so the submenu has no default
    // item.
    for (int i = 0; i < int(std::size(kTypes)); ++i)
        if (device_type_code_ == kTypes[i].code) marked = items[i];
    device_type_menu->setDefaultAction(marked);
    PopupMenu_image->popup(global);
}

// The type is written into the low byte of 161, the same byte write_frame_values reads back as
// device_type_code_.
void Tbb_frame::choose_type(int position) { write_parameter(161, kTypes[position].code, ParameterByte::Low); }

void Tbb_frame::change(Change item) {
    if (!may_write()) return;
    const ChangeItem& c = kChanges[int(item)];
    // Reads the current byte fresh from the device rather than from the labels, so the box starts
    // with the stored value.
    const std::optional<int> current = byte_of(device_value(state_, device_, c.row), c.which);
    // A value that cannot be read is refused by the write with its message, before anything is asked.
    if (!current) {
        write_parameter(c.row, 0, c.which);
        return;
    }
    const std::optional<int> number = input_number(c.caption, c.prompt, QString::number(*current));
    if (!number) return;
    if (!write_parameter(c.row, *number, c.which)) return;
    // The duplicate check runs only after the write succeeded, and only for the "UP" byte, the
    // high byte of 161.
    if (item == Change::Up) check_up_parameter(*number);
}

std::optional<int> Tbb_frame::input_number(const QString& caption, const QString& prompt, const QString& value) {
    const std::optional<QString> answer = state_.dialogs.input_text(caption, prompt, value);
    if (!answer) return std::nullopt;
    // An empty answer is no number at all, not a refused one.
    if (answer->isEmpty()) {
        state_.dialogs.error(integer_text::conversion_error(*answer));
        return std::nullopt;
    }
    // A single leading minus is stripped before the digit check, so "-5" passes the check and is
    // then refused as out of range.
    const QString digits = answer->startsWith('-') ? answer->mid(1) : *answer;
    const bool number =
        !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= '0' && c <= '9'; });
    if (!number) {
        state_.dialogs.message(kNotAccepted);
        return std::nullopt;
    }
    bool ok = false;
    const int n = digits.toInt(&ok);
    // Traces: "300" gives 300, which is above 255, so the range message shows. A digit run too
    // long for int fails toInt, and the same message shows. "12" returns 12. "-" leaves no digits
    // and gets kNotAccepted instead.
    if (answer->startsWith('-') || !ok || n > 255) {
        state_.dialogs.message(ByteField::kRange);
        return std::nullopt;
    }
    return n;
}

bool Tbb_frame::write_parameter(int n, int value, ParameterByte which) {
    if (!may_write()) return false;
    // Passes write_devices a function of the current text that replaces just the chosen byte, so
    // the row's other byte is kept.
    const WriteResult r = write_devices(
        state_, {{device_, {{n, [=](const QString& current) { return with_byte(current, which, value); }}}}});
    // The labels and the type show what the device now holds.
    if (r.written) write_frame_values(device_);
    return r.written;
}

void Tbb_frame::check_up_parameter(int number) {
    if (!state_.project_mode) return;
    bool taken = false;
    // Devices are counted from 1 up to the project's device count, and this frame's own device is
    // skipped.
    for (int d = 1; d <= project_device_count(state_); ++d)
        if (d != device_ && byte_of(device_value(state_, d, 161), ParameterByte::High) == number) taken = true;
    // Resets to kButtonFace when no other device matches, so an earlier red clears.
    set_ground(ldevice_number, taken ? kRed : kButtonFace);
}

void Tbb_frame::show_own_point() {
    Label7->setText(QString::number(own_point.x()));
    Label8->setText(QString::number(own_point.y()));
    Label7->adjustSize();
    Label8->adjustSize();
}

void Tbb_frame::show_peer_point() {
    Label9->setText(QString::number(peer_point.x()));
    Label10->setText(QString::number(peer_point.y()));
    Label9->adjustSize();
    Label10->adjustSize();
}

bool Tbb_frame::may_write() {
    // An unset callback counts as not belonging, so a frame nobody has wired up can never write.
    if (belongs_to_project && belongs_to_project()) return true;
    state_.dialogs.message(kNotLoaded);
    return false;
}

void Tbb_frame::set_colour(QColor c) { set_ground(this, c); }

void Tbb_frame::set_frame_move(QPoint at) {
    dragging_ = true;
    grab_point_ = at;
    // Stored in parent coordinates, so the snap compares cursor positions independently of the
    // frame's own moves.
    last_drag_point_ = at + pos();
    set_colour(kGrey);
}

void Tbb_frame::move_frame(QPoint at) {
    if (!dragging_) return;
    const QPoint p = at + pos();
    if (!moved_beyond_snap(p, last_drag_point_)) return;
    // Moving by the offset from the grab point keeps the grabbed spot under the cursor.
    // last_drag_point_ holds the cursor position from before the move, which is the base for the
    // next snap test.
    move(pos() + at - grab_point_);
    last_drag_point_ = p;
    emit moved(pos());
}

// The labels pass their presses, moves and releases on to the frame in its coordinates;
// which control was pressed decides whether a drag starts.
void Tbb_frame::mousePressEvent(QMouseEvent* e) {
    e->accept();
    const QPoint at = e->position().toPoint();
    // Transparent labels such as Label1 leave the press to the frame. Presses on Label6, the click
    // labels or the button start no drag.
    QWidget* under = childAt(at);
    if (under == Image1) {
        // Other buttons on the picture are accepted and do nothing.
        if (e->button() == Qt::RightButton) set_popup_devicetype(e->globalPosition().toPoint());
        if (e->button() == Qt::LeftButton) set_frame_move(at);
        return;
    }
    const QList<QWidget*> draggable = {device_name, Label2, Label3, Label4, ldevice_number, ldown, ldown2, ldown3};
    // A press on the frame's own background, where childAt finds no child, also starts a drag.
    if (!under || draggable.contains(under)) set_frame_move(at);
}

void Tbb_frame::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    move_frame(e->position().toPoint());
}

void Tbb_frame::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    // Ends a drag whichever button is released, and also when no drag had started.
    set_colour(kSilver);
    dragging_ = false;
}
