#include "core/windows.h"

#include "core/form.h"

void Windows::add(Form* window) {
    by_name_.insert(window->form_name(), window);
    order_.append(window);
}

Form* Windows::find(const QString& form_name) const { return by_name_.value(form_name); }

bool Windows::open(const QString& form_name) const {
    Form* w = find(form_name);
    if (!w) return false;
    w->open();
    return true;
}

void Windows::hide(const QString& form_name) const {
    if (Form* w = find(form_name)) w->hide();
}
