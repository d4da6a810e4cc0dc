/*
 * Keeps the program's windows findable by form name, by role and in the order they were added, and
 * tracks which one is active.
 */
#include "core/windows.h"

#include "core/form.h"

void Windows::add(Form* window) {
    // A second window with the same name or role takes the place of the first in lookups, while
    // order_ keeps both.
    by_name_.insert(window->form_name(), window);
    if (const WindowRole role = window->traits().role; role != WindowRole::None) by_role_.insert(role, window);
    order_.append(window);
}

Form* Windows::find(const QString& form_name) const { return by_name_.value(form_name); }

Form* Windows::find(WindowRole role) const { return by_role_.value(role); }

namespace {
// A name or role that finds no window makes open() return false, and hide() then does nothing.
bool open_window(Form* w) {
    if (!w) return false;
    w->open();
    return true;
}
}  // namespace

bool Windows::open(const QString& form_name) const { return open_window(find(form_name)); }

bool Windows::open(WindowRole role) const { return open_window(find(role)); }

void Windows::hide(const QString& form_name) const {
    if (Form* w = find(form_name)) w->hide();
}

void Windows::hide(WindowRole role) const {
    if (Form* w = find(role)) w->hide();
}

Form* Windows::active() const { return active_; }

void Windows::set_active(Form* window) { active_ = window; }

Form* Windows::page(const QString& page_name) const {
    // An empty name matches nothing, so windows without a page name are never found.
    if (page_name.isEmpty()) return nullptr;
    for (Form* w : order_)
        if (w->page_name() == page_name) return w;
    return nullptr;
}

Form* Windows::by_menu_entry(const QString& caption) const {
    const QString wanted = caption.trimmed();
    if (wanted.isEmpty()) return nullptr;
    // The first window in add order wins; surrounding spaces on either side are ignored.
    for (Form* w : order_)
        if (w->traits().menu_entry.trimmed() == wanted) return w;
    return nullptr;
}
