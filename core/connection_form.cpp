/*
 * Builds the fixed-size black "Connect" tool window and hands every user action to the KelLink it
 * owns. Its constructor also resets the link settings and the pre-upload file in the shared state,
 * so whatever state.link held before is replaced. The two choosers pass only user choices to
 * link_, the Open panel toggles it, and the link's signals come back to recolour and enable the
 * panel or hide the window. form_activate moves the window relative to the shared Paleft/Patop,
 * shows the stored variant and then activates the link.
 */
#include "core/connection_form.h"

#include "core/model/app_state.h"
#include "core/model/parameter_file.h"

#include <QComboBox>
#include <QDir>
#include <QPainter>

// hidden_by is the mask that TDiaryform::hide_windows tests against the clicked icon's bit.
TForm1::TForm1(App& app) : Form(app, "Form1", {.hidden_by = kEveryDiaryIcon}), link_(app.state) {
    setWindowTitle("Connect");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(766, 45);
    canvas()->painter = [this](QPainter& p) { p.fillRect(canvas()->rect(), Qt::black); };

    // What the window's creation sets up for the link and the pre-upload file.
    state.start_dir = QDir::currentPath();
    LinkState& L = state.link;
    // Assigning a fresh LinkState first puts every field not set below back to its default.
    L = LinkState{};
    L.controller_variant = 1;
    L.baud_text = "38400";
    L.transfer_count = 512;
    L.start_address = 0x0C00;
    // Numbers rows 1 .. min(row_count, kLastRow) in the kNumber column; with row_count 0 nothing
    // is written.
    for (int r = 1; r <= state.row_count && r <= kLastRow; ++r) state.grid1.set_cell(kNumber, r, QString::number(r));
    state.save_file_path = default_upload_file(state);
    state.stored_device_name = "KELxxx";

    const QFont label_font = pixel_font("Tahoma", 24);
    auto label = [&](const char* name, const QString& text, QPoint at) {
        auto* l = new QLabel(text, canvas());
        l->setObjectName(name);
        l->setFont(label_font);
        set_text_colour(l, Qt::white);
        l->adjustSize();
        l->move(at);
        return l;
    };
    Label1 = label("Label1", "Select device :", {32, 6});
    Label2 = label("Label2", "Select COM Port :", {368, 6});

    auto chooser = [&](const char* name, const QStringList& items, QRect at) {
        auto* c = new QComboBox(canvas());
        c->setObjectName(name);
        c->addItems(items);
        c->setPlaceholderText("Select....");
        // Index -1 leaves nothing chosen, so the placeholder shows until the user picks an item.
        c->setCurrentIndex(-1);
        c->setGeometry(at);
        return c;
    };
    VEM_devicetype = chooser("VEM_devicetype", {"VEM700", "VEM701", "VEM705"}, {272, 12, 89, 21});
    ComboBox1 = chooser("ComboBox1", {"COM 1", "COM 2", "COM 3", "COM 4", "COM 5", "COM 6"}, {568, 12, 97, 21});
    // activated: only a choice of the user runs the change, not the activation's setting.
    connect(VEM_devicetype, &QComboBox::activated, this, &TForm1::VEM_devicetypeChange);
    connect(ComboBox1, &QComboBox::textActivated, this, &TForm1::ComboBox1Change);

    Panel1 = new ClickLabel("Open", canvas());
    Panel1->setObjectName("Panel1");
    // Without this the Window colour that show_panel sets would not be painted.
    Panel1->setAutoFillBackground(true);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setFont(pixel_font("Tahoma", 13));
    Panel1->setGeometry(672, 10, 81, 25);
    Panel1->setCursor(Qt::PointingHandCursor);
    connect(Panel1, &ClickLabel::clicked, this, &TForm1::Panel1Click);
    show_panel(LinkPanel::Closed);

    connect(&link_, &KelLink::panel_changed, this, &TForm1::show_panel);
    connect(&link_, &KelLink::open_enabled_changed, Panel1, &QWidget::setEnabled);
    connect(&link_, &KelLink::connection_window_hide_requested, this, &QWidget::hide);
}

void TForm1::show_panel(LinkPanel panel) {
    // White "Open" on black and red; black on yellow and lime, where white is not read.
    QColor ground = Qt::black;
    QColor text = Qt::white;
    switch (panel) {
    case LinkPanel::Closed:
        break;
    case LinkPanel::Opening:
        ground = Qt::yellow;
        text = Qt::black;
        break;
    case LinkPanel::Connected:
        ground = QColor(0, 255, 0);
        text = Qt::black;
        break;
    case LinkPanel::NoAnswer:
        ground = QColor(255, 0, 0);
        break;
    }
    QPalette p = Panel1->palette();
    p.setColor(QPalette::Window, ground);
    p.setColor(QPalette::WindowText, text);
    Panel1->setPalette(p);
}

void TForm1::VEM_devicetypeChange(int index) { link_.choose_variant(index); }

void TForm1::ComboBox1Change(const QString& text) { link_.choose_port(text); }

void TForm1::Panel1Click() { link_.open_or_close(); }

// Example: Paleft 100 and Patop 50 put the window at (350, 492); the default variant 1 shows
// "VEM701" before link_.activate runs.
void TForm1::form_activate() {
    move(state.Paleft + 250, state.Patop + 442);
    VEM_devicetype->setCurrentIndex(state.link.controller_variant);
    link_.activate();
}
