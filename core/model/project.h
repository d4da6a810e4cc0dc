#pragma once
#include "core/model/parameter_file.h"

#include <QString>
#include <QStringList>

class AppState;

// A project: one parameter file per device of a plant, at most 23 devices.
constexpr int kMaxProjectDevices = 23;

// Shows device n in the parameter table: the shown device is settled first (below), then
// its values go back into its device table and device n's come in, its own column 1 (as
// loaded or read) included.
void switch_device(AppState& state, int n);

// Before the table leaves the shown device, or a command reads it to write or copy it:
// every entry still open in a field ends against it, with its boxes, and the tracker books
// its changes not yet booked, to it, so that no switch makes them the baseline unbooked.
void settle_shown_device(AppState& state);

// Its first half: every entry still open in a field ends, with its boxes, and nothing is
// booked. What a load replaces needs no more.
void end_open_entries(AppState& state);

// A download writes the shown device's rows block by block, so the table keeps it while a
// transfer runs: true, with the message that says so, when one runs.
bool transfer_keeps_shown_device(AppState& state);

// The devices' entries 1 up to the first empty name, at most 23.
int project_device_count(const AppState& state);

// The names of the devices whose files were refused when the project was loaded.
QStringList failed_devices(const AppState& state);

// The parameter files of a project folder in name order; those beyond 23 in *left_out.
QStringList project_files(const QString& folder, QStringList* left_out = nullptr);

// "Load file": path becomes the only device, shown with the tracker running. A file the
// reader refuses changes nothing: the loaded table, the diary and the mode stay.
LoadResult load_single_file(AppState& state, const QString& path);
// The same from the file's bytes, read elsewhere.
LoadResult load_single_file(AppState& state, const QString& path, const QByteArray& bytes);

// Loads every device of the folder. False when the folder holds no parameter file: the
// table then keeps what it held, but the diary starts anew and a project ends, leaving its
// shown device as the one loaded.
bool load_project(AppState& state, const QString& folder);

// "Accept device": a new device with the shown device's values. True when added.
bool add_device(AppState& state, const QString& name);

// Writes every device to its own file ("Save data" in a project); a device whose file
// could not be read is not written over. Switches back to the chosen device. One box
// tells of every file not written; true when each device's file was written.
bool save_project(AppState& state);

// Writes every device as its name + ".kdx" into folder; the path of each device written
// then points there, that of a device not written stays. Refused when two devices would
// write the same file. True when every device was written.
bool save_project_as(AppState& state, const QString& folder);

// "Save data" after a single load, into path: the entry being typed ends first. True when
// written; its box says why not.
bool save_single_file(AppState& state, const QString& path);

// The devices whose values differ from what their files hold, as last loaded or written
// (a device just added has no file yet); the entry being typed ends and is booked first.
// Devices whose files could not be read are not among them: no save writes them.
QStringList unsaved_devices(AppState& state);

// "Check limits" over every device of a project, or the loaded table.
void check_all_limits(AppState& state);
