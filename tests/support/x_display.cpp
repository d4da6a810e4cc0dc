/*
 * Starts a private Xvfb server for a test, sends it pointer and key input through XTEST, and runs
 * scripted steps from a timer. XDisplay forks Xvfb with -displayfd, reads the display number the
 * server chose from a pipe, and stops the server when it is destroyed. XInput opens that display
 * by name and syncs after each group of fake events. Built without TARVELO_XTEST, both classes
 * only record why they cannot work. Steps checks every 10 ms and runs each step's action once its
 * condition holds, strictly in order.
 */
#include "tests/support/x_display.h"

#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

#ifdef TARVELO_XTEST
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif

XDisplay::XDisplay() {
#ifndef TARVELO_XTEST
    // name_ stays empty, so ok() is false and no server is started.
    why_ = "built without the XTEST library (libxtst-dev), so no pointer can be moved on an X server";
#else
    // The child writes the display number into fds[1]; the parent reads it from fds[0].
    int fds[2];
    if (::pipe(fds) != 0) {
        why_ = "no pipe for Xvfb";
        return;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        why_ = "Xvfb could not be started (fork)";
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    if (pid == 0) {
        ::close(fds[0]);
        // The server's output goes to /dev/null so it does not mix with the test's own output.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        // -displayfd takes the descriptor as decimal text.
        const QByteArray fd = QByteArray::number(fds[1]);
        // The server takes the first free display and writes its number to the pipe.
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1280x1100x24", "-nolisten", "tcp",
                 "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    pid_ = pid;
    QByteArray number;
    // A loaded machine starts a server slowly; one that never answers is given up.
    for (int waited = 0; waited < 30000;) {
        pollfd p{fds[0], POLLIN, 0};
        // Only 100 ms timeouts count towards the 30000 limit, so about 30 s of silence ends the
        // wait; a read that arrives and an EINTR add nothing.
        const int r = ::poll(&p, 1, 100);
        if (r < 0 && errno == EINTR) continue;
        if (r == 0) {
            waited += 100;
            continue;
        }
        char c = 0;
        const ssize_t n = ::read(fds[0], &c, 1);
        // End of file, a read error or the newline ends the number; "99\n" gives ":99".
        if (n <= 0 || c == '\n') break;
        number += c;
    }
    ::close(fds[0]);
    // No number means no usable server, so it is killed and reaped here; pid_ is reset so the
    // destructor does not signal it again.
    if (number.isEmpty()) {
        why_ = "no Xvfb could be started (is the package xvfb installed?)";
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        pid_ = 0;
        return;
    }
    name_ = ":" + QString::fromLatin1(number);
#endif
}

XDisplay::~XDisplay() {
    // pid_ is 0 when no server was left running.
    if (pid_ <= 0) return;
    ::kill(pid_t(pid_), SIGTERM);
    ::waitpid(pid_t(pid_), nullptr, 0);
}

#ifdef TARVELO_XTEST
XInput::XInput(const QString& display) {
    display_ = XOpenDisplay(display.toLocal8Bit().constData());
    if (!display_) {
        why_ = "the display " + display + " could not be opened";
        return;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        why_ = "the X server has no XTEST extension";
        XCloseDisplay(display_);
        display_ = nullptr;
    }
}

XInput::~XInput() {
    if (display_) XCloseDisplay(display_);
}

// Each request has reached the server, and its events are on their way, when this returns.
void XInput::flush() { XSync(display_, False); }

void XInput::move_to(QPoint global) {
    // Screen -1 means the display's current screen, per the XTEST API.
    XTestFakeMotionEvent(display_, -1, global.x(), global.y(), CurrentTime);
    flush();
}

void XInput::press() {
    // Button 1 is the primary pointer button.
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    flush();
}

void XInput::release() {
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    flush();
}

void XInput::click(QPoint global) {
    move_to(global);
    // Press and release go out together, with a single sync after both.
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    flush();
}

void XInput::key(unsigned long keysym) {
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    flush();
}

void XInput::type(const QString& text) {
    for (QChar c : text) {
        // Each other character is looked up by its own name as a keysym, so "a" sends XK_a and "5"
        // sends XK_5.
        if (c == '\r')
            key(XK_Return);
        else
            key(XStringToKeysym(QString(c).toLatin1().constData()));
    }
}
#else
// Stubs, so tests still build; ok() is false because display_ stays null.
XInput::XInput(const QString&) { why_ = "built without the XTEST library"; }
XInput::~XInput() = default;
void XInput::flush() {}
void XInput::move_to(QPoint) {}
void XInput::press() {}
void XInput::release() {}
void XInput::click(QPoint) {}
void XInput::key(unsigned long) {}
void XInput::type(const QString&) {}
#endif

// Held behind runner_ so that the raw pointer r captured by the timer lambda stays valid for as
// long as the Steps object lives.
struct Steps::Runner {
    std::vector<Step> steps;
    size_t next = 0;
    QTimer timer;
};

Steps::Steps(std::vector<Step> steps) : runner_(std::make_unique<Runner>()) {
    Runner* r = runner_.get();
    r->steps = std::move(steps);
    r->timer.setInterval(10);
    QObject::connect(&r->timer, &QTimer::timeout, [r] {
        // Once every step has run, the timer stops and done() is true.
        if (r->next >= r->steps.size()) {
            r->timer.stop();
            return;
        }
        Step& s = r->steps[r->next];
        // A step that is not ready is tried again on the next 10 ms tick, without advancing.
        if (s.ready && !s.ready()) return;
        // Taken first: the action may open a box whose loop runs this timer again.
        ++r->next;
        if (s.act) s.act();
    });
    r->timer.start();
}

Steps::~Steps() = default;

bool Steps::done() const { return runner_->next >= runner_->steps.size(); }

QString Steps::waiting_for() const { return done() ? QString("nothing") : runner_->steps[runner_->next].what; }
