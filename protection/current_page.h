#pragma once
#include "core/page_def.h"

// Overcurrent protection on three sub-pages: instantaneous (ANSI 50) in two steps with its
// special functions, definite- and inverse-time overcurrent, unbalanced current (ANSI 46).
class TCurrentlist : public TablePage {
    Q_OBJECT
public:
    explicit TCurrentlist(App& app);
};
