#pragma once
#include "core/page_def.h"

// The breaker device page (tie and transfer breakers): the device number, the "Up" and
// "Down" busbars, and "Down3", which "Activate Down3" (bit 0x40 of Par. 189) shows.
class TCurrentform : public TablePage {
    Q_OBJECT
public:
    explicit TCurrentform(App& app);
};
