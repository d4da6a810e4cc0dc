#pragma once
#include "core/page_def.h"

// Over- and undervoltage (ANSI 59, 27) with their Standard and Prealarm sets, the two
// supply-voltage alarms, phase failure and sequence (ANSI 47); on "2/2" the voltage
// channel failure, whose texts follow the device type, and the voltage corrections.
class TVoltageForm : public TablePage {
    Q_OBJECT
public:
    explicit TVoltageForm(App& app);
};
