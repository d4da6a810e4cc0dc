/*
 * A check-list dialog that sets or clears one bit of one parameter across the devices of a
 * project. The constructor builds the fixed parts: the explanatory lines, the list, and the OK and
 * Cancel captions with their boxes. Each non-spontaneous show rebuilds the list from every
 * device's current word and then resizes the list, buttons, background and window to fit. OK turns
 * every line's tick into a write for its device and passes the whole batch to write_devices;
 * Cancel closes without writing. The two subclasses only supply the Release settings.
 */
#include "management/release_dialogs.h"

#include "core/model/app_state.h"
#include "core/model/integer_text.h"
#include "core/model/multi_device.h"
#include "core/model/project.h"
#include "core/page_def.h"
#include "core/page_form.h"
#include "core/screen.h"

#include <QListWidget>
#include <QShowEvent>

namespace {
constexpr int kListLeft = 8;
constexpr int kListTop = 72;
constexpr int kListWidth = 361;
// One list line's height, used both for each item's size hint and for the list's height per
// device.
constexpr int kItemHeight = 28;
constexpr int kWidth = 600;
constexpr int kImageWidth = 664;
// Below the list: the gap to "OK" and "Cancel", and the room under them.
constexpr int kButtonGap = 28;
constexpr int kBelowButtons = 64;

QFont list_font() { return pixel_font("Tahoma", 17, true); }
}  // namespace

TReleaseDialog::TReleaseDialog(App& app, Release r) : ChildWindow(app, r.form_name), release(std::move(r)) {
    setWindowTitle(release.caption);
    // The background starts 400 high; lay_out resizes it to the dialog's real height.
    image = page_layout::add_background(canvas(), state, {0, 0, kImageWidth, 400});
    for (int i = 0; i < release.lines.size(); ++i) {
        auto* line = new QLabel(release.lines[i], canvas());
        line->setTextFormat(Qt::PlainText);
        line->setFont(pixel_font("Tahoma", 17));
        set_text_colour(line, Qt::white);
        line->adjustSize();
        // Lines stand 26 apart from y 10, so the two lines each subclass gives end well above the
        // list at kListTop.
        line->move(kListLeft, 10 + i * 26);
    }
    device_list = new QListWidget(canvas());
    device_list->setObjectName("device_list");
    device_list->setFont(list_font());
    // One line high for now; build_list and lay_out size it to the devices.
    device_list->setGeometry(kListLeft, kListTop, kListWidth, kItemHeight);
    // Makes a clickable bold caption over a grey box and returns both, so lay_out can move the
    // caption and refit its box.
    auto command = [this](const QString& name, const QString& text, const QString& box, int x) {
        const auto w = page_def::make_caption(canvas(), {.name = name,
                                                         .text = text,
                                                         .at = {x, 0},
                                                         .pixels = 22,
                                                         .bold = true,
                                                         .size = {110, 34},
                                                         .alignment = Qt::AlignCenter,
                                                         .box = box,
                                                         .box_fill = QColor(128, 128, 128)});
        w.caption->setCursor(Qt::PointingHandCursor);
        return std::pair{w.caption, w.box};
    };
    // OK stands at x 24 and Cancel at x 208, both on the list's left edge plus an offset.
    std::tie(ok, ok_box) = command("Label67", "OK", "Shape38", kListLeft + 16);
    std::tie(cancel, cancel_box) = command("Label1", "Cancel", "Shape1", kListLeft + 200);
    connect(ok, &ClickLabel::clicked, this, &TReleaseDialog::OK);
    connect(cancel, &ClickLabel::clicked, this, &TReleaseDialog::Cancel);
    // Until the first show fills the list, the dialog is sized as for a single line.
    lay_out(1);
}

int TReleaseDialog::devices_listed() const {
    // In a project, each project device gets a line; outside one, a loaded file gives one line and
    // no file gives none.
    if (state.project_mode) return project_device_count(state);
    return state.file_loaded ? 1 : 0;
}

