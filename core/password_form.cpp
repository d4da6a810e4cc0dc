/*
 * Asks for the password before the switch to ONLINE mode, in a small black window that stays on
 * top. "OK" and Enter in the field both pass the typed text to try_entry, which checks it against
 * the access code in the installation's settings file. Only an accepted code hides the window and
 * opens "Form1". Each hide clears the field, and each activation places the window relative to the
 * shared page position.
 */
#include "core/password_form.h"

#include "core/model/access_code.h"
#include "core/model/app_state.h"
#include "core/windows.h"

#include <QLineEdit>
#include <QPainter>

Tpasswordform::Tpasswordform(App& app) : Form(app, "passwordform") {
    setWindowTitle("Password");
    // CustomizeWindowHint with only WindowTitleHint leaves a title bar without the usual close and
    // minimise buttons.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(726, 79);
    canvas()->painter = [this](QPainter& p) { p.fillRect(canvas()->rect(), Qt::black); };

    const QFont font = pixel_font("Tahoma", 16);
    // Sizes each label to its caption before placing it at its point.
    auto text = [&](const char* name, const QString& caption, QPoint at, QColor colour) {
        auto* l = new ClickLabel(caption, canvas());
        l->setObjectName(name);
        l->setFont(font);
        set_text_colour(l, colour);
        l->adjustSize();
        l->move(at);
        return l;
    };
    Label1 = text("Label1",
                  QString::fromUtf8("You\u00B4re switching to the ONLINE mode, please enter the password and then "
                                    "click the 'OK' button."),
                  {8, 8}, Qt::white);
    Label2 = text("Label2", "Enter the password:", {176, 40}, Qt::white);

    Edit1 = new QLineEdit(canvas());
    Edit1->setObjectName("Edit1");
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setGeometry(408, 40, 113, 25);
    Edit1->setFont(font);
    QPalette p = Edit1->palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, Qt::yellow);
    Edit1->setPalette(p);
    // Enter in the field runs the same check as "OK".
    connect(Edit1, &QLineEdit::returnPressed, this, &Tpasswordform::Edit1KeyPress_Enter);

    OK = text("OK", "OK", {600, 40}, Qt::yellow);
    Back = text("Back", "Back", {656, 40}, Qt::yellow);
    for (ClickLabel* l : {OK, Back}) l->setCursor(Qt::PointingHandCursor);
    connect(OK, &ClickLabel::clicked, this, &Tpasswordform::OKClick);
    connect(Back, &ClickLabel::clicked, this, &Tpasswordform::BackClick);
}

void Tpasswordform::form_activate() {
    // Offset from the position saved by the page that was deactivated last. Focus lets typing
    // start at once.
    move(state.Paleft + 250, state.Patop + 442);
    Edit1->setFocus();
}

// "OK" and Enter differ only in the warning text they pass to try_entry.
void Tpasswordform::OKClick() { try_entry("The password is wrong,please try again.."); }

void Tpasswordform::Edit1KeyPress_Enter() { try_entry("The password is wrong,please try again..."); }

void Tpasswordform::BackClick() { hide(); }

void Tpasswordform::try_entry(const QString& wrong) {
    const QString ini = access_code::settings_path(state.start_dir);
    const access_code::CheckResult result = access_code::check(ini, Edit1->text());
    // A wrong code leaves the typed text in the field; only hiding clears it.
    switch (result.status) {
    case access_code::Status::Accepted:
        hide();
        windows.open("Form1");
        return;
    case access_code::Status::Wrong:
        dialogs.warning(wrong);
        return;
    case access_code::Status::NotConfigured:
        dialogs.information(
            "No access code is set for this installation, so ONLINE mode is not "
            "available.\rSet one with scripts/set-access-code (it writes the [access] "
            "entries of " +
            ini + ").");
        return;
    case access_code::Status::Damaged:
        // result.problem names what is wrong with the stored setting.
        dialogs.information("The access code setting in " + ini + " is not valid (" + result.problem +
                            "), so ONLINE mode is not available.\rSet the code again with "
                            "scripts/set-access-code.");
        return;
    }
}

void Tpasswordform::hideEvent(QHideEvent* e) {
    // Runs on every hide, whether from "Back" or an accepted code, so the next opening starts with
    // an empty field.
    Edit1->clear();
    Form::hideEvent(e);
}
