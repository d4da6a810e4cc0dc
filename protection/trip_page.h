#pragma once
#include "core/page_def.h"

// Preferential tripping (load shedding) in five steps of current, frequency and delay,
// steps 4 and 5 released by the extension bit; on "2/2" which preferential-trip messages
// on CAN disconnect this device, and the short-circuit output's "Disable".
class TTripForm : public TablePage {
    Q_OBJECT
public:
    explicit TTripForm(App& app);
};
