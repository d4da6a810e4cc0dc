#pragma once
#include "core/page_def.h"

// Power management of one generator set: the operating-mode selection and the alarm when
// no generator set is available (145), the load monitor's start and stop conditions on the
// total spare power (63 to 68) and its options (189), the start priority and the operation
// hours; on "2/2" the maximum apparent power and the transformer ratio of six heavy
// consumers (69 to 80).
class TPMSForm : public TablePage {
    Q_OBJECT
public:
    explicit TPMSForm(App& app);
};
