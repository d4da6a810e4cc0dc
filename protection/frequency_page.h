#pragma once
#include "core/page_def.h"

// Over-frequency (ANSI 81H) and under-frequency (ANSI 81L) protection, each with its
// Standard and Prealarm set.
class TFrequencyForm : public TablePage {
    Q_OBJECT
public:
    explicit TFrequencyForm(App& app);
};
