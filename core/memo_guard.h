#pragma once
#include <QObject>
#include <QPoint>
#include <QTimer>
#include <functional>

class PageForm;
class QWidget;

// Lets the wheel scroll a page's explanatory memo instead of its navigation menu while the
// pointer rests over the memo. Every 100 ms the pointer is compared with the memo's own
// rectangle on the screen, wherever the page stands or is scrolled to; once the pointer
// has left the memo the focus goes to the sink field, once, so the memo no longer takes
// the wheel. The page's activation starts it, its deactivation and the main window's
// activation stop it.
class MemoGuard : public QObject {
    Q_OBJECT
public:
    // counts: whether the memo can be under the pointer now (the power-management page: not
    // while its sub-page 2 covers it); none: always.
    MemoGuard(PageForm& page, QWidget* memo, QWidget* sink, std::function<bool()> counts = {});

    void start();
    // A stopped guard sees no pointer: the wheel goes to the menu again.
    void stop();
    bool running() const { return Timer1.isActive(); }
    // mouse_over_memo: the page's wheel leaves the navigation menu alone.
    bool over_memo() const { return mouse_over_memo; }
    // One tick of Timer1.
    void tick();

    // The pointer's position on the screen; tests put their own.
    std::function<QPoint()> pointer;
    QTimer Timer1;
    bool mouse_over_memo = false;
    bool memo_focus_pending = false;  // the pointer was over the memo since the sink last took the focus

private:
    bool pointer_over_memo() const;
    QWidget* memo_;
    QWidget* sink_;
    std::function<bool()> counts_;
};
