#pragma once
#include "core/page_def.h"

// The voltage and current transformers of a device; on "2/3" the transformer
// differential protection (ANSI 87) with its characteristic, inrush blocking and trip
// delay, on "3/3" the second-harmonics alarm. For a generator device the rated voltage
// and that of secondary coil 1 are one value.
class TTrasformerForm : public TablePage {
    Q_OBJECT
public:
    explicit TTrasformerForm(App& app);
    // The shown device is a generator or the shore connection (device types 1 to 6); set by
    // every activation before any field is filled.
    bool generator_mode = false;
};
