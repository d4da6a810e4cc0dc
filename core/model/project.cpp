#include "core/model/project.h"

#include "core/model/app_state.h"
#include "core/model/integer_text.h"
#include "core/model/parameter_file.h"
#include "core/model/tracker.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <utility>

namespace {

// The device name: the file name up to its first ".".
QString device_name(const QString& file_name) { return file_name.section('.', 0, 0); }

void set_table_rows(AppState& state, int row_count) {
    state.row_count = std::max(row_count, 1);
    state.grid1.set_rows(state.row_count + 1);
    state.grid2.set_rows(state.row_count + 1);
}

// Names that would write one file twice, ignoring case, as "G3 and g3".
QStringList clashing_names(const AppState& state) {
    QStringList clashes;
    const int n = project_device_count(state);
    for (int i = 1; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j)
            if (state.project_devices[i].name.compare(state.project_devices[j].name, Qt::CaseInsensitive) == 0)
                clashes << state.project_devices[i].name + " and " + state.project_devices[j].name;
    return clashes;
}

// What the user sees of the shown device goes back into its table. Every row, not only
// those of the shown device's count: a device with fewer parameters must not cut another
// device's rows.
void keep_table_in(DeviceTable& table, const AppState& state) {
    for (int r = 1; r <= kLastRow; ++r) {
        table.set_loaded(r, state.grid1.cell(kLoaded, r));
        for (int c = kValue; c <= kDescription; ++c) table.set_slot(r, c, state.grid1.cell(c, r));
        table.set_given(r, state.grid1.given(r));
    }
}

// Device 1 is all that stays of a project.
void keep_only_device_1(AppState& state) {
    for (int i = 2; i < int(state.project_devices.size()); ++i) {
        state.project_devices[i] = {};
        state.device_tables[i].clear();
    }
    state.grid_device = state.current_device = state.chosen_device = 1;
}

}  // namespace

QStringList failed_devices(const AppState& state) {
    QStringList out;
    for (int i = 1; i <= project_device_count(state); ++i)
        if (state.project_devices[i].load_failed) out << state.project_devices[i].name;
    return out;
}

int project_device_count(const AppState& state) {
    int n = 0;
    while (n + 1 < AppState::max_devices && !state.project_devices[n + 1].name.isEmpty()) ++n;
    return n;
}

namespace {

// The exchange itself; nothing runs in between, so no timer finds it half done.
void show_device(AppState& state, int n) {
    state.Timer3.stop();
    keep_table_in(state.device_tables.at(state.grid_device), state);
    const DeviceTable& next = state.device_tables.at(n);
    for (int r = 1; r <= kLastRow; ++r) {
        state.grid1.set_cell(kLoaded, r, next.loaded(r));
        for (int c = kValue; c <= kDescription; ++c) state.grid1.set_cell(c, r, next.slot(r, c));
        state.grid1.set_given(r, next.given(r));
        state.grid2.set(r, state.grid1.cell(kValue, r));
    }
    if (state.project_mode && state.project_devices[n].row_count > 0) {
        set_table_rows(state, state.project_devices[n].row_count);
        for (int r = 1; r <= state.row_count && r <= kLastRow; ++r) state.grid1.set_cell(kNumber, r, row_number(r));
    }
    state.Timer3.start();
    state.grid_device = n;
    emit state.device_switched(n);
}

}  // namespace

void end_open_entries(AppState& state) {
    // Taken out before it ends: an entry whose end cannot run now (its keystroke is still
    // being handled) ends by itself later, and one that others end goes out by itself.
    while (!state.open_entries.isEmpty()) state.open_entries.takeFirst()->end_now();
}

void settle_shown_device(AppState& state) {
    end_open_entries(state);
    const int booked_to = std::exchange(state.current_device, state.grid_device);
    track_parameter_changes(state);
    state.current_device = booked_to;
}

