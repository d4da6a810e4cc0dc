/*
 * Builds and runs the home window: it draws the background, pictures and shadowed command
 * captions, and routes their clicks to the load, list, search, device-page, comparison, connect
 * and exit actions. Until AppState reports a checked source through source_checked, only the load
 * commands and Exit respond; show_loaded_commands then shows List and Connect and enables Search
 * and Groups by the source's validity. Both loads first refuse while a link transfer runs, then
 * ask about unsaved device changes through changes_may_go. The window's position is kept in
 * AppState between deactivation and activation, and closing the window goes through the same
 * online and unsaved-changes checks as Exit.
 */
#include "core/main_form.h"

#include "core/diary_form.h"
#include "core/layout_pictures.h"
#include "core/model/app_state.h"
#include "core/model/kel_link.h"
#include "core/model/parameter_file.h"
#include "core/model/project.h"
#include "core/screen.h"
#include "core/splash_form.h"
#include "core/windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QPainter>

namespace {
const QColor kShadow(29, 29, 29);
const QPoint kShadowOffset(-8, 8);
}  // namespace

// Sets the shared AppState defaults that the other pages read: the selected consumer and CAN, the
// paging base, the start directory with the parameter file path below it, and the placeholder
// device name.
TMainForm::TMainForm(App& app) : Form(app, "MainForm", {.hidden_by = kEveryDiaryIcon, .role = WindowRole::Home}) {
    setWindowTitle("Tarvelo");
    state.overview_built = false;
    resize(1280, 995);
    // No lower than 900, unless the screen is.
    setMinimumSize(1280, std::min(900, screen_height()));
    setMaximumSize(1280, 1005);
    state.selected_consumer = 1;
    state.selected_can = 0;
    state.can_page_base = 1;
    state.start_dir = QDir::currentPath();
    state.parameter_file_path = state.start_dir + "/sourcefile";
    state.stored_device_name = "KELxxx";
    (new TForm3)->Makesplash();

    // The gradient is drawn each time the canvas paints, so it follows the canvas's current size.
    canvas()->painter = [this](QPainter& p) {
        GradientForm(p, canvas()->width(), canvas()->height(), QColor(120, 120, 120), QColor(20, 20, 20));
    };

    picture1 = new QLabel(canvas());
    picture1->setObjectName("Image1");
    picture1->setPixmap(layout_pictures::controller_front(QSize(620, 470)));
    picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture1->setGeometry(60, 150, 620, 470);
    picture2 = new QLabel(canvas());
    picture2->setObjectName("Image2");
    picture2->setPixmap(layout_pictures::plant_diagram(QSize(640, 330)));
    picture2->setGeometry(50, 630, 640, 330);
    stretched_background = picture1;
    fit_form_to_screen(*this);

    const QFont title_font = pixel_font("Tahoma", 72, false, true);
    title = make_shadow_caption(canvas(), "Title", "Kelvane KEL 700", {0, 20}, title_font, Qt::white, kShadow,
                                kShadowOffset);
    // Centres the title in the 1280-pixel-wide form and puts its shadow at kShadowOffset from it;
    // a caption 600 wide gives tx 340, so the shadow sits at (332, 28).
    const int tx = (1280 - title.caption->width()) / 2;
    title.caption->move(tx, 20);
    title.shadow->move(tx - 8, 28);

    const QFont f = pixel_font("Tahoma", 53, true, true);
    // Every command caption gets the same font, white text and shadow, so they differ only in
    // name, text and position.
    auto command = [&](const char* name, const QString& text, QPoint at) {
        return make_shadow_caption(canvas(), name, text, at, f, Qt::white, kShadow, kShadowOffset);
    };
    list = command("List", "List", {1018, 416});
    search = command("Search", "Search", {984, 496});
    groups = command("Groups", "Groups", {946, 576});
    compare = command("Compare", "Compare", {912, 656});
    load_project = command("LoadProject", "  Load Project", {842, 736});
    // Connect and Disconnect share one position; show_loaded_commands and follow_link keep at most
    // one of them visible.
    connect_caption = command("Connect", "Connect", {838, 816});
    disconnect_caption = command("Disconnect", "Disconnect", {838, 816});
    exit_caption = command("Exit", "   Exit", {762, 886});

    beta = new ClickLabel("BETA Version 1.1", canvas());
    beta->setObjectName("Beta");
    beta->setFont(pixel_font("Tahoma", 16));
    set_text_colour(beta, Qt::white);
    beta->adjustSize();
    beta->move(0, 952);

    // Raised above the captions so that List, Search, Groups and Compare are clicked through these
    // rectangles, not through their labels.
    auto area = [&](const char* name, QRect r) {
        auto* a = new ClickArea(canvas());
        a->setObjectName(name);
        a->setGeometry(r);
        a->raise();
        return a;
    };
    list_area = area("ListArea", {1010, 424, 121, 57});
    search_area = area("SearchArea", {978, 504, 209, 57});
    groups_area = area("GroupsArea", {938, 584, 217, 57});
    compare_area = area("CompareArea", {914, 664, 247, 65});

    connect(list_area, &ClickArea::clicked, this, &TMainForm::list_click);
    connect(search_area, &ClickArea::clicked, this, &TMainForm::search_click);
    connect(groups_area, &ClickArea::clicked, this, &TMainForm::groups_click);
    connect(compare_area, &ClickArea::clicked, this, &TMainForm::compare_click);
    // The Load Project caption loads a folder, while its shadow, like the BETA label, loads a
    // single file.
    connect(load_project.caption, &ClickLabel::clicked, this, &TMainForm::load_project_click);
    connect(load_project.shadow, &ClickLabel::clicked, this, &TMainForm::load_file);
    connect(beta, &ClickLabel::clicked, this, &TMainForm::load_file);
    for (ClickLabel* l : {connect_caption.caption, connect_caption.shadow})
        connect(l, &ClickLabel::clicked, this, &TMainForm::connect_click);
    // Only the Disconnect caption is connected, not its shadow.
    connect(disconnect_caption.caption, &ClickLabel::clicked, this, &TMainForm::disconnect_click);
    for (ClickLabel* l : {exit_caption.caption, exit_caption.shadow})
        connect(l, &ClickLabel::clicked, this, &TMainForm::exit_click);

    // Nothing loaded yet: only the load commands and Exit respond.
    list_area->setEnabled(false);
    search_area->setEnabled(false);
    groups_area->setEnabled(false);
    compare_area->setEnabled(false);
    for (ShadowCaption* c : {&list, &search, &groups, &compare, &connect_caption, &disconnect_caption})
        c->set_visible(false);

    // The scroll range is chosen by the screen height: up to 600 gives 1500, 601 to 1005 gives
    // 1200, and a taller screen sets none; a 768-pixel screen gets 1200.
    const int h = screen_height();
    if (h <= 1005) set_scroll_range(h <= 600 ? 1500 : 1200);

    // The grid and row_count agree on 513 rows; the navigation frame hides some entries while
    // row_count is below 202.
    state.grid1.set_rows(513);
    state.row_count = 513;

    connect(&state, &AppState::source_checked, this, &TMainForm::show_loaded_commands);
}

