/*
 * Shows one Tbb_frame per project device in a grid and lets the user draw red lines between frames
 * and connection points. build_page clears the diagram and makes frames for devices 1 up to the
 * project's count. actualize_page rewrites the existing frames and adds missing ones, and
 * form_activate chooses between the two by overview_built. Lines follow the state machine in
 * set_line: a frame's connection press starts a line, moves over the bare canvas draw a rubber
 * band into strokes_, and a press ends it. The canvas painter draws strokes_ and each frame's
 * own-to-peer line.
 */
#include "devices/overview_page.h"

#include "core/model/app_state.h"
#include "core/model/project.h"
#include "core/page_def.h"
#include "core/pictures.h"
#include "core/windows.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
const QColor kRed(255, 0, 0);

// Coordinate readouts stand in one column at x 1152, each resized to fit its text.
QLabel* coordinate_label(QWidget* parent, const QString& name, const QString& text, int y) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFont(pixel_font("Tahoma", 13));
    l->adjustSize();
    l->move(1152, y);
    return l;
}
}  // namespace

// A 20 by 20 red raised panel. Mouse tracking lets moves without a pressed button reach
// mouseMoveEvent.
TGraphic_point::TGraphic_point(QWidget* page) : QFrame(page) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    set_ground(this, kRed);
    resize(20, 20);
    setMouseTracking(true);
}

// A press on a point starts nothing: it does not reach the page beneath.
void TGraphic_point::mousePressEvent(QMouseEvent* e) { e->accept(); }

// clicked fires only on a left-button release inside the point, so a press dragged off it emits
// nothing.
void TGraphic_point::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

// Any move over the point grows it to 50 by 50, and it stays that size because only the
// constructor sets 20 by 20.
void TGraphic_point::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    resize(50, 50);
}

