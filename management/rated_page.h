#pragma once
#include "core/page_def.h"

// The four rated values many pages show as references: voltage (160), current (163),
// power (164) and frequency (165, in tenths of a hertz).
class TRatedForm : public TablePage {
    Q_OBJECT
public:
    explicit TRatedForm(App& app);
};
