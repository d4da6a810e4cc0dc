#pragma once
#include "core/form.h"

class MemoGuard;
class TMenu_left_form;
class QLabel;
class PageForm;

// A second or third sub-page of a page: an embedded frame at left 282, hidden at creation,
// with its own background, "Home", "Previous", "Next" and counter ("2/3"). An overlay is
// a frame shown over the page that is not counted: it has only "Back", which hides it,
// and it stays open while the page is hidden and shown again.
class SubPage : public QWidget {
    Q_OBJECT
public:
    SubPage(PageForm& page, const QString& name, int number, bool overlay = false);
    PageForm& page;
    const int number;  // its number: 2 or 3, an overlay after the counted sub-pages
    const bool overlay;
    ClickLabel* home = nullptr;
    ClickLabel* previous = nullptr;
    ClickLabel* next = nullptr;
    QLabel* counter = nullptr;
    ClickLabel* back = nullptr;  // overlays only
    QLabel* background = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;
};

// The shell every page with the navigation frame shares: created once at the main
// window's size, shown and hidden, activation and deactivation steps, "Home", close and
// the sub-pages.
class PageForm : public Form {
    Q_OBJECT
public:
    struct Options {
        QString caption = "Tarvelo v1.0";
        bool fit_to_screen = true;           // the power-management page keeps its size
        bool gradient = false;               // the grey gradient behind the background picture
        QSize size{};                        // a page that keeps its laid-out size
        bool background_to_screen = false;   // on a low screen the background reaches the screen's height
        QString background_name = "Image1";  // the object name of the page's background picture
    };
    PageForm(App& app, const QString& form_name, Options options, WindowTraits traits = {});
    PageForm(App& app, const QString& form_name, WindowTraits traits = {})
        : PageForm(app, form_name, Options{}, std::move(traits)) {}

    TMenu_left_form* Menu_left_form1 = nullptr;  // made with the page's controls (Form::build_now)
    QLabel* background = nullptr;                // the background picture, named by Options::background_name
    ClickLabel* home = nullptr;
    // Sub-page 1's "Previous", "Next" and counter, made by the first add_sub_page.
    ClickLabel* previous = nullptr;
    ClickLabel* next = nullptr;
    QLabel* counter = nullptr;
    // A table page adds them when its controls are built (Form::build_now).
    QVector<SubPage*> sub_pages;  // the counted sub-pages 2 and 3
    QVector<SubPage*> overlays;   // frames over the page without a counter
    // Set by a MemoGuard made on this page.
    MemoGuard* memo_guard = nullptr;

    // Adds the next sub-page of the page (2, then 3) and renumbers every counter.
    SubPage* add_sub_page(const QString& frame_name);
    // Adds an overlay, numbered after every counted sub-page.
    SubPage* add_overlay(const QString& frame_name);
    // Shows sub-page n (1, the page itself, hides the others), as "Next"/"Previous" and
    // links do; overlays stay as they are and above the sub-pages. The number of an overlay opens it.
    void show_part(int n);
    // The counted sub-page shown now.
    int shown_part() const;
    // A counted sub-page or an overlay by its number; nullptr for 1 and unknown numbers.
    SubPage* sub_page(int n) const;
    // Loads a picture of the folder "Bilder" as the background of sub-page n.
    void set_part_background(int n, const QString& file);

    // FormActivate: the shell's steps, then the page's own fill.
    void form_activate() final;
    void form_deactivate() override;
    // What the page fills on activation; runs after the shell's steps.
    virtual void fill() {}
    // Runs the activation again, as the device chooser does after a device switch.
    void refresh() { form_activate(); }
    // Its fill alone: the shown page stays as it is.
    void refill_values() override { fill(); }

    void Home();

protected:
    void build_controls() override;
    bool records_itself() const override { return true; }
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void renumber();
};

// "Home", "Next", "Previous" and counters sit at the same places on every page.
namespace page_layout {
constexpr QPoint kHome{1168, 928};
constexpr QPoint kPrevious{846, 928};
constexpr QPoint kCounter{996, 934};
constexpr QPoint kNext{1056, 928};
// A command caption on a grey rounded shape, as "Home", "Up" and "Down".
ClickLabel* make_button(QWidget* parent, const QString& name, const QString& text, QPoint at);
// The sub-page counter ("1/2").
QLabel* make_counter(QWidget* parent, QPoint at);
// The page background "BGD.bmp" over a dark grey ground, as Image1 of parent.
QLabel* add_background(QWidget* parent, const AppState& state, QRect r, bool ground = true);
}  // namespace page_layout
