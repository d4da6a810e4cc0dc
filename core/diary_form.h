#pragma once
#include "core/form.h"

#include <QTimer>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QFrame;
class KelLink;

// The change diary beside every page, with the save, limit-check, upload and update
// commands, the icons that lead to the list, the search and the device page and, in a
// project, the device chooser.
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
    // In a project: the chooser with every device, the first one chosen.
    void show_project_layout();
    // What every load enables: save, "Save Memo", "Check limits", "Upload to KEL", "Update".
    void enable_after_load();
    // The chooser's index + 1, 0 when nothing is chosen.
    int selected_device_number() const;

    void save_dia_click();
    // "Save data": the save dialog after a single load, every device's file in a project.
    // True when everything was written.
    bool save_data();
    void memo_click();
    void check_limits_click();
    void expand_click();
    void minimize_click();
    void list_icon_click();
    void search_icon_click();
    void device_icon_click();
    void actual_device_change(int index);
    void new_device_click();
    void accept_click();

    // "Upload to KEL" and "Update" start the link's transfers; the caption, the two
    // commands and their looks follow the link.
    void follow_link(KelLink& link);
    std::function<void()> on_upload;
    std::function<void()> on_update;

    ClickLabel* Image1 = nullptr;  // list icon
    ClickLabel* Image3 = nullptr;  // device-page icon
    ClickLabel* Image2 = nullptr;  // search icon
    ClickLabel* save_dia = nullptr;
    ClickLabel* memo = nullptr;
    ClickLabel* check_limits = nullptr;
    ClickLabel* Panel2 = nullptr;
    ClickLabel* upload = nullptr;
    ClickLabel* expand = nullptr;
    ClickLabel* minimize = nullptr;
    ClickLabel* update = nullptr;
    QPlainTextEdit* memo1 = nullptr;
    QLabel* choose_device = nullptr;
    QComboBox* actual_device = nullptr;
    QLabel* Saving_label = nullptr;
    ClickLabel* new_device = nullptr;
    ClickLabel* Label4 = nullptr;
    QLineEdit* new_device_name = nullptr;
    ClickLabel* copied_device = nullptr;
    ClickLabel* Accept = nullptr;
    ClickLabel* save_as = nullptr;
    QFrame* Shape1 = nullptr;
    QTimer Timer1;  // blinks "Par.Changed!"
    QTimer Timer2;  // hides "Saving..." after a project save

    // A tick of Timer1: "Par.Changed!" and "Acknowledge" in turn, red and grey.
    void blink();

    // The program ends: the diary no longer refuses to close.
    void program_ends() { program_ending_ = true; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void show_lines();
    void line_added();
    // Before a command that reads the table: the entry being typed ends, with its boxes,
    // and is booked.
    void settle_typing();
    // What an icon hides before it opens its target.
    void hide_windows(DiaryIcon icon);
    void set_new_device_entry(bool shown);
    void refresh_chooser();
    void save_as_click();
    bool program_ending_ = false;
    bool settling_ = false;
};