// The main window stays shown when windows.open reports that no such form was opened.
void TMainForm::open_instead(const QString& form_name) {
    if (windows.open(form_name)) hide();
}

// True means the caller must stop: the user has been told to wait for the transfer.
bool TMainForm::transfer_running(const QString& what) {
    if (!state.link.transfer_running) return false;
    // A load would reset the link's buffers under the running transfer.
    dialogs.information("A transfer with the KEL is running. Load the " + what + " when it has ended.");
    return true;
}

void TMainForm::list_click() {
    state.start_tracker();
    open_instead("paralist");
}

void TMainForm::search_click() {
    state.start_tracker();
    open_instead("SearchADV");
}

void TMainForm::groups_click() {
    // Hidden also when no page opens (code 7); kept when the type cannot be read.
    if (!windows.show_device_page || !windows.show_device_page(DevicePageEntry::Groups)) return;
    hide();
}

void TMainForm::compare_click() { open_instead("compareform"); }

// List is enabled whatever the validity; Compare is left as it was. Connect reappears only while
// Disconnect is hidden, that is, while not connected.
void TMainForm::show_loaded_commands(bool valid) {
    list_area->setEnabled(true);
    search_area->setEnabled(valid);
    groups_area->setEnabled(valid);
    list.set_visible(true);
    if (disconnect_caption.caption->isHidden()) connect_caption.set_visible(true);
}

