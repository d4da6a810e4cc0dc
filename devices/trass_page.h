#pragma once
#include "core/page_def.h"

// The transformer-secondary device page: the device number, and the three breakers whose
// "Up" is one busbar, with the "Down" and "Down3" busbars.
class TTrasSform : public TablePage {
    Q_OBJECT
public:
    explicit TTrasSform(App& app);
};
