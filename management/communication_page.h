#pragma once
#include "core/page_def.h"

// What the device sends on its CAN bus: the number of generator telegrams and which of
// them, analog-data telegrams and the MODBUS tunnel (bits of parameter 210), and the two
// registers copied into telegram 6 (231, 232).
class TCommunicationForm : public TablePage {
    Q_OBJECT
public:
    explicit TCommunicationForm(App& app);
};
