#pragma once
#include "core/form.h"

#include <QPointer>

// A window opened from a page (the release dialogs, the wiring picture): while it is open
// the page takes no input and the diary is hidden. However it closes (its own Back or
// Cancel, the close box, Alt+F4, close() or hide() from code) the page takes input again
// and the diary comes back, so the user is never left with a dead page.
class ChildWindow : public Form {
    Q_OBJECT
public:
    using Form::Form;

    // Shows the window at the opener's position + offset and makes it the active one; the
    // opener is disabled and the diary hidden.
    void open_from(Form& opener, QPoint offset);
    // Closes the window and returns to the opener. refresh_opener (OK) runs the opener's
    // activation again, once, before the window goes.
    void close_to_opener(bool refresh_opener = false);
    // The page it was opened from while it is open; nullptr when closed.
    Form* opener() const { return opener_; }

protected:
    void hideEvent(QHideEvent* e) override;

private:
    void return_to_opener(bool refresh_opener);
    QPointer<Form> opener_;
};