bool transfer_keeps_shown_device(AppState& state) {
    if (!state.link.transfer_running) return false;
    state.dialogs.information("A transfer with the KEL is running. Choose another device when it has ended.");
    return true;
}

void switch_device(AppState& state, int n) {
    if (n < 1 || n > kMaxProjectDevices) return;
    settle_shown_device(state);
    show_device(state, n);
}

QStringList project_files(const QString& folder, QStringList* left_out) {
    QStringList files = QDir(folder).entryList({"*.kdx*"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (left_out) *left_out = files.mid(kMaxProjectDevices);
    return files.mid(0, kMaxProjectDevices);
}

namespace {

// What is left of a project when a folder without parameter files was chosen: single mode
// on the device shown, with its table, its file and what that file holds.
void keep_only_the_shown_device(AppState& state) {
    end_open_entries(state);
    const int shown = state.grid_device;
    DeviceTable& table = state.device_tables.at(shown);
    keep_table_in(table, state);
    if (shown != 1) {
        state.project_devices[1] = state.project_devices[shown];
        state.device_tables[1] = table;
    }
    keep_only_device_1(state);
    state.last_line_device = 1;
}

}  // namespace

bool load_project(AppState& state, const QString& folder) {
    QStringList left_out;
    const QStringList files = project_files(folder, &left_out);
    if (files.isEmpty()) {
        // The diary starts anew and the project ends, but the table keeps what it held.
        restart_diary(state);
        if (state.project_mode) keep_only_the_shown_device(state);
        state.project_mode = false;
        state.dialogs.message("No data-files found in this folder");
        return false;
    }
    // What was typed ends in the project it was typed for.
    end_open_entries(state);
    // The tracker must not book a half-loaded table while a box of the reader is open;
    // the switch to the first device at the end starts it again.
    state.Timer3.stop();
    restart_diary(state);
    state.project_mode = true;
    state.overview_built = false;
    state.project_folder = folder;
    for (auto& d : state.project_devices) d = {};
    for (int i = 1; i <= files.size(); ++i)
        state.project_devices[i] = {device_name(files[i - 1]), QDir(folder).filePath(files[i - 1]), 0, false};
    if (!left_out.isEmpty())
        state.dialogs.information("A project holds at most 23 devices. These files were not loaded: " +
                                  left_out.join(", "));

    for (int i = 1; i <= files.size(); ++i) {
        ProjectDevice& device = state.project_devices[i];
        state.parameter_file_path = device.path;
        const LoadResult r = load_parameter_file(state, i);
        if (r.refused()) {
            // Its entry stays, but nothing of another file may stand in for it.
            device.load_failed = true;
            state.device_tables[i].clear();
            device.row_count = 1;
            continue;
        }
        device.row_count = std::max(r.lines, 1);
        set_table_rows(state, device.row_count);
        state.copy_device_to_grid(i);
        state.grid_device = i;
    }
    if (failed_devices(state).size() == files.size()) {
        // Not one file could be read, so the table still holds what was loaded before: the
        // switch below would copy it into a device, and what needs a valid source would act
        // on it.
        state.grid1.clear_parameters(state.link.device_connected);
        state.source_valid = false;
        emit state.source_checked(false);
    }
    state.device_count = int(files.size());
    for (int i = state.device_count + 1; i < int(state.device_tables.size()); ++i) state.device_tables[i].clear();
    state.chosen_device = 1;
    state.current_device = 1;
    state.Edit1 = "0";
    // Nothing of the devices just read is a change to book, or a change to save.
    show_device(state, 1);
    for (int i = 1; i <= state.device_count; ++i)
        if (!state.project_devices[i].load_failed) state.note_file_holds_values(i);
    state.save_file_path = default_upload_file(state);
    const QStringList failed = failed_devices(state);
    if (!failed.isEmpty())
        state.dialogs.information("These devices could not be read and will not be saved: " + failed.join(", "));
    return true;
}

namespace {

// The single load around a read of path into device 1.
template <class Read>
LoadResult single_load(AppState& state, const QString& path, Read read) {
    end_open_entries(state);
    // The tracker must not book the half-loaded table while a box of the reader is open.
    const bool tracking = state.Timer3.isActive();
    state.Timer3.stop();
    const QString previous_path = state.parameter_file_path;
    state.parameter_file_path = path;
    const LoadResult result = read();
    if (result.refused()) {
        // Nothing of the table was touched; the previous file stays loaded as it was.
        state.parameter_file_path = previous_path;
        if (result.status == LoadStatus::Missing) state.dialogs.information("The file " + path + " was not found.");
        if (result.status == LoadStatus::NoParameters)
            state.dialogs.information("Not one parameter could be read from the file " + path + ". It was not loaded.");
        if (tracking) state.start_tracker();
        return result;
    }
    restart_diary(state);
    state.project_mode = false;
    // A single file replaces a project: its other devices are gone.
    keep_only_device_1(state);
    const int lines = std::max(result.lines, 1);
    state.project_devices[1] = {file_base_name(path), path, lines, false};
    state.grid1.set_rows(lines);
    state.grid2.set_rows(lines);
    state.row_count = lines;
    state.copy_device_to_grid(1);
    state.note_file_holds_values(1);
    // No earlier file is the one the upload writes: that would be another table's.
    state.save_file_path = default_upload_file(state);
    state.start_tracker();
    return result;
}

}  // namespace

LoadResult load_single_file(AppState& state, const QString& path) {
    return single_load(state, path, [&] { return load_parameter_file(state, 1); });
}

LoadResult load_single_file(AppState& state, const QString& path, const QByteArray& bytes) {
    return single_load(state, path, [&] { return read_parameter_text(state, 1, bytes); });
}

bool add_device(AppState& state, const QString& name) {
    // The new device is a copy of the shown one as the user has typed it.
    settle_shown_device(state);
    if (transfer_keeps_shown_device(state)) return false;
    for (int i = 1; i <= AppState::max_devices; ++i) {
        if (state.project_devices[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            state.dialogs.message("Device name not accepted! Name already assigned");
            return false;
        }
        if (!state.project_devices[i].name.isEmpty()) continue;
        if (i > kMaxProjectDevices) break;
        static const QRegularExpression valid("^[0-9A-Za-z_]+$");
        if (!valid.match(name).hasMatch()) {
            state.dialogs.message("This name is invalid!");
            return false;
        }
        ProjectDevice& device = state.project_devices[i];
        device = {name, QDir(state.project_folder).filePath(name + ".kdx"), state.row_count, false};
        DeviceTable& table = state.device_tables[i];
        table.clear();
        for (int r = 1; r <= state.row_count && r <= kLastRow; ++r) {
            for (int c = kValue; c <= kDescription; ++c) table.set_slot(r, c, state.grid1.cell(c, r));
            // Nothing was loaded into it: it starts from the values it was made of.
            table.set_loaded(r, state.grid1.cell(kValue, r));
            table.set_given(r, state.grid1.given(r));
        }
        switch_device(state, i);
        state.chosen_device = i;
        state.current_device = i;
        return true;
    }
    state.dialogs.message("A project holds at most 23 devices.");
    return false;
}

namespace {

// One box for a save of several files: those not written with their reasons, then the
// devices that no save writes.
void tell_of_the_save(AppState& state, const QList<SaveFailure>& failures, const QString& not_read) {
    QStringList parts;
    if (!failures.isEmpty()) parts << save_failures_text(failures);
    const QStringList failed = failed_devices(state);
    if (!failed.isEmpty()) parts << not_read + failed.join(", ");
    // Apart, so that the reason's line is not read as the start of what follows.
    if (!parts.isEmpty()) state.dialogs.information(parts.join("\n\n"));
}

// Writes the shown device i to path; its file holds its values then.
bool write_device(AppState& state, int i, const QString& path, QList<SaveFailure>& failures) {
    if (const auto failed = write_parameter_file(state, path)) {
        failures << *failed;
        return false;
    }
    state.note_file_holds_values(i);
    return true;
}

}  // namespace

bool save_project(AppState& state) {
    QList<SaveFailure> failures;
    const int n = project_device_count(state);
    for (int i = 1; i <= n; ++i) {
        if (state.project_devices[i].load_failed) continue;
        switch_device(state, i);
        write_device(state, i, state.project_devices[i].path, failures);
    }
    switch_device(state, state.chosen_device);
    tell_of_the_save(state, failures,
                     "These devices could not be read when the project was loaded; their files were not written: ");
    return failures.isEmpty();
}

bool save_project_as(AppState& state, const QString& folder) {
    const QStringList clashes = clashing_names(state);
    if (!clashes.isEmpty()) {
        state.dialogs.information("Two devices would be written into the same file: " + clashes.join(", ") +
                                  ". Nothing was saved.");
        return false;
    }
    QList<SaveFailure> failures;
    const int n = project_device_count(state);
    for (int i = 1; i <= n; ++i) {
        if (state.project_devices[i].load_failed) continue;
        const QString path = QDir(folder).filePath(state.project_devices[i].name + ".kdx");
        switch_device(state, i);
        // A device moves to the new folder only with its file: the project's saves go on
        // into files that exist.
        if (write_device(state, i, path, failures)) state.project_devices[i].path = path;
    }
    switch_device(state, state.chosen_device);
    state.save_as_folder = folder;
    tell_of_the_save(state, failures,
                     "These devices could not be read when the project was loaded; they were not written: ");
    return failures.isEmpty();
}

bool save_single_file(AppState& state, const QString& path) {
    settle_shown_device(state);
    if (!save_parameter_file(state, path)) return false;
    // The loaded table's file is where it was saved now.
    state.project_devices[1].path = path;
    state.note_file_holds_values(1);
    return true;
}

QStringList unsaved_devices(AppState& state) {
    settle_shown_device(state);
    QStringList names;
    for (int i = 1; i <= project_device_count(state); ++i)
        if (!state.project_devices[i].load_failed && state.holds_unsaved_values(i))
            names << state.project_devices[i].name;
    return names;
}

void check_all_limits(AppState& state) {
    // The warnings wait until the shown device is back in the table: a box lets timers and
    // the link run, and they must not find another device's values there.
    QStringList warnings;
    auto check_shown = [&](const QString& name) {
        const ParameterTable& t = state.grid1;
        for (int r = 1; r < state.row_count && r <= kLastRow; ++r) {
            const QString& v = t.cell(kValue, r);
            const QString& hi = t.cell(kMaximum, r);
            const QString& lo = t.cell(kMinimum, r);
            if (v.isEmpty() || hi.isEmpty() || lo.isEmpty()) continue;
            const QString where =
                "Device: " + name + "\r" + "Parameter " + QString::number(r) + " " + t.cell(kDescription, r);
            const auto value = integer_text::parse(v), max = integer_text::parse(hi), min = integer_text::parse(lo);
            if (!value || !max || !min) {
                // A value that is no number cannot be inside its limits.
                warnings << where + ": " + integer_text::conversion_error(!value ? v : !max ? hi : lo) + ".";
            } else if (*max < *value || *value < *min) {
                warnings << where + " outside from the limits.";
            }
        }
    };
    if (state.project_mode) {
        const int n = project_device_count(state);
        for (int i = 1; i <= n; ++i) {
            switch_device(state, i);
            check_shown(state.project_devices[i].name);
        }
        switch_device(state, state.chosen_device);
    } else {
        check_shown(state.project_devices[1].name);
    }
    for (const QString& w : warnings) state.dialogs.warning(w);
    const bool violation = !warnings.isEmpty();
    state.dialogs.message("Limit check is done");
    if (!violation) state.dialogs.information("All the parameters are inside the limits given.");
}
