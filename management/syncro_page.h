#pragma once
#include "core/page_def.h"

// How a generator breaker is synchronised with the busbar: the switch-on release, the
// synchronising windows, start passing and delay, the mode (none, manual, automatic) and
// the reactions to a synchronisation failure, nearly all in one word, parameter 147; on
// "2/2" the six options of that word and the pre-magnetisation time.
class TSyncroForm : public TablePage {
    Q_OBJECT
public:
    explicit TSyncroForm(App& app);
};
