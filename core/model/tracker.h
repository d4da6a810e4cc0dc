#pragma once
#include <QString>

class AppState;

// The line the diary books for a changed parameter.
QString DiaryLine(const AppState& state, int row);

// Compares the current values with the last recorded ones and writes one diary line per
// changed parameter, in ascending order; a row still being typed into waits for the end
// of its entry. Run by Timer3 and, right after each store, by the operations that write
// into several devices.
void track_parameter_changes(AppState& state);

// Clears the diary and writes its date line; a load starts a new diary, so the next
// change never replaces a line of the old one.
void restart_diary(AppState& state);
