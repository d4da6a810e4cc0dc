#pragma once
#include "core/page_def.h"

// Earth-fault current protection (ANSI 51N, 87N, 67N with its direction) and voltage
// displacement (ANSI 59N), each with its Standard and Prealarm set, the ratio of the
// zero-sequence current transformer, and the tutorial frame on earth-fault detection.
class TEarthFaultForm : public TablePage {
    Q_OBJECT
public:
    explicit TEarthFaultForm(App& app);
};
