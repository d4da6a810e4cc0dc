#pragma once
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// An X server of the test's own, on a display it chooses itself (Xvfb -displayfd), so
// tests running side by side never meet. Start it before the application object, which
// then opens its windows there on the xcb platform. Where no Xvfb can be started the
// application gets the offscreen platform and the test skips with why().
class XDisplay {
public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool ok() const { return !name_.isEmpty(); }
    QString name() const { return name_; }
    QString why() const { return why_; }

private:
    QString name_;
    QString why_;
    long long pid_ = 0;
};

// The pointer and the keyboard of that display, moved as a person moves them: through the
// server's XTEST extension, so every press, release and key comes to the program from the
// window system (its grabs, its focus, its modal boxes), never past it as QTest's events do.
class XInput {
public:
    explicit XInput(const QString& display);
    ~XInput();
    bool ok() const { return display_ != nullptr; }
    QString why() const { return why_; }

    void move_to(QPoint global);
    void press();
    void release();
    void click(QPoint global);
    // Digits, letters and the Return key ("\r").
    void type(const QString& text);
    void key(unsigned long keysym);

private:
    void flush();
    struct _XDisplay* display_ = nullptr;
    QString why_;
};

// Steps that run while the program's own event loops run, a modal box's included: each
// step's action runs once its condition holds, the next step then waits for its own. A test
// drives a press whose handler opens a box this way, since the test's code itself waits
// beneath that box until it closes.
class Steps {
public:
    struct Step {
        QString what;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    explicit Steps(std::vector<Step> steps);
    ~Steps();
    bool done() const;
    // The step waited for, for a test that times out.
    QString waiting_for() const;

private:
    struct Runner;
    std::unique_ptr<Runner> runner_;
};
