#pragma once
#include "core/page_def.h"

// Breaker supervision, all in word 148: the pairs of inverse-acting breaker signals that
// are monitored, the closing scheme of a secondary transformer breaker, and the reactions
// to a breaker failure.
class TSafetyform : public TablePage {
    Q_OBJECT
public:
    explicit TSafetyform(App& app);
};
