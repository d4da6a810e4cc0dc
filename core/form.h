#pragma once
#include "core/widgets.h"

#include <QWidget>

class AppState;
class Dialogs;
class Windows;
class QScrollArea;

// What every window is built with.
struct App {
    AppState& state;
    Windows& windows;
};

// A top-level window of the program, created once at start and only shown and hidden.
// Its controls sit on canvas() at their layout positions; a window taller than the
// screen scrolls the canvas.
class Form : public QWidget {
    Q_OBJECT
public:
    Form(App& app, const QString& form_name, QWidget* parent = nullptr);

    QString form_name() const { return objectName(); }
    Canvas* canvas() const { return canvas_; }

    // Shows the window, makes it the active one and runs its activation at once.
    void open();

    // The vertical scroll range: the canvas is at least this high and the vertical
    // scroll bar shows. 0 turns scrolling off.
    void set_scroll_range(int range);
    int scroll_range() const { return scroll_range_; }
    bool vertical_scroll_bar_shown() const;

    // FormActivate / FormDeactivate of the window.
    virtual void form_activate() {}
    virtual void form_deactivate() {}

    AppState& state;
    Windows& windows;
    Dialogs& dialogs;

protected:
    // A window that records itself as actual_page_form runs its activation once per
    // showing, not again each time it regains focus (a box closed, the diary clicked).
    virtual bool records_itself() const { return false; }
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void layout_canvas();
    QScrollArea* scroller_;
    Canvas* canvas_;
    int scroll_range_ = 0;
};
