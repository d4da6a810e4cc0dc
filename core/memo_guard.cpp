/*
 * Polls the pointer with Timer1 while the page is active and tells the page whether the wheel
 * belongs to the memo. tick records the pointer being over the memo, and the first tick after it
 * has left moves the focus to the sink, once. The constructor registers the guard on the page and
 * ties start and stop to the activation signals.
 */
#include "core/memo_guard.h"

#include "core/page_form.h"
#include "core/windows.h"

#include <QCursor>

MemoGuard::MemoGuard(PageForm& page, QWidget* memo, QWidget* sink, std::function<bool()> counts)
    : QObject(&page), pointer([] { return QCursor::pos(); }), memo_(memo), sink_(sink), counts_(std::move(counts)) {
    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &MemoGuard::tick);
    page.memo_guard = this;
    connect(&page, &Form::activated, this, &MemoGuard::start);
    connect(&page, &Form::deactivated, this, &MemoGuard::stop);
    // The main window is made first, before any page.
    if (Form* main = page.windows.find(WindowRole::Home)) connect(main, &Form::activated, this, &MemoGuard::stop);
}

void MemoGuard::start() { Timer1.start(); }

void MemoGuard::stop() {
    Timer1.stop();
    mouse_over_memo = false;
}

// memo_focus_pending ensures the sink takes the focus only on the first tick after the pointer
// leaves, not on every tick.
void MemoGuard::tick() {
    if (pointer_over_memo()) {
        mouse_over_memo = true;
        memo_focus_pending = true;
        return;
    }
    mouse_over_memo = false;
    if (memo_focus_pending) {
        sink_->setFocus(Qt::OtherFocusReason);
        memo_focus_pending = false;
    }
}

// The comparison is strict, so a pointer on the memo's border pixels counts as outside.
bool MemoGuard::pointer_over_memo() const {
    if (!memo_->isVisible() || (counts_ && !counts_())) return false;
    const QPoint p = pointer();
    const QPoint at = memo_->mapToGlobal(QPoint(0, 0));
    return p.x() > at.x() && p.x() < at.x() + memo_->width() && p.y() > at.y() && p.y() < at.y() + memo_->height();
}
