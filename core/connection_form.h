#pragma once
#include "core/form.h"
#include "core/model/kel_link.h"

class QComboBox;
class QLabel;

// The connection window "Connect": the controller variant, the COM port and the "Open"
// panel, whose colour shows the link. It owns the link (KelLink), whose timers drive the
// connect, the download and the upload; the access prompt shows it.
class TForm1 : public Form {
    Q_OBJECT
public:
    explicit TForm1(App& app);

    KelLink& link() { return link_; }

    QLabel* Label1 = nullptr;  // "Select device :"
    QLabel* Label2 = nullptr;  // "Select COM Port :"
    QComboBox* VEM_devicetype = nullptr;
    QComboBox* ComboBox1 = nullptr;
    ClickLabel* Panel1 = nullptr;  // "Open"

    void VEM_devicetypeChange(int index);
    void ComboBox1Change(const QString& text);
    void Panel1Click();

    void form_activate() override;

private:
    void show_panel(LinkPanel panel);
    KelLink link_;
};
