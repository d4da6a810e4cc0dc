/*
 * Builds the diary tool window and routes its commands to free functions on the shared AppState or
 * to other windows through the registry. Its log mirrors state.diary, and each new line raises a
 * "Par. Changed!" alert that Timer1 blinks until it is clicked. In project mode the window grows
 * to 700 wide and shows a device chooser, whose change runs switch_device and refreshes the page
 * shown, along with a new-device entry and Save as. follow_link ties the upload and update
 * commands and the title to a KelLink's signals. Save, memo, check and upload first call
 * settle_typing, so a value being typed ends against the device it was typed for.
 */
#include "core/diary_form.h"

#include "core/model/app_state.h"
#include "core/model/kel_link.h"
#include "core/model/parameter_file.h"
#include "core/model/project.h"
#include "core/model/tracker.h"
#include "core/page_form.h"
#include "core/pictures.h"
#include "core/windows.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QScrollBar>

#include "core/model/codec.h"

namespace {
const QColor kYellow(255, 255, 0);

// Makes a clickable label with a Tahoma pixel font, a text colour and a geometry; several callers
// set a different font right after.
ClickLabel* text_command(QWidget* parent, const char* name, const QString& text, QRect r, QColor colour,
                         bool bold = false) {
    auto* l = new ClickLabel(text, parent);
    l->setObjectName(name);
    l->setFont(pixel_font("Tahoma", 20, bold));
    set_text_colour(l, colour);
    l->setGeometry(r);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

}  // namespace

// The Diary role is how windows.find and windows.hide(WindowRole::Diary) reach this window.
TDiaryform::TDiaryform(App& app) : Form(app, "Diaryform", {.role = WindowRole::Diary}) {
    make_tool_window(this);
    setWindowTitle("OFFLINE");
    // Translucent where the window system offers it.
    setWindowOpacity(180.0 / 255.0);
    set_ground(canvas(), Qt::black);

    // Each icon shows a picture from bilder_picture stretched to its rectangle; an empty hint
    // leaves it without a tooltip.
    auto icon = [&](const char* name, const QString& file, QRect r, const QString& hint) {
        auto* l = new ClickLabel(QString(), canvas());
        l->setObjectName(name);
        l->setGeometry(r);
        l->setPixmap(bilder_picture(state, file));
        l->setScaledContents(true);
        l->setToolTip(hint);
        l->setCursor(Qt::PointingHandCursor);
        return l;
    };
    Image1 = icon("Image1", "list.bmp", {12, 4, 38, 41}, {});
    Image3 = icon("Image3", "groupsicon.bmp", {66, 4, 52, 41}, {});
    Image2 = icon("Image2", "searchicon.bmp", {134, 4, 39, 41}, {});
    save_dia = icon("save_dia", "saveicon.bmp", {185, 4, 48, 41}, "Save data");
    memo = icon("memo", "memoicon.bmp", {238, 4, 47, 41}, "Save Memo");
    check_limits = icon("check_limits", "checkicon.bmp", {299, 4, 47, 41}, "Check limits");

    // Hidden until line_added shows it; blink toggles its text and its red ground.
    Panel2 = text_command(canvas(), "Panel2", "Par. Changed!", {4, 48, 173, 37}, kYellow, true);
    QFont pf = Panel2->font();
    pf.setUnderline(true);
    Panel2->setFont(pf);
    Panel2->setAlignment(Qt::AlignCenter);
    set_ground(Panel2, QColor(255, 0, 0));
    Panel2->hide();
    upload = text_command(canvas(), "upload", "Upload to KEL", {183, 48, 170, 36}, kYellow, true);
    upload->setAlignment(Qt::AlignCenter);
    set_ground(upload, Qt::black);
    // expand and minimize share the spot at (4, 88); expand_click and minimize_click keep only one
    // of them visible.
    expand = text_command(canvas(), "expand", "EXPAND", {4, 88, 119, 32}, kYellow);
    minimize = text_command(canvas(), "minimize", "MINIMIZE", {4, 88, 173, 32}, kYellow);
    minimize->hide();
    update = text_command(canvas(), "update", "Update", {183, 88, 170, 36}, kYellow, true);
    update->setAlignment(Qt::AlignCenter);
    update->setToolTip("Update parameters (from KEL->PC)");

    memo1 = new QPlainTextEdit(canvas());
    memo1->setObjectName("memo1");
    memo1->setReadOnly(true);
    memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo1->setGeometry(8, 136, 345, 224);
    QPalette mp = memo1->palette();
    mp.setColor(QPalette::Base, Qt::black);
    mp.setColor(QPalette::Text, kYellow);
    memo1->setPalette(mp);

    choose_device = new QLabel("Choose device:", canvas());
    choose_device->setObjectName("choose_device");
    choose_device->setFont(pixel_font("Tahoma", 20));
    set_text_colour(choose_device, kYellow);
    choose_device->move(368, 8);
    choose_device->adjustSize();
    // Filled only by refresh_chooser and hidden until show_project_layout.
    actual_device = new QComboBox(canvas());
    actual_device->setObjectName("actual_device");
    actual_device->setGeometry(360, 48, 161, 28);
    Saving_label = new QLabel("Saving...", canvas());
    Saving_label->setObjectName("Saving_label");
    Saving_label->setFont(pixel_font("Tahoma", 28, true));
    set_text_colour(Saving_label, kYellow);
    Saving_label->setGeometry(350, 45, 176, 83);
    Saving_label->hide();
    // "New Device" and "Save as" are laid out small and grow under the pointer.
    new_device = text_command(canvas(), "new_device", "New Device", {368, 144, 160, 28}, Qt::white);
    new_device->setFont(pixel_font("Tahoma", 16));
    Label4 = text_command(canvas(), "Label4", "Type in device name:", {528, 150, 170, 24}, Qt::white);
    Label4->setFont(pixel_font("Tahoma", 14));
    // Starts with the text "new_device_name", and new_device_click puts that text back each time
    // the entry opens.
    new_device_name = new QLineEdit("new_device_name", canvas());
    new_device_name->setObjectName("new_device_name");
    new_device_name->setGeometry(528, 180, 161, 24);
    copied_device = text_command(canvas(), "copied_device", "copied device", {528, 208, 170, 40}, Qt::white);
    copied_device->setFont(pixel_font("Tahoma", 12));
    Accept = text_command(canvas(), "Accept", "Accept device", {536, 248, 150, 28}, kYellow);
    save_as = text_command(canvas(), "save_as", "Save as", {368, 198, 160, 28}, Qt::white);
    save_as->setFont(pixel_font("Tahoma", 16));
    // A red border behind the commands; it lets mouse events through so clicks reach the labels,
    // and expand_click and minimize_click resize it along with the window.
    Shape1 = new QFrame(canvas());
    Shape1->setObjectName("Shape1");
    Shape1->setGeometry(0, 0, 182, 129);
    Shape1->setStyleSheet("QFrame#Shape1 { border: 4px solid rgb(255,0,0); background: transparent; }");
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Shape1->lower();
    set_new_device_entry(false);
    choose_device->hide();
    actual_device->hide();

    // They stay disabled until source_checked enables the first three icons and expand, and
    // enable_after_load enables the rest; minimize, Panel2 and the device entry work at once.
    for (ClickLabel* l : {Image1, Image2, Image3, save_dia, memo, check_limits, expand, upload, update})
        l->setEnabled(false);

    connect(Image1, &ClickLabel::clicked, this, &TDiaryform::list_icon_click);
    connect(Image2, &ClickLabel::clicked, this, &TDiaryform::search_icon_click);
    connect(Image3, &ClickLabel::clicked, this, &TDiaryform::device_icon_click);
    connect(save_dia, &ClickLabel::clicked, this, &TDiaryform::save_dia_click);
    connect(memo, &ClickLabel::clicked, this, &TDiaryform::memo_click);
    connect(check_limits, &ClickLabel::clicked, this, &TDiaryform::check_limits_click);
    connect(expand, &ClickLabel::clicked, this, &TDiaryform::expand_click);
    connect(minimize, &ClickLabel::clicked, this, &TDiaryform::minimize_click);
    // on_upload stays empty until follow_link sets it, so before that a click only settles typing.
    connect(upload, &ClickLabel::clicked, this, [this] {
        settle_typing();
        if (on_upload) on_upload();
    });
    connect(update, &ClickLabel::clicked, this, [this] {
        if (on_update) on_update();
    });
    connect(Panel2, &ClickLabel::clicked, this, [this] {
        Panel2->hide();
        Timer1.stop();
    });
    // currentIndexChanged also fires on changes made from code; refresh_chooser blocks it so that
    // a refill switches no device.
    connect(actual_device, &QComboBox::currentIndexChanged, this, &TDiaryform::actual_device_change);
    for (ClickLabel* l : {new_device, Label4, copied_device})
        connect(l, &ClickLabel::clicked, this, &TDiaryform::new_device_click);
    connect(Accept, &ClickLabel::clicked, this, &TDiaryform::accept_click);
    connect(save_as, &ClickLabel::clicked, this, &TDiaryform::save_as_click);
    // Hovering grows "New Device" to size 20; hovering "Save as" grows that instead, returns "New
    // Device" to size 16 in white and closes the entry.
    connect(new_device, &ClickLabel::hovered, this, [this] { new_device->setFont(pixel_font("Tahoma", 20)); });
    connect(save_as, &ClickLabel::hovered, this, [this] {
        save_as->setFont(pixel_font("Tahoma", 20));
        new_device->setFont(pixel_font("Tahoma", 16));
        set_text_colour(new_device, Qt::white);
        set_new_device_entry(false);
    });

    // Drives blink every 700 ms from the first line_added until the alert is clicked.
    Timer1.setInterval(700);
    connect(&Timer1, &QTimer::timeout, this, &TDiaryform::blink);
    Timer2.setInterval(1000);
    connect(&Timer2, &QTimer::timeout, this, [this] {
        Timer2.stop();
        Saving_label->hide();
    });

    connect(&state, &AppState::diary_changed, this, &TDiaryform::show_lines);
    connect(&state, &AppState::diary_line_added, this, &TDiaryform::line_added);
    connect(&state, &AppState::source_checked, this, [this](bool valid) {
        for (ClickLabel* l : {Image1, Image2, Image3}) l->setEnabled(valid);
        // With valid false the three icons are disabled again and expand is left as it is.
        if (valid) expand->setEnabled(true);
    });
    connect(&state.Timer3, &QTimer::timeout, this, [this] {
        // Whatever interval Timer3 was started with, it fires every 500 ms from its first timeout
        // on.
        state.Timer3.setInterval(500);
        track_parameter_changes(state);
    });

    restart_diary();
    move(100, 240);
    resize(186, 150);
}

// The :: prefix reaches the free function, which this member's own name hides.
void TDiaryform::restart_diary() { ::restart_diary(state); }

void TDiaryform::closeEvent(QCloseEvent* e) {
    // Its commands are the only way to save, check or upload the session's edits, so it
    // stays until the program ends.
    e->setAccepted(program_ending_);
}

// Both callbacks hold a reference to link, so the link must outlive every later upload or update
// click.
void TDiaryform::follow_link(KelLink& link) {
    on_upload = [&link] { link.upload(); };
    on_update = [&link] { link.update(); };
    connect(&link, &KelLink::connected_changed, this,
            [this](bool connected) { setWindowTitle(connected ? "Online" : "OFFLINE"); });
    connect(&link, &KelLink::upload_enabled_changed, upload, &QWidget::setEnabled);
    connect(&link, &KelLink::update_enabled_changed, update, &QWidget::setEnabled);
    connect(&link, &KelLink::upload_caption_changed, upload, &QLabel::setText);
    // Each of the three looks sets the upload command's ground and text colour together.
    connect(&link, &KelLink::upload_look_changed, this, [this](UploadLook look) {
        switch (look) {
        case UploadLook::YellowOnBlack:
            set_ground(upload, Qt::black);
            set_text_colour(upload, kYellow);
            break;
        case UploadLook::BlackOnAqua:
            set_ground(upload, QColor(0, 255, 255));
            set_text_colour(upload, Qt::black);
            break;
        case UploadLook::BlackOnLime:
            set_ground(upload, QColor(0, 255, 0));
            set_text_colour(upload, Qt::black);
            break;
        }
    });
    connect(&link, &KelLink::update_text_reset, this, [this] { set_text_colour(update, kYellow); });
}

// The whole log is rewritten from state.diary and scrolled to its end so the newest line is
// visible.
void TDiaryform::show_lines() {
    memo1->setPlainText(state.diary.join('\n'));
    memo1->verticalScrollBar()->setValue(memo1->verticalScrollBar()->maximum());
}

void TDiaryform::line_added() {
    Panel2->show();
    // Starting only when idle keeps a burst of lines from restarting the blink.
    if (!Timer1.isActive()) Timer1.start();
}

void TDiaryform::blink() {
    Timer1.setInterval(700);
    // The ground flips between red and grey by reading the current colour. The text starts as
    // "Par. Changed!", which differs from "Par.Changed!", so the first blink writes
    // "Par.Changed!", the second "Acknowledge", and so on.
    const bool red = Panel2->palette().color(QPalette::Window) == QColor(255, 0, 0);
    set_ground(Panel2, red ? QColor(128, 128, 128) : QColor(255, 0, 0));
    Panel2->setText(Panel2->text() == "Par.Changed!" ? "Acknowledge" : "Par.Changed!");
}

void TDiaryform::apply_mode_width() { resize(state.project_mode ? 700 : 354, height()); }

void TDiaryform::show_single_layout() {
    choose_device->hide();
    actual_device->hide();
    resize(354, height());
}

void TDiaryform::show_project_layout() {
    refresh_chooser();
    choose_device->show();
    actual_device->show();
    resize(700, height());
}

void TDiaryform::refresh_chooser() {
    // The blocker keeps the clear, the refill and the selection from reaching
    // actual_device_change. Devices count from 1, so chosen_device 2 selects index 1.
    const QSignalBlocker block(actual_device);
    actual_device->clear();
    for (int i = 1; i <= project_device_count(state); ++i) actual_device->addItem(state.project_devices[i].name);
    actual_device->setCurrentIndex(state.chosen_device - 1);
}

void TDiaryform::enable_after_load() {
    for (ClickLabel* l : {save_dia, memo, check_limits, upload, update}) l->setEnabled(true);
}

int TDiaryform::selected_device_number() const { return actual_device->currentIndex() + 1; }

void TDiaryform::save_dia_click() { save_data(); }

// Returns whether the data was saved. Outside project mode "Saving..." shows only while the dialog
// and save_single_file run, and a cancelled dialog (empty path) gives false; in project mode the
// label stays until Timer2 fires a second later.
bool TDiaryform::save_data() {
    settle_typing();
    if (!state.project_mode) {
        Saving_label->show();
        const QString path = dialogs.save_file({"Save", QDir::currentPath(), "Kdx Files (*.kdx)", "kdx", "*.kdx"});
        const bool saved = !path.isEmpty() && save_single_file(state, path);
        Saving_label->hide();
        return saved;
    }
    Timer2.start();
    Saving_label->show();
    return save_project(state);
}

void TDiaryform::memo_click() {
    settle_typing();
    const QString dir = state.project_mode ? state.project_folder : QDir::currentPath();
    const QString path = dialogs.save_file({"Save", dir, "Text Files (*.txt)", "txt", "*.txt"});
    if (path.isEmpty()) return;
    QSaveFile f(path);
    // The diary lines joined with CRLF plus a final CRLF, converted by codec::to_1252; QSaveFile
    // replaces the file only when commit succeeds, and any failed step shows the error text.
    const QByteArray bytes = codec::to_1252(state.diary.join("\r\n") + "\r\n");
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        dialogs.information(save_failures_text({{path, f.errorString()}}));
}

void TDiaryform::check_limits_click() {
    settle_typing();
    check_all_limits(state);
}

void TDiaryform::settle_typing() {
    // A click here need not take the focus from the field being typed into.
    settle_shown_device(state);
}

void TDiaryform::expand_click() {
    minimize->show();
    minimize->raise();
    expand->hide();
    // The expanded height is 397; the width is 700 in project mode and 354 otherwise, as in
    // apply_mode_width.
    resize(state.project_mode ? 700 : 354, 397);
    Shape1->resize(361, 369);
}

void TDiaryform::minimize_click() {
    minimize->hide();
    expand->show();
    Shape1->resize(181, 129);
    resize(state.project_mode ? 700 : 186, 150);
}

// Hides each registered form whose hidden_by mask has the icon's bit, and within it each child
// named in hidden_frames that exists.
void TDiaryform::hide_windows(DiaryIcon icon) {
    for (Form* w : windows.all()) {
        if (!(w->traits().hidden_by & icon)) continue;
        w->hide();
        for (const QString& f : w->traits().hidden_frames)
            if (QWidget* frame = w->findChild<QWidget*>(f)) frame->hide();
    }
}

void TDiaryform::list_icon_click() {
    hide_windows(DiaryIcon::List);
    windows.open("paralist");
}

void TDiaryform::search_icon_click() {
    hide_windows(DiaryIcon::Search);
    windows.open("SearchADV");
}

void TDiaryform::device_icon_click() {
    hide_windows(DiaryIcon::DevicePage);
    // show_device_page is optional; while it is unset the device icon only hides the windows.
    if (windows.show_device_page) windows.show_device_page(DevicePageEntry::DiaryIcon);
}

void TDiaryform::actual_device_change(int index) {
    // A change while the boxes of an entry's end are open waits for them: the chooser is
    // read when they are closed.
    if (index < 0 || settling_) return;
    {
        // A wheel step over the chooser leaves the focus in the field: what is typed there
        // ends against the device it was typed for before anything else changes.
        const QScopedValueRollback settling(settling_, true);
        settle_shown_device(state);
    }
    index = actual_device->currentIndex();
    if (index < 0) return;
    // A download writes column 1 of the shown device block by block: a switch now would
    // split the controller's values over two devices.
    if (transfer_keeps_shown_device(state)) {
        // The chooser goes back to the shown device with its signal blocked, so the revert does
        // not re-enter this method.
        const QSignalBlocker block(actual_device);
        actual_device->setCurrentIndex(state.chosen_device - 1);
        return;
    }
    // Both numbers are 1-based: index 2 chooses device 3.
    state.chosen_device = index + 1;
    state.current_device = index + 1;
    switch_device(state, state.current_device);
    copied_device->setText("Parameters are taken\nfrom:" + actual_device->currentText());
    Form* shown = qobject_cast<Form*>(state.actual_page_form.data());
    if (!shown) return;
    // A device page is closed and opened again through show_device_page; other pages refill only
    // if their traits ask for it.
    if (shown->traits().device_page) {
        shown->close();
        if (windows.show_device_page) windows.show_device_page(DevicePageEntry::DeviceChooser);
        return;
    }
    if (shown->traits().refreshed_by_chooser) shown->form_activate();
}

void TDiaryform::set_new_device_entry(bool shown) {
    set_text_colour(new_device, shown ? kYellow : QColor(Qt::white));
    for (QWidget* w : {static_cast<QWidget*>(Label4), static_cast<QWidget*>(new_device_name),
                       static_cast<QWidget*>(Accept), static_cast<QWidget*>(copied_device)})
        w->setVisible(shown);
}

void TDiaryform::new_device_click() {
    // A visible Accept means the entry is open, so a second click closes it.
    if (!Accept->isHidden()) {
        set_new_device_entry(false);
        return;
    }
    set_new_device_entry(true);
    new_device_name->setText("new_device_name");
    copied_device->setText("Parameters are taken\nfrom:" + actual_device->currentText());
}

void TDiaryform::accept_click() {
    // The chooser is refilled only when add_device reports success; the entry closes either way.
    if (add_device(state, new_device_name->text())) refresh_chooser();
    set_new_device_entry(false);
}

void TDiaryform::save_as_click() {
    if (!state.project_mode) return;
    // The folder dialog starts in state.save_as_folder only if that folder exists; an empty answer
    // means the dialog was cancelled.
    const QString start = QDir(state.save_as_folder).exists() ? state.save_as_folder : QString();
    const QString folder = dialogs.choose_folder("Select folder", start);
    if (folder.isEmpty()) return;
    save_project_as(state, folder);
}
