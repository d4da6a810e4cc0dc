/*
 * Keeps the diary of parameter changes. grid2 holds the last booked value of each row. Each
 * tracker run compares grid1's value column with grid2, books a line for every difference and then
 * copies the new value into grid2. Edit1 holds the parameter number of the last line booked, so
 * repeated changes to one parameter rewrite that line instead of adding lines. restart_diary
 * resets the diary and Edit1. track_changes_from swaps column 1 for one run so that the lines show
 * other "from" texts.
 */
#include "core/model/tracker.h"

#include "core/model/app_state.h"

#include <QDate>
#include <QLocale>

QString DiaryLine(const AppState& state, int row) {
    const ParameterTable& t = state.grid1;
    return state.current_device_name() + ": Par. " + t.cell(kNumber, row) + " changed. From " + t.cell(kLoaded, row) +
           " to " + t.cell(kValue, row);
}

void restart_diary(AppState& state) {
    state.diary = {"Parameters changed on date: " +
                   QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)};
    // With Edit1 back at "0", the next change appends a line after the date line instead of
    // rewriting a line.
    state.Edit1 = "0";
    emit state.diary_changed();
}

void track_parameter_changes(AppState& state) {
    QStringList& diary = state.diary;
    // "The last line" is the one that was last when the run started; the date line is
    // never replaced.
    const qsizetype last = diary.size() - 1;
    bool changed = false;
    for (int r = 1; r <= state.row_count && r <= kLastRow; ++r) {
        const QString& value = state.grid1.cell(kValue, r);
        // A row held by an open typed entry keeps its old grid2 value, so a later run books it
        // once the entry has let it go.
        if (value == state.grid2.at(r) || state.rows_in_entry.contains(r)) continue;
        changed = true;
        const int p = state.grid1.cell(kNumber, r).toInt();
        const int l = state.Edit1.toInt();
        const QString line = DiaryLine(state, r);
        auto add = [&] {
            diary.append(line);
            emit state.diary_line_added();
        };
        // A change appends a line when it is to another parameter, when the diary holds only the
        // date line, or when the saved index is no longer valid. Otherwise it rewrites the last
        // line for that same parameter.
        if (p != l || last < 1 || last >= diary.size()) {
            add();
            state.Edit1 = state.grid1.cell(kNumber, r);
        } else if (state.project_mode) {
            qsizetype written;
            if (state.current_device == state.last_line_device) {
                diary[last] = line;
                written = last;
            } else {
                add();
                written = diary.size() - 1;
            }
            // Back at the value the device had when it was last switched to: no change left.
            if (value == state.device_tables.at(state.current_device).slot(r, 2)) {
                diary.removeAt(written);
                // The line is gone, so the next change to this parameter appends a line again.
                state.Edit1 = "0";
            }
        } else {
            diary[last] = line;
        }
        state.last_line_device = state.current_device;
        // grid2 takes the new value, so the same difference is never booked twice.
        state.grid2.set(r, value);
    }
    if (changed) emit state.diary_changed();
}

void track_changes_from(AppState& state, const QList<std::pair<int, QString>>& from) {
    QStringList loaded;
    for (const auto& [row, text] : from) {
        loaded << state.grid1.cell(kLoaded, row);
        state.grid1.set_cell(kLoaded, row, text);
    }
    track_parameter_changes(state);
    // Column 1 gets back the texts it held before, so only the diary lines see the texts that were
    // put in its place.
    for (qsizetype i = 0; i < from.size(); ++i) state.grid1.set_cell(kLoaded, from[i].first, loaded[i]);
}
