#pragma once
#include "core/form.h"
#include "core/model/parameter_table.h"

#include <array>
#include <cstdint>

class FieldEdit;
class QAction;
class QLabel;
class QMenu;

// The devices of a project side by side: per parameter the shown device's value as
// loaded or read ("Par.Inside"), its number, red where any device's current value
// differs from it, and the current values of four selected devices. Nothing typed here is
// stored anywhere.
class Tcompareform : public Form {
    Q_OBJECT
public:
    static constexpr int kRows = 20;
    static constexpr int kFlags = 25;  // 0 "all", devices 1..24
    explicit Tcompareform(App& app);

    // Row k (1..20), column 0 the reference, 1 the number, 2..5 the four devices.
    FieldEdit* field(int k, int column) const { return fields_[k - 1][column]; }

    // [parameter][device]: 1 where that device's current value differs from the reference.
    std::array<std::array<std::uint8_t, kFlags>, kTableRows> device_difference{};
    int compare_device = 1;
    int compare_top_row = 1;
    int first_selected_device = 1;
    std::array<bool, kFlags> device_selected{};
    std::array<bool, kFlags> device_selection_backup{};

    ClickLabel* BT_Up = nullptr;
    ClickLabel* BT_Down = nullptr;
    ClickLabel* previous_device = nullptr;  // "<"
    ClickLabel* next_device = nullptr;      // ">"
    ClickLabel* Label6 = nullptr;           // "Device"
    ClickLabel* Label8 = nullptr;           // "Select devices"
    ClickLabel* Label3 = nullptr;           // "Home"
    std::array<QLabel*, 4> dev_name{};      // dev_name1..dev_name4
    std::array<ClickLabel*, 3> warnings{};  // Label1, Label2, Label7
    QMenu* PopupMenu1 = nullptr;            // to a device
    QMenu* PopupMenu2 = nullptr;            // which devices take part

    void form_activate() override;
    void form_deactivate() override;
    // The activation without taking the position or becoming the shown page.
    void refresh_rows();
    // What each block of a download asks for: the rows again with the column just read,
    // only while the page is shown in a project.
    void refresh_after_read();

    void BT_DownClick();
    void BT_UpClick();
    void FormMouseWheelDown();
    void FormMouseWheelUp();
    void previous_deviceClick();
    void next_deviceClick();
    // The navigation menu, rebuilt after every project load.
    void set_device_pop_up();
    // Rebuilds the selection menu and shows it by "Select devices".
    void Label8MouseDown();

    int next_selected_device(int d) const;
    int previous_selected_device(int d) const;
    // The device numbers of the four columns.
    std::array<int, 4> shown_devices() const;

protected:
    bool records_itself() const override { return true; }
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    int device_total() const;
    bool is_device(int d) const;
    int shown_bound() const;
    void build_difference_table();
    // The rows from parameter f on (at most to the last window of the table), with the
    // devices from compare_device on.
    void fill_in_parameters(int f);
    // Device d's value of a row, "n.a." where its file does not give the row.
    QString device_text(int d, int row) const;
    void refill() { fill_in_parameters(compare_top_row); }
    void number_changed(int k, const QString& text);
    void update_next_button();
    void choose_device(int d);
    void select_compare_devices(QAction* item);
    void cancel_sel_device();
    void show_selection_menu();
    void home();

    std::array<std::array<FieldEdit*, 6>, kRows> fields_{};
    int shown_top_ = 0;  // the first parameter shown now; 0 while nothing is
    QPoint selection_place_;
};
