#include "core/child_window.h"

#include "core/windows.h"

#include <QHideEvent>

void ChildWindow::open_from(Form& opener, QPoint offset) {
    opener_ = &opener;
    move(opener.pos() + offset);
    open();
    opener.setEnabled(false);
    windows.hide(WindowRole::Diary);
}

void ChildWindow::close_to_opener(bool refresh_opener) {
    return_to_opener(refresh_opener);
    hide();
}

void ChildWindow::hideEvent(QHideEvent* e) {
    Form::hideEvent(e);
    // A window minimised by the window system is still open.
    if (!e->spontaneous()) return_to_opener(false);
}

void ChildWindow::return_to_opener(bool refresh_opener) {
    Form* opener = opener_;
    opener_ = nullptr;
    if (!opener) return;
    opener->setEnabled(true);
    if (refresh_opener) opener->form_activate();
    if (Form* diary = windows.find(WindowRole::Diary)) diary->show();
    // The opener is the active window again, so it stores the shared position when the
    // next page opens; the window system's activation that follows does not refill it.
    windows.set_active(opener);
    opener->activateWindow();
}
