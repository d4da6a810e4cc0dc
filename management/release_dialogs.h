#pragma once
#include "core/child_window.h"

class QListWidget;
class ClickLabel;

// One release bit of one parameter set or cleared in every device of a project by a check
// list, a line per device. Opened from a page, which is disabled while it is open; OK
// writes every listed device or, when any of them cannot be read, none.
class TReleaseDialog : public ChildWindow {
    Q_OBJECT
public:
    struct Release {
        QString form_name;
        QString caption;
        int parameter;
        int bit;
        QStringList lines;  // above the list
    };
    TReleaseDialog(App& app, Release release);

    const Release release;
    QListWidget* device_list = nullptr;
    ClickLabel* ok = nullptr;
    ClickLabel* cancel = nullptr;
    // The devices the list shows, line by line; outside a project only the loaded file.
    int devices_listed() const;

    void OK();
    void Cancel();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void build_list();
    void lay_out(int lines);
    QWidget* ok_box = nullptr;
    QWidget* cancel_box = nullptr;
    QLabel* image = nullptr;
};

// The preferential-trip reception release, bit 0x0020 of parameter 211 ("Select" of the
// shore connection page).
class TPT_Release_Form : public TReleaseDialog {
    Q_OBJECT
public:
    explicit TPT_Release_Form(App& app);
};

// The devices that pre-magnetise after a blackout, bit 0x1000 of parameter 147 ("Select
// device" of the synchronisation page).
class Tinrush_device_form : public TReleaseDialog {
    Q_OBJECT
public:
    explicit Tinrush_device_form(App& app);
};