// Returns true at once when no device has unsaved changes, so nothing is asked.
bool TMainForm::changes_may_go() {
    const QStringList names = unsaved_devices(state);
    if (names.isEmpty()) return true;
    switch (dialogs.ask_save_discard_cancel("Tarvelo",
                                            "The changes of " + listed_names(names) + " are not saved. Save them?")) {
    // Without a diary window there is nothing to save with, so the changes stay and the load or
    // close stops.
    case Dialogs::Choice::Save: {
        auto* diary = windows.get<TDiaryform>(WindowRole::Diary);
        return diary && diary->save_data();
    }
    case Dialogs::Choice::Discard:
        return true;
    case Dialogs::Choice::Cancel:
        break;
    }
    return false;
}

// The order matters: the transfer and unsaved-changes checks come before the file dialog, and a
// refused or cancelled load returns before any caption or layout changes.
void TMainForm::load_file() {
    if (transfer_running("file")) return;
    if (!changes_may_go()) return;
    Dialogs::FileRequest request{"Open", state.start_dir, ".Kdx Files (*.kdx)", "kdx", {}};
    const QString path = dialogs.open_file(request);
    if (path.isEmpty()) return;
    if (load_single_file(state, path).refused()) return;
    if (auto* diary = windows.get<TDiaryform>(WindowRole::Diary)) diary->enable_after_load();
    show_single_mode();
    list.set_visible(true);
    // An invalid source offers the list alone.
    for (ShadowCaption* c : {&search, &groups}) c->set_visible(state.source_valid);
}

void TMainForm::show_single_mode() {
    if (auto* diary = windows.get<TDiaryform>(WindowRole::Diary)) diary->show_single_layout();
    compare.set_visible(false);
    compare_area->setEnabled(false);
}

// A single folder chooser replaces the file dialog; an empty choice means the user cancelled.
void TMainForm::load_project_click() {
    if (transfer_running("project")) return;
    if (!changes_may_go()) return;
    const QString folder = dialogs.choose_folder("Zielverzeichnis wählen", state.start_dir);
    if (folder.isEmpty()) return;
    if (!::load_project(state, folder)) {
        // A folder without files ends a project all the same.
        show_single_mode();
        return;
    }
    if (auto* diary = windows.get<TDiaryform>(WindowRole::Diary)) {
        diary->show_project_layout();
        diary->enable_after_load();
    }
    // With a project every command is shown; whether Compare can be clicked depends on the next
    // line. With three devices of which all three were refused it stays disabled; with two refused
    // it is enabled.
    for (ShadowCaption* c : {&list, &search, &groups, &compare}) c->set_visible(true);
    // Devices whose files were refused hold nothing to compare.
    compare_area->setEnabled(failed_devices(state).size() < project_device_count(state));
    if (on_project_loaded) on_project_loaded();
}

void TMainForm::connect_click() { windows.open("passwordform"); }

void TMainForm::disconnect_click() {
    if (on_disconnect) on_disconnect();
}

// Online, Exit only warns and disconnects; the window stays open, and a second Exit once offline
// closes it.
void TMainForm::exit_click() {
    if (state.link.online_mode) {
        dialogs.warning("Online Mode will be closed!");
        disconnect_click();
        return;
    }
    close();
}

// Passes an online close on to exit_click, so the close box also disconnects instead of closing.
void TMainForm::closeEvent(QCloseEvent* e) {
    // Exit and the window's close box: ONLINE they disconnect, with changes not saved they ask.
    if (state.link.online_mode) {
        e->ignore();
        exit_click();
        return;
    }
    if (!changes_may_go()) {
        e->ignore();
        return;
    }
    e->accept();
    // quit() closes every shown window first, and the diary refuses any other close.
    if (auto* diary = windows.get<TDiaryform>(WindowRole::Diary)) diary->program_ends();
    QApplication::quit();
}

// The link is captured by reference, so it must outlive every later call of on_disconnect.
void TMainForm::follow_link(KelLink& link) {
    on_disconnect = [&link] { link.disconnect_link(); };
    connect(&link, &KelLink::connected_changed, this, [this](bool connected) {
        disconnect_caption.set_visible(connected);
        connect_caption.set_visible(!connected);
    });
}

// Restores the position saved by form_activate's counterpart and sets the 24 and 16 font sizes
// that the navigation frame reads for highlighted and idle entries.
void TMainForm::form_activate() {
    state.menu_highlight_font_size = 24;
    state.menu_idle_font_size = 16;
    move(state.Paleft, state.Patop);
    if (auto* diary = windows.get<TDiaryform>(WindowRole::Diary)) diary->apply_mode_width();
    state.actual_page_form = this;
}

// Saves the position so that the next activation moves the window back to it.
void TMainForm::form_deactivate() {
    state.Paleft = x();
    state.Patop = y();
}
