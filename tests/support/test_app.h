#pragma once
#include "core/form.h"
#include "core/model/app_state.h"
#include "core/windows.h"
#include "tests/support/recording_dialogs.h"

#include <QTemporaryDir>
#include <memory>

// The program's state and window registry with recorded boxes, for widget tests. The
// start directory is a fresh temporary folder.
struct TestApp {
    TestApp();
    ~TestApp();

    RecordingDialogs dialogs;
    AppState state{dialogs};
    Windows windows;
    App app{state, windows};
    QTemporaryDir start;

    // Creates a window and registers it, as start-up does.
    template <class T, class... Args>
    T* make(Args&&... args) {
        auto* w = new T(app, std::forward<Args>(args)...);
        windows.add(w);
        owned.emplace_back(w);
        return w;
    }
    std::vector<std::unique_ptr<QWidget>> owned;
};
