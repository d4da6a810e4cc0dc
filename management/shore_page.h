#pragma once
#include "core/page_def.h"

// The options of parameter 211 over two sub-pages: shore connection and extra I/O modules,
// the exchange of preferential-trip messages in a subnet, and two power-management
// options; in a project "Select" opens the reception release for every device.
class TShore_connection_Form : public TablePage {
    Q_OBJECT
public:
    explicit TShore_connection_Form(App& app);
};
