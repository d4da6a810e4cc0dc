#pragma once
#include "core/form.h"

class QPlainTextEdit;

// The change diary beside every page.
class TDiaryform : public Form {
    Q_OBJECT
public:
    explicit TDiaryform(App& app);

    // Clears the diary and writes its date line.
    void restart_diary();
    // The width by project_mode: 354 after a single load, 700 in a project.
    void apply_mode_width();
    // After a single load: no device chooser.
    void show_single_layout();
    // What every load enables: save, "Save Memo", "Check limits", "Upload to KEL", "Update".
    void enable_after_load();

    QPlainTextEdit* memo1 = nullptr;

private:
    void show_lines();
};
