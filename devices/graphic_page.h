#pragma once
#include "core/page_def.h"

// The generator device page (diesel and shaft generators, shore connection): the device
// number on the "Up" side of its three breakers, and the "Down", "Down2" and "Down3"
// busbars.
class TGraphicForm : public TablePage {
    Q_OBJECT
public:
    explicit TGraphicForm(App& app);
};