void TReleaseDialog::showEvent(QShowEvent* e) {
    // Rebuilt at every opening, from the devices as they are now; a window restored by the
    // window system keeps the user's ticks.
    if (!e->spontaneous()) build_list();
    ChildWindow::showEvent(e);
}

void TReleaseDialog::build_list() {
    // Cleared first so that reopening does not pile new lines under the old ones.
    device_list->clear();
    const int n = devices_listed();
    // Read from every device without switching the table: the user's device stays shown
    // and no page is refilled.
    for (int d = 1; d <= n; ++d) {
        // Devices are numbered from 1, and project_devices is indexed by that number.
        auto* item = new QListWidgetItem(state.project_devices[d].name, device_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setSizeHint(QSize(kListWidth - 8, kItemHeight));
        // Text that does not parse counts as 0, so the line starts unticked. For example, a word
        // of 0x1030 with bit 0x0020 ticks the line.
        const int word = integer_text::parse(device_value(state, d, release.parameter)).value_or(0);
        item->setCheckState(word & release.bit ? Qt::Checked : Qt::Unchecked);
    }
    lay_out(n);
}

// Every line in view: the list grows with the devices, and what lies below it moves down.
void TReleaseDialog::lay_out(int lines) {
    // An empty list still keeps one line's height. With 3 devices and a frame of 1, the height is
    // 3*28+2 = 86.
    const int list_height = std::max(lines, 1) * kItemHeight + 2 * device_list->frameWidth();
    device_list->resize(kListWidth, list_height);
    // Continuing the example, the buttons go to y 72+86+28 = 186, and the dialog height becomes
    // 186+64 = 250.
    const int buttons = kListTop + list_height + kButtonGap;
    for (QWidget* w : {static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel)}) w->move(w->x(), buttons);
    // Each box surrounds its caption: 10 pixels to the left, 4 above, 12 to the right and 6 below,
    // so a 110x34 caption gets a 132x44 box.
    ok_box->setGeometry(ok->geometry().adjusted(-10, -4, 12, 6));
    cancel_box->setGeometry(cancel->geometry().adjusted(-10, -4, 12, 6));
    const int height = buttons + kBelowButtons;
    image->resize(kImageWidth, height);
    // Taller than the screen, it scrolls as the pages do.
    const int room = screen_height() - 60;
    set_scroll_range(height > room ? height : 0);
    // The window is never taller than the screen height less 60; beyond that, a scroll range of
    // the full height is set, and 0 is set when the dialog fits.
    resize(kWidth, std::min(height, room));
}

void TReleaseDialog::OK() {
    std::vector<DeviceWrite> writes;
    // List item d-1 belongs to device d, in the order build_list added them.
    for (int d = 1; d <= device_list->count(); ++d)
        writes.push_back(
            {d, {word_bits(release.parameter, release.bit, device_list->item(d - 1)->checkState() == Qt::Checked)}});
    // A refused run has shown its box and changed nothing: the page comes back as it was.
    const bool written = write_devices(state, writes).written;
    close_to_opener(written);
}

// Closes with no write and without passing a result.
void TReleaseDialog::Cancel() { close_to_opener(); }

// Bit 0x0020 of parameter 211 is the same bit that the shore connection page shows as Label35.
TPT_Release_Form::TPT_Release_Form(App& app)
    : TReleaseDialog(app, {"PT_Release_Form",
                           "Reception Releases of Preferential Trip messages",
                           211,
                           0x0020,
                           {"Activate the necessary KEL-release of Preferential-Trip-reception",
                            "for the operation of the belonging KEL-outputs:"}}) {}

// Bit 0x1000 of parameter 147, listed per device.
Tinrush_device_form::Tinrush_device_form(App& app)
    : TReleaseDialog(app, {"inrush_device_form",
                           "Pre-Magnetization after a blackout",
                           147,
                           0x1000,
                           {"Activate the devices (transformers and generators), which will do",
                            "the Pre-Magnetization after a blackout:"}}) {}
