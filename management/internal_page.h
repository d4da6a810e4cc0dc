#pragma once
#include "core/page_def.h"

#include <QTimer>

// The device's internal settings: the two analog outputs, the voltage-transducer modules
// (Par. 188), the reactions to memory and checksum faults (2/3) and the CAN supervision
// (3/3): the reactions to each CAN's failure, the droop, the CAN 4 panel options and the
// devices expected on CAN 1 and CAN 2 (Par. 217 to 220).
class TInternalForm : public TablePage {
    Q_OBJECT
public:
    explicit TInternalForm(App& app);

    // "Activate": every device of the project expects every other device by its number
    // (the high byte of its Par. 161); every device is checked before any is written,
    // and the shown device comes back.
    void activate();

    // Turns "Activate" silver at its first tick, 1000 ms after creation or "Activate".
    QTimer Timer1;

protected:
    void build_controls() override;
};
