#pragma once
#include "core/page_def.h"

// The device page of transformers, motors, filter circuits, HR earthing and 3-winding
// transformers: the device number, placed beside the device's picture by its type, the
// "Up", "Down" and "Down3" busbars.
class TEditGroup : public TablePage {
    Q_OBJECT
public:
    explicit TEditGroup(App& app);
};
