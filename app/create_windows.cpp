#include "app/create_windows.h"

#include "core/diary_form.h"
#include "core/form.h"
#include "core/main_form.h"
#include "core/windows.h"

#include <functional>
#include <vector>

void create_windows(App& app) {
    using Make = std::function<Form*()>;
    const std::vector<Make> order = {
        [&] { return new TMainForm(app); },   // TMainForm
        [&] { return new TDiaryform(app); },  // TDiaryform
    };
    for (const Make& make : order) app.windows.add(make());
}

void show_start_windows(App& app) {
    app.windows.find("MainForm")->open();
    app.windows.find("Diaryform")->show();
}
