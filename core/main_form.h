#pragma once
#include "core/form.h"

class QLabel;
class KelLink;

// The home screen: load a file or a project, open the list, the search, the device page
// and the comparison, go ONLINE and exit.
class TMainForm : public Form {
    Q_OBJECT
public:
    explicit TMainForm(App& app);

    ShadowCaption title, list, search, groups, compare, load_project, connect_caption, disconnect_caption, exit_caption;
    ClickLabel* beta = nullptr;  // "BETA Version 1.1": the single-file load
    ClickArea* list_area = nullptr;
    ClickArea* search_area = nullptr;
    ClickArea* groups_area = nullptr;
    ClickArea* compare_area = nullptr;
    QLabel* picture1 = nullptr;
    QLabel* picture2 = nullptr;

    // The commands.
    void list_click();
    void search_click();
    void groups_click();
    void compare_click();
    void load_file();
    void load_project_click();
    void connect_click();
    void disconnect_click();
    void exit_click();

    // What a load shows: List, Connect and, by the source's validity, Search and Groups.
    void show_loaded_commands(bool valid);

    void form_activate() override;
    void form_deactivate() override;

    // Connect and Disconnect follow the link; Disconnect and Exit end it.
    void follow_link(KelLink& link);

    // Filled in by follow_link and the comparison page.
    std::function<void()> on_disconnect;
    std::function<void()> on_project_loaded;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // Hides the main window only when the target exists, so a command never leaves the
    // user without a window.
    void open_instead(const QString& form_name);
    // Says so when a transfer runs, for the loads that must wait for it.
    bool transfer_running(const QString& what);
    // Before what ends the loaded devices: asks whether changes not saved yet are saved.
    // False when they are to stay (Cancel, or a save that did not write everything).
    bool changes_may_go();
    // What a project leaves when a single table is loaded: no chooser, no Compare.
    void show_single_mode();
};
