#pragma once
#include "core/model/byte_rule.h"
#include "core/widgets.h"

#include <QFrame>
#include <functional>
#include <optional>

class AppState;
class QMenu;
class QAction;
class QPushButton;

// The line tool and the drag move in steps: a coordinate within 20 pixels of the previous
// one takes the previous value.
QPoint snap_point(QPoint at, QPoint previous);
bool moved_beyond_snap(QPoint at, QPoint previous);

// One project device on the overview: its name, number and busbars as its own table holds
// them, dragged about in steps, the start of connection lines, and a popup with which the
// device's type, number and busbars are changed. Every change goes into this frame's
// device, is booked to it in the diary, and the device shown before stays shown.
class Tbb_frame : public QFrame {
    Q_OBJECT
public:
    static constexpr QSize kSize{130, 220};
    static inline const QColor kSilver{192, 192, 192};
    static inline const QColor kGrey{128, 128, 128};
    static inline const QColor kRed{255, 0, 0};
    static inline const QColor kButtonFace{240, 240, 240};
    // Where a line starts or ends, from the frame's Left and Top.
    static constexpr QPoint kConnection{0, 80};

    // The "Change" items of the popup.
    enum class Change { Up, Down, Down2, Down3 };

    Tbb_frame(AppState& state, QWidget* page);

    // Shows device d: number and busbars of its current values, and its type code. With
    // report, a value that cannot be read gets the conversion error once; a refresh shows
    // it empty without a box.
    void write_frame_values(int d, bool report = false);
    void get_picture(const QString& file);
    int device() const { return device_; }
    // The type code last read; nothing when 161 could not be read.
    std::optional<int> device_type_code() const { return device_type_code_; }

    // The popup of a right press on the picture, its type item marked as the default.
    void set_popup_devicetype(QPoint global);
    // The "Device Type" item at this position of the submenu.
    void choose_type(int position);
    void change(Change item);
    // One byte of parameter n of this frame's device; false when refused.
    bool write_parameter(int n, int value, ParameterByte which);
    // The input box: a byte, or nothing when cancelled or refused (the refusal is shown).
    std::optional<int> input_number(const QString& caption, const QString& prompt, const QString& value);
    // ldevice_number red when another device of the project has this number.
    void check_up_parameter(int number);

    // The line tool's ends; set only by the overview.
    QPoint own_point, peer_point;
    bool has_peer = false;  // a line to peer_point is drawn again on every repaint
    bool line_started = false;
    void show_own_point();
    void show_peer_point();

    bool dragging() const { return dragging_; }
    // Whether the frame may still write: the overview says whether it belongs to the
    // project loaded now.
    std::function<bool()> belongs_to_project;

    QLabel* Image1 = nullptr;
    QLabel* device_name = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* ldevice_number = nullptr;
    QWidget* shape_up = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* ldown2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* ldown3 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* ldown = nullptr;
    ClickLabel* Label5 = nullptr;
    ClickLabel* Label7 = nullptr;
    ClickLabel* Label8 = nullptr;
    ClickLabel* Label9 = nullptr;
    ClickLabel* Label10 = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* Label6 = nullptr;
    QMenu* PopupMenu_image = nullptr;
    QMenu* device_type_menu = nullptr;

    static inline const QString kNotLoaded =
        "This frame shows a device of a project that is no longer loaded.\rOpen the overview again.";
    static inline const QString kNotAccepted = "Value will be not accepted!";

signals:
    // shape_up pressed: a line starts or ends at this frame.
    void connection_pressed(QPoint at);
    // A drag step moved the frame.
    void moved(QPoint top_left);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void set_frame_move(QPoint at);
    void move_frame(QPoint at);
    void set_colour(QColor c);
    bool may_write();

    AppState& state_;
    int device_ = 0;
    std::optional<int> device_type_code_;
    bool dragging_ = false;
    QPoint grab_point_;
    QPoint last_drag_point_;
};
