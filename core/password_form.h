#pragma once
#include "core/form.h"

class QLineEdit;
class QLabel;

// The access prompt before ONLINE mode. The code is the installation's (tarvelo.ini in
// the start directory, see core/model/access_code.h); a right entry shows the connection
// window "Form1". The entry is emptied whenever the prompt is hidden, so the next person
// cannot just press "OK".
class Tpasswordform : public Form {
    Q_OBJECT
public:
    explicit Tpasswordform(App& app);

    QLabel* Label1 = nullptr;  // the line across the top
    QLabel* Label2 = nullptr;  // "Enter the password:"
    QLineEdit* Edit1 = nullptr;
    ClickLabel* OK = nullptr;
    ClickLabel* Back = nullptr;

    void OKClick();
    void Edit1KeyPress_Enter();
    void BackClick();

    void form_activate() override;

protected:
    void hideEvent(QHideEvent* e) override;

private:
    // wrong: the warning for a wrong entry (its dots differ between "OK" and Enter).
    void try_entry(const QString& wrong);
};
