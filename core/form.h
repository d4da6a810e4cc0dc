#pragma once
#include "core/widgets.h"
#include "core/windows.h"

#include <QFlags>
#include <QStringList>
#include <QWidget>

class AppState;
class Dialogs;
class QScrollArea;

// What every window is built with.
struct App {
    AppState& state;
    Windows& windows;
};

// The diary's icons that hide windows before they open their target.
enum class DiaryIcon { List = 0x1, Search = 0x2, DevicePage = 0x4 };
Q_DECLARE_FLAGS(DiaryIcons, DiaryIcon)
Q_DECLARE_OPERATORS_FOR_FLAGS(DiaryIcons)
inline constexpr DiaryIcons kEveryDiaryIcon{DiaryIcon::List, DiaryIcon::Search, DiaryIcon::DevicePage};

// What a window says about itself. The navigation frame, the diary and the device chooser
// read it from the window registry, so core keeps no list of pages: a new page declares
// its traits and needs no edit in core.
struct WindowTraits {
    QString page_name{};                 // actual_page_name while it is shown; empty: its form name
    QString menu_entry{};                // the navigation entry that opens it and marks it ("Frequency")
    bool device_page = false;            // the device chooser closes it and opens the new device's page
    bool refreshed_by_chooser = false;   // the device chooser runs its activation again
    DiaryIcons hidden_by{};              // the diary icons that hide it
    QStringList hidden_frames{};         // its sub-page frames that those icons hide too
    WindowRole role = WindowRole::None;  // the main window and the diary say so
};

// Most pages of the navigation frame: hidden by every diary icon, refreshed by the chooser.
inline WindowTraits function_page(const QString& menu_entry) {
    return {.menu_entry = menu_entry, .refreshed_by_chooser = true, .hidden_by = kEveryDiaryIcon};
}
// A device page: marked by "Busbar number", hidden by the list and search icons.
inline WindowTraits device_page(const QString& page_name = {}) {
    return {.page_name = page_name,
            .menu_entry = "Busbar number",
            .device_page = true,
            .hidden_by = {DiaryIcon::List, DiaryIcon::Search}};
}

// A top-level window of the program, created once at start and only shown and hidden.
// Its controls sit on canvas() at their layout positions; a window taller than the
// screen scrolls the canvas.
class Form : public QWidget {
    Q_OBJECT
public:
    Form(App& app, const QString& form_name, WindowTraits traits = {}, QWidget* parent = nullptr);

    QString form_name() const { return objectName(); }
    const WindowTraits& traits() const { return traits_; }
    // The name it records as actual_page_name.
    QString page_name() const { return traits_.page_name.isEmpty() ? form_name() : traits_.page_name; }
    Canvas* canvas() const { return canvas_; }

    // Shows the window, makes it the active one and runs its activation at once.
    void open();
    // A window may build its controls only when it is first shown, so start-up does not pay
    // for pages the user never opens. This builds them now, once: for a caller that reaches
    // a control of a window not shown yet.
    void build_now();
    bool built() const { return built_; }
    // A control of this window by its object name, for another window that sets it: built
    // first, so what is set there is what its first showing shows.
    template <class T>
    T* control(const QString& name) {
        build_now();
        return findChild<T*>(name);
    }
    void setVisible(bool visible) override;

    // The vertical scroll range: the canvas is at least this high and the vertical
    // scroll bar shows. 0 turns scrolling off.
    void set_scroll_range(int range);
    int scroll_range() const { return scroll_range_; }
    bool vertical_scroll_bar_shown() const;

    // FormActivate / FormDeactivate of the window.
    virtual void form_activate() {}
    virtual void form_deactivate() {}
    // What its activation shows of the parameter table, shown again, without the rest of
    // the activation; nothing for a window that shows none.
    virtual void refill_values() {}
    // The activation as the window system runs it: the window becomes the active one.
    void activate();
    // The deactivation; a window that is no longer the active one only stores again.
    void deactivate();

    AppState& state;
    Windows& windows;
    Dialogs& dialogs;
    // The background picture that on a low screen reaches down to the screen's height (the
    // main window's and the frequency page's); none elsewhere.
    QWidget* stretched_background = nullptr;

signals:
    // The window became the active one: its activation ran, or it took the focus back
    // without running it again (a box closed, the diary clicked).
    void activated();
    // Its deactivation ran.
    void deactivated();

protected:
    // What build_now() builds; a window that builds everything in its constructor has none.
    virtual void build_controls() {}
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
    WindowTraits traits_;
    bool built_ = false;
};

// Every shown window shows the parameter table's values again (Form::refill_values).
void refill_shown_windows(const Windows& windows);
