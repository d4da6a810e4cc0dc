#pragma once
#include <QList>
#include <QString>
#include <utility>

class AppState;

// The line the diary books for a changed parameter.
QString DiaryLine(const AppState& state, int row);

// Compares the current values with the last recorded ones and writes one diary line per
// changed parameter, in ascending order; a row still being typed into waits for the end
// of its entry. Run by Timer3 and, right after each store, by the operations that write
// into several devices.
void track_parameter_changes(AppState& state);

// The same, with each of the rows given booked from the text given in place of column 1:
// what the row held before a write that the tracker could not book as it happened.
void track_changes_from(AppState& state, const QList<std::pair<int, QString>>& from);

// Clears the diary and writes its date line; a load starts a new diary, so the next
// change never replaces a line of the old one.
void restart_diary(AppState& state);
