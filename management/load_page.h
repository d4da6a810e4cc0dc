#pragma once
#include "core/page_def.h"

// The power functions of a generator: underload (ANSI 37) and reverse power (ANSI 32)
// with their Standard and Prealarm sets, topload and load limits; on "2/3" the
// amplifications, deadband and pulses of the power/frequency controller; on "3/3" the
// load-sharing ramp and the dynamical power reduction.
class TLoadform : public TablePage {
    Q_OBJECT
public:
    explicit TLoadform(App& app);
};
