/*
 * Builds every window on a frameless scroll area that holds a canvas of fixed size, builds the
 * controls on the first showing, and keeps the registry's active window in step with activation.
 * Both open() and changeEvent() lead to activate() or deactivate(). These set or clear the
 * registry's active form, then run the window's own hook and emit its signal. layout_canvas()
 * sizes the canvas again after every resize and every change of the scroll range.
 */
#include "core/form.h"

#include "core/model/app_state.h"
#include "core/windows.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <utility>

Form::Form(App& app, const QString& form_name, WindowTraits traits, QWidget* parent)
    : QWidget(parent, Qt::Window),
      state(app.state),
      windows(app.windows),
      dialogs(app.state.dialogs),
      traits_(std::move(traits)) {
    setObjectName(form_name);
    scroller_ = new QScrollArea(this);
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setWidgetResizable(false);
    scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    canvas_ = new Canvas;
    canvas_->setObjectName("canvas");
    scroller_->setWidget(canvas_);
}

void Form::open() {
    // The window left behind runs its deactivation first, so it stores the shared position
    // before this one takes it, in the order a window system activates them; Qt's own
    // activation events arrive later and only repeat it.
    if (Form* before = windows.active(); before && before != this) before->deactivate();
    show();
    if (QGuiApplication::platformName() != "offscreen") raise();
    activateWindow();
    activate();
}

void Form::build_now() {
    // std::exchange sets the flag and returns its old value, so build_controls() runs only once;
    // because the flag is set before building starts, a call made during building returns at once.
    if (std::exchange(built_, true)) return;
    build_controls();
}

void Form::setVisible(bool visible) {
    // The controls are built before Qt shows the widget, so its first showing already has them.
    if (visible) build_now();
    QWidget::setVisible(visible);
}

void Form::activate() {
    windows.set_active(this);
    form_activate();
    emit activated();
}

void Form::deactivate() {
    // The registry is cleared only while it still names this window, so a window that another has
    // already replaced leaves that other one active.
    if (windows.active() == this) windows.set_active(nullptr);
    form_deactivate();
    emit deactivated();
}

void refill_shown_windows(const Windows& windows) {
    for (Form* w : windows.all())
        if (w->isVisible()) w->refill_values();
}

void Form::set_scroll_range(int range) {
    scroll_range_ = range;
    scroller_->setVerticalScrollBarPolicy(range > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    layout_canvas();
}

bool Form::vertical_scroll_bar_shown() const { return scroller_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn; }

void Form::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            // A window that records itself and is already the actual page becomes active again and
            // emits activated() without running form_activate() a second time.
            if (!records_itself() || state.actual_page_form != this) {
                activate();
            } else {
                windows.set_active(this);
                emit activated();
            }
        } else {
            deactivate();
        }
    }
    QWidget::changeEvent(e);
}

void Form::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layout_canvas();
}

void Form::layout_canvas() {
    scroller_->setGeometry(rect());
    // Room for the bar is taken from the canvas width only while a range is set: a 700-wide window
    // with a 17-wide bar gets a 683-wide canvas, as high as the window or the range, whichever is
    // larger.
    const int bar = scroll_range_ > 0 ? scroller_->verticalScrollBar()->sizeHint().width() : 0;
    canvas_->resize(std::max(width() - bar, 1), std::max(height(), scroll_range_));
}
