#pragma once
#include "core/page_form.h"

#include <QVector>

struct TestApp;

// The windows of the start-up order, each as the program's description gives it: what it
// says about itself and its window caption. The start-up test holds every built window to
// its row; stand-ins take their traits from it, so a test sees the pages that are not
// under test as the program will.
struct KnownWindow {
    const char* class_name;
    const char* form_name;
    WindowTraits traits;
    QString caption;  // empty where none is given
};
const QVector<KnownWindow>& known_windows();
// nullptr for a name outside the start-up order.
const KnownWindow* known_window(const QString& form_name);
// The traits as one line, for comparisons that show what differs.
QString describe(const WindowTraits& traits);

// A page not under test: the shell with the traits of its row, its sub-page frames, the
// title label (Label9) and the three pictures (Image2 to Image4) of the device pages, and
// a count of its fills.
class StandInPage : public PageForm {
    Q_OBJECT
public:
    StandInPage(App& app, const QString& form_name, WindowTraits traits);
    int activations = 0;
    void fill() override { ++activations; }
    QString title() const;
    // The names of the pictures shown, "Image2Image3Image4" as laid out.
    QString pictures() const;

protected:
    void build_controls() override;
};

// Any other window not under test: its traits and a count of its activations.
class StandInWindow : public Form {
    Q_OBJECT
public:
    StandInWindow(App& app, const QString& form_name, WindowTraits traits);
    int activations = 0;
    void form_activate() override { ++activations; }
};

// A stand-in for the window of this form name, registered with the test's windows: a page
// where the window has a navigation entry, else a plain window. A name outside the
// start-up order gets no traits.
Form* make_stand_in(TestApp& app, const QString& form_name);
// Its activations, for either kind.
int activations_of(const Form* stand_in);