// The page takes the Home window's size, or 1280 by 995 without one. Mouse tracking and the event
// filter send canvas moves and presses to eventFilter.
TOverviewform::TOverviewform(App& app) : Form(app, "Overviewform", {.menu_entry = "Overview"}) {
    setWindowTitle("Overviewform");
    Form* main = windows.find(WindowRole::Home);
    resize(main ? main->size() : QSize(1280, 995));
    set_ground(canvas(), Tbb_frame::kButtonFace);
    canvas()->setMouseTracking(true);
    canvas()->installEventFilter(this);
    canvas()->painter = [this](QPainter& p) {
        p.setPen(QPen(kRed, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (const QLine& l : drawn_lines()) p.drawLine(l);
    };

    Image1 = new QLabel(canvas());
    Image1->setObjectName("Image1");
    Image1->setPixmap(bilder_picture(state, "BGD.bmp"));
    Image1->hide();
    Image1->setEnabled(false);

    const page_def::CaptionWidgets home = page_def::make_caption(canvas(), {.name = "Label3",
                                                                            .text = "Home",
                                                                            .at = {1007, 582},
                                                                            .pixels = 27,
                                                                            .box = "Shape1",
                                                                            .box_fill = QColor(128, 128, 128)});
    Label3 = home.caption;
    Shape1 = home.box;
    // This geometry replaces the box that make_caption laid out.
    Shape1->setGeometry(978, 586, 129, 33);
    Label3->setCursor(Qt::PointingHandCursor);
    connect(Label3, &ClickLabel::clicked, this, &TOverviewform::Home);

    // Label1 and Label2 show a line's start or a moved frame's position, while Label4 and Label5
    // show a line's end. All four start with placeholder text.
    Label1 = coordinate_label(canvas(), "Label1", "Label1", 248);
    Label2 = coordinate_label(canvas(), "Label2", "Label2", 312);
    Label4 = coordinate_label(canvas(), "Label4", "Label1", 392);
    Label5 = coordinate_label(canvas(), "Label5", "Label2", 456);

    point = new QLabel("point", canvas());
    point->setObjectName("point");
    point->setFrameStyle(QFrame::Panel | QFrame::Raised);
    point->setAlignment(Qt::AlignCenter);
    point->setFont(pixel_font("Tahoma", 13));
    point->setGeometry(616, 88, 41, 41);
}

// Devices are numbered from 1, and frames_ is appended in device order, so device d is frames_[d -
// 1]. Zero or a number past the list gives nullptr.
Tbb_frame* TOverviewform::frame(int d) const { return d >= 1 && d <= frames_.size() ? frames_[d - 1] : nullptr; }

// Null entries in points_ are skipped.
QList<TGraphic_point*> TOverviewform::points() const {
    QList<TGraphic_point*> out;
    for (const auto& p : points_)
        if (p) out << p;
    return out;
}

// A line drawn to a frame appears twice, since the frame at each end holds the other as its peer.
QVector<QLine> TOverviewform::drawn_lines() const {
    QVector<QLine> out = strokes_;
    for (const Tbb_frame* f : frames_)
        if (f->has_peer) out << QLine(f->own_point, f->peer_point);
    return out;
}

// Besides removing widgets, this resets the line state with line_ready set, so the next connection
// press starts a new line.
void TOverviewform::clear_diagram() {
    // Deleted later: a box of the build may run while a frame's own handler waits beneath it.
    for (Tbb_frame* f : frames_) {
        f->hide();
        f->deleteLater();
    }
    frames_.clear();
    for (const auto& p : points_)
        if (p) {
            p->hide();
            p->deleteLater();
        }
    points_.clear();
    strokes_.clear();
    band_ = -1;
    start_frame_.clear();
    line_in_progress = line_armed = false;
    line_ready = true;
    line_start_name.clear();
    line_end_name.clear();
    canvas()->update();
}

// A frame goes into the next column while w * (column_ + 1) is below the page width, and otherwise
// into column 1 of the next row. With a 1280 page and 300-wide frames, columns 1 to 4 fill x 0,
// 300, 600 and 900, and the fifth frame goes to x 0 one row down.
void TOverviewform::place(Tbb_frame* f) {
    const Form* main = windows.find(WindowRole::Home);
    const int page_width = main ? main->width() : width();
    const int w = f->width();
    if (w < page_width - w * column_) {
        ++column_;
    } else {
        column_ = 1;
        ++row_;
    }
    f->move(w * (column_ - 1), row_ * f->height());
}

// belongs_to_project captures the build number current at creation. A frame from an earlier build
// answers false once build_page has raised build_, as does any frame while project mode is off or
// the overview is not built.
Tbb_frame* TOverviewform::make_frame(int d, bool report) {
    auto* f = new Tbb_frame(state, canvas());
    f->setObjectName(state.project_devices[d].name);
    f->get_picture("device.jpg");
    f->device_name->setText(state.project_devices[d].name);
    f->write_frame_values(d, report);
    place(f);
    f->Label5->setText(QString::number(f->y()));
    f->Label5->adjustSize();
    f->belongs_to_project = [this, build = build_] {
        return build == build_ && state.project_mode && state.overview_built;
    };
    connect(f, &Tbb_frame::connection_pressed, this, [this, f](QPoint at) { set_line(at, f); });
    connect(f, &Tbb_frame::moved, this, [this](QPoint at) {
        show_number(Label1, at.x());
        show_number(Label2, at.y());
        canvas()->update();
    });
    f->show();
    frames_.append(f);
    return f;
}

// column_ and row_ are reset after clearing, so placement restarts at the top left. build_ is
// raised before any frame is made, so every new frame captures the new number.
void TOverviewform::build_page() {
    clear_diagram();
    column_ = row_ = 0;
    ++build_;
    for (int d = 1; d <= project_device_count(state); ++d) make_frame(d, true);
    if (const Form* main = windows.find(WindowRole::Home)) resize(main->size());
    state.overview_built = true;
}

// Frames for devices added since the build are made with report false.
void TOverviewform::actualize_page() {
    for (int d = 1; d <= project_device_count(state); ++d) {
        if (Tbb_frame* f = frame(d))
            f->write_frame_values(d);
        else
            make_frame(d, false);
    }
}

// The page moves to the position shared in Paleft and Patop on each activation, and outside
// project mode it builds nothing.
void TOverviewform::form_activate() {
    activated_this_showing_ = true;
    state.actual_page_name = page_name();
    move(state.Paleft, state.Patop);
    line_ready = true;
    if (!state.project_mode) return;
    if (!state.overview_built)
        build_page();
    else
        actualize_page();
}

void TOverviewform::refill_values() {
    if (state.project_mode && state.overview_built) actualize_page();
}

// Taking the focus back (a box closed, the diary clicked) runs no activation again, so the
// page neither jumps back to the shared position nor reads every device again.
void TOverviewform::changeEvent(QEvent* e) {
    // QWidget's handler is called directly here, so Form's activation handling is skipped.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && activated_this_showing_) {
        windows.set_active(this);
        emit activated();
        QWidget::changeEvent(e);
        return;
    }
    Form::changeEvent(e);
}

void TOverviewform::showEvent(QShowEvent* e) {
    // A page shown anew is painted whole: only the frames' lines are drawn again.
    strokes_.clear();
    band_ = -1;
    Form::showEvent(e);
}

void TOverviewform::hideEvent(QHideEvent* e) {
    activated_this_showing_ = false;
    Form::hideEvent(e);
}

// Closing is accepted and the Home window opens in its place.
void TOverviewform::closeEvent(QCloseEvent* e) {
    e->accept();
    windows.open(WindowRole::Home);
}

// Hiding rather than closing means closeEvent does not run.
void TOverviewform::Home() {
    state.start_tracker();
    windows.open(WindowRole::Home);
    hide();
}

void TOverviewform::show_number(QLabel* label, int value) {
    label->setText(QString::number(value));
    label->adjustSize();
}

// Points are named p0, p1 and so on from point_counter and centred on `at` by half_size. A click
// on a point shows its point_position as "x/y".
TGraphic_point* TOverviewform::set_connection_point(QPoint at) {
    auto* p = new TGraphic_point(canvas());
    p->setObjectName("p" + QString::number(point_counter));
    p->move(at - p->half_size);
    p->show();
    ++point_counter;
    connect(p, &TGraphic_point::clicked, this,
            [this, p] { dialogs.message(QString("%1/%2").arg(p->point_position.x()).arg(p->point_position.y())); });
    points_.append(p);
    return p;
}

void TOverviewform::set_line(QPoint at, Tbb_frame* frame) {
    set_line(at, End::Up, frame->objectName(), frame, nullptr);
}

void TOverviewform::set_line(QPoint at, TGraphic_point* p) {
    set_line(at, End::ConnectionPoint, p->objectName(), nullptr, p);
}

// line_ready arms the next call. A call while a line is in progress ends it; otherwise it starts
// one. page_pressed acts only while a line is in progress, so lines start only at frames. Ending
// appends a segment from pen_, the rubber band's last end, so the drawn path stays joined. A frame
// end gets its own point and the start as its peer, and the starting frame gets the end as its
// peer. A point end records both positions.
void TOverviewform::set_line(QPoint at, End kind, const QString& name, Tbb_frame* frame, TGraphic_point* p) {
    if (line_ready) line_armed = true;
    if (line_armed && line_in_progress) {
        line_end = at;
        line_in_progress = line_armed = false;
        line_ready = true;
        show_number(Label4, at.x());
        show_number(Label5, at.y());
        line_end_name = name;
        // The rubber band stays drawn; the line goes on from its end.
        strokes_.append(QLine(pen_, at));
        band_ = -1;
        pen_ = at;
        if (kind == End::Up) {
            frame->line_started = false;
            frame->peer_point = line_start;
            frame->own_point = line_end;
            frame->has_peer = true;
            frame->show_own_point();
            frame->show_peer_point();
            if (start_frame_) {
                start_frame_->peer_point = line_end;
                start_frame_->has_peer = true;
                start_frame_->line_started = false;
                start_frame_->show_peer_point();
            }
        } else {
            p->point_position = line_end;
            p->start_position = line_start;
        }
        line_start_name.clear();
        line_end_name.clear();
        start_frame_.clear();
        canvas()->update();
    } else if (line_armed && !line_in_progress) {
        line_start = at;
        show_number(Label1, at.x());
        show_number(Label2, at.y());
        pen_ = at;
        band_end = at;
        band_ = -1;
        line_start_name = name;
        if (kind == End::Up) {
            frame->line_started = true;
            frame->own_point = at;
            frame->show_own_point();
            start_frame_ = frame;
        }
        line_in_progress = true;
        line_ready = false;
    }
}

// Moves within the snap distance of the last band end are ignored. Otherwise the previous band
// stroke at band_ is replaced by one from the line's start to the snapped x and the pointer's y.
void TOverviewform::rubber_band(QPoint pointer) {
    if (!moved_beyond_snap(pointer, band_end)) return;
    if (band_ >= 0) strokes_.remove(band_);
    const QPoint end(snap_point(pointer, band_end).x(), pointer.y());
    strokes_.append(QLine(line_start, end));
    band_ = int(strokes_.size()) - 1;
    band_end = end;
    pen_ = end;
    canvas()->update();
}

// A press on the bare canvas ends the current line at a new connection point placed at the snapped
// position.
void TOverviewform::page_pressed(QPoint at) {
    if (!line_in_progress) return;
    const QPoint snapped = snap_point(at, band_end);
    set_line(snapped, set_connection_point(snapped));
}

// Only the bare page draws the rubber band and takes a line's end; the controls on it
// keep their own presses and moves.
bool TOverviewform::eventFilter(QObject* watched, QEvent* e) {
    // childAt returns null only over the bare canvas. Every event still goes on to Form's filter.
    if (watched == canvas() && (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonPress)) {
        const QPoint at = static_cast<QMouseEvent*>(e)->position().toPoint();
        if (!canvas()->childAt(at)) {
            if (e->type() == QEvent::MouseMove && line_in_progress) rubber_band(at);
            if (e->type() == QEvent::MouseButtonPress) page_pressed(at);
        }
    }
    return Form::eventFilter(watched, e);
}
