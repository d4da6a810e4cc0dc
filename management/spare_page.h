#pragma once
#include "core/page_def.h"

// The adjustment of the S-coil (parameter 118) and the two spare alarms (137, 138), each
// with its reactions and its input logic, " BIT 8".
class TSpareform : public TablePage {
    Q_OBJECT
public:
    explicit TSpareform(App& app);
};
