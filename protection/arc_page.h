#pragma once
#include "core/page_def.h"

// The reactions to the trip signals of three groups of external arc-fault detection
// devices (301 to 303).
class TArc_monitoring_form : public TablePage {
    Q_OBJECT
public:
    explicit TArc_monitoring_form(App& app);

protected:
    // The wheel stays on the page: it does not scroll the navigation menu.
    bool eventFilter(QObject* watched, QEvent* e) override;
};
