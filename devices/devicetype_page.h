#pragma once
#include "core/page_def.h"

// The device-type page: a click on one of fourteen type captions writes its code into
// the low byte of parameter 161.
class TDevicetypeform : public TablePage {
    Q_OBJECT
public:
    explicit TDevicetypeform(App& app);
    // A click on the type caption of the table's row index; none while the loaded file
    // does not give parameter 161.
    void choose_type(int index);
};
