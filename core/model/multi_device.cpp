#include "core/model/multi_device.h"

#include "core/model/app_state.h"
#include "core/model/integer_text.h"
#include "core/model/project.h"
#include "core/model/tracker.h"

#include <QHash>

namespace {

bool in_run(const AppState& state, int d) {
    if (!state.project_mode) return d == 1 && d == state.grid_device;
    return d >= 1 && d <= project_device_count(state);
}

// A row the device's file gave: its limits are there. The row just past a file's end reads
// "0" after a load, yet a value written there would never be saved.
bool device_holds(const AppState& state, int d, int row) {
    if (d == state.grid_device)
        return !state.grid1.cell(kMaximum, row).isEmpty() && !state.grid1.cell(kMinimum, row).isEmpty();
    const DeviceTable& table = state.device_tables.at(d);
    return !table.slot(row, kMaximum).isEmpty() && !table.slot(row, kMinimum).isEmpty();
}

QString refusal_text(const AppState& state, int d, int row, const QString& current) {
    const QString device = "Device: " + (in_run(state, d) ? state.project_devices[d].name : QString::number(d));
    QString why;
    if (!in_run(state, d))
        why = "This device is not part of the project.";
    else if (state.project_mode && state.project_devices[d].load_failed)
        // Its table is empty because its file was refused, not because the row is missing.
        why = "Parameter " + QString::number(row) + " cannot be read: the device's file could not be read.";
    else if (!device_holds(state, d, row))
        why = "Parameter " + QString::number(row) + " is not in the device's file.";
    else if (current.isEmpty())
        why = "Parameter " + QString::number(row) + " holds no value.";
    else
        why = integer_text::conversion_error(row, current);
    return device + "\r" + why + "\r" + "No device was changed.";
}

struct Store {
    int row;
    QString text;
};
struct Planned {
    int device;
    std::vector<Store> stores;
    bool changes = false;
};

}  // namespace

QString device_value(const AppState& state, int d, int row) {
    if (d == state.grid_device) return state.grid1.cell(kValue, row);
    if (!state.project_mode || d < 1 || d > kMaxProjectDevices) return {};
    return state.device_tables.at(d).slot(row, kValue);
}

bool device_gives(const AppState& state, int d, int row) {
    if (d == state.grid_device) return state.row_given(row);
    if (!state.project_mode || d < 1 || d > kMaxProjectDevices) return false;
    return state.device_tables.at(d).given(row);
}

DeviceEdit word_bits(int row, int mask, bool on) {
    return {row, [mask, on](const QString& current) -> std::optional<QString> {
                const std::optional<int> word = integer_text::parse(current);
                if (!word) return std::nullopt;
                return integer_text::word_text(on ? (*word | mask) : (*word & ~mask));
            }};
}

WriteResult write_devices(AppState& state, const std::vector<DeviceWrite>& writes) {
    // What is typed into the shown device ends before anything is worked out from it.
    end_open_entries(state);
    WriteResult result;
    // Everything is worked out before anything is written. A later edit of the same row
    // of a device starts from the text an earlier one gives.
    std::vector<Planned> plan;
    for (const DeviceWrite& w : writes) {
        if (!in_run(state, w.device)) {
            result.refusal = refusal_text(state, w.device, 0, {});
            break;
        }
        for (int row : w.must_read) {
            const QString current = device_value(state, w.device, row);
            if (!device_holds(state, w.device, row) || !integer_text::parse(current)) {
                result.refusal = refusal_text(state, w.device, row, current);
                break;
            }
        }
        if (!result.refusal.isEmpty()) break;
        Planned p{w.device, {}};
        QHash<int, QString> texts;
        for (const DeviceEdit& e : w.edits) {
            const QString current = texts.contains(e.row) ? texts[e.row] : device_value(state, w.device, e.row);
            const std::optional<QString> next = device_holds(state, w.device, e.row) ? e.next(current) : std::nullopt;
            if (!next) {
                result.refusal = refusal_text(state, w.device, e.row, current);
                break;
            }
            texts[e.row] = *next;
            p.stores.push_back({e.row, *next});
        }
        if (!result.refusal.isEmpty()) break;
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            p.changes = p.changes || it.value() != device_value(state, w.device, it.key());
        plan.push_back(std::move(p));
    }
    if (!result.refusal.isEmpty()) {
        state.dialogs.error(result.refusal);
        return result;
    }

    const int back = state.grid_device;
    // A value typed just before is booked to the device it was typed on, before a switch
    // makes it the baseline.
    settle_shown_device(state);
    state.Timer3.stop();
    for (const Planned& p : plan) {
        if (state.grid_device != p.device) {
            switch_device(state, p.device);
            state.Timer3.stop();
        }
        for (const Store& s : p.stores) {
            state.store_parameter_value(s.text, s.row, true);
            state.note_act(s.row);
        }
        state.current_device = p.device;
        track_parameter_changes(state);
        if (p.changes) result.changed_devices.append(p.device);
    }
    state.current_device = back;
    state.chosen_device = back;
    if (state.grid_device != back) switch_device(state, back);
    state.start_tracker();
    result.written = true;
    return result;
}
