#pragma once
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class AppState;

// Writing into devices of a project other than the one shown: the overview's device
// frames, the release dialogs and the CAN "Activate". Each changed value is booked to its
// own device in the diary, and the user's device is shown again afterwards.

// A row of device d as the parameter table shows it when d is shown: the table itself
// for the shown device, else d's device table. Switches nothing and resets no baseline,
// so a page or a dialog may read every device this way. Empty for a device that is not
// there (outside a project: every device but 1).
QString device_value(const AppState& state, int d, int row);
// Whether that row of device d holds a value somebody gave (AppState::row_given when d is
// shown); a device that is not there gives none.
bool device_gives(const AppState& state, int d, int row);

// One parameter of one device and how its new text follows from its current one;
// nothing when the current text cannot be read.
struct DeviceEdit {
    int row;
    std::function<std::optional<QString>(const QString& current)> next;
};
struct DeviceWrite {
    int device;
    std::vector<DeviceEdit> edits;
    // Rows that must hold an integer in this device although they are not written (the
    // device numbers and expected-device words of "Activate").
    std::vector<int> must_read{};
};
struct WriteResult {
    bool written = false;
    QString refusal;             // shown already; empty when written
    QList<int> changed_devices;  // those whose values changed, in the order written
};

// The word with the bits of mask set (on) or cleared, as "$" and four hexadecimal digits;
// a text that is no integer (an empty cell too) gives nothing.
DeviceEdit word_bits(int row, int mask, bool on);

// Writes every device of writes, in their order, or none.
// - What is still typed into the shown device ends first (end_open_entries).
// - Every edit is worked out then, from device_value, and every must_read row read. A
//   device that is not in the project, or a value that cannot be read, refuses the whole
//   run: the error box names the device and the parameter, and nothing is written anywhere.
// - The shown device's changes not yet booked are booked to it before the table leaves it.
// - For each device: the table shows it, each text is stored through
//   store_parameter_value (hex flag set; also when unchanged), current_device names it
//   and the tracker books its lines at once. The tracker's timer does not run meanwhile.
// - At the end the table, current_device and chosen_device are on the device shown
//   before, and the tracker runs. Nothing here touches the diary's device chooser, so no
//   page is refilled on the way.
// Outside a project only device 1, the loaded file, can be written, without switching.
WriteResult write_devices(AppState& state, const std::vector<DeviceWrite>& writes);
