#pragma once
#include "core/child_window.h"
#include "core/page_def.h"

// The voltage and reactive-power controller: amplifications, the deadband shown twice,
// pulse length and interval, setpoint factors; on "2/2" the six options of parameter 208.
// Leaving it stores no position: the next page opens where the one before it stood.
class TVoltage_CTRL_Form : public TablePage {
    Q_OBJECT
public:
    explicit TVoltage_CTRL_Form(App& app);
    void form_deactivate() override {}
};

// How the extra input/output module is wired for voltage control: a picture and "Back".
// While it is open the page is disabled and the diary hidden.
class TMIR700_voltage_ctrl_form : public ChildWindow {
    Q_OBJECT
public:
    explicit TMIR700_voltage_ctrl_form(App& app);
    QLabel* Image1 = nullptr;
    ClickLabel* back = nullptr;
};
