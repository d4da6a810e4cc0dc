#pragma once
#include "core/page_def.h"

// How the controller starts and stops a generator set: start attempts and pulses, the
// supervision of a start and of a stop with their reactions, blackout start, the start
// block of the current protection and the engine's idle run before it stops.
class TStartStopForm : public TablePage {
    Q_OBJECT
public:
    explicit TStartStopForm(App& app);
};
