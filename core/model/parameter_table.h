#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <bitset>
#include <vector>

// Rows 0..600 exist whatever the grid's row count says; row N holds parameter N.
constexpr int kLastRow = 600;
constexpr int kTableRows = kLastRow + 1;

// Columns of the parameter table.
enum Column : int {
    kNumber = 0,
    kLoaded = 1,  // as loaded from the file or read from the controller
    kValue = 2,   // the current value every page reads and edits
    kMaximum = 3,
    kMinimum = 4,
    kDescription = 5,
};

// The number text of row r ("1" .. "600"), made once: every load numbers every row.
const QString& row_number(int row);

class ParameterTable {
public:
    ParameterTable();

    // A cell outside the table reads as the empty text; a write there is dropped.
    const QString& cell(int column, int row) const;
    void set_cell(int column, int row, const QString& text);

    // The grid's row count (RowCount): 513 at start, set by every load.
    int rows() const { return rows_; }
    void set_rows(int rows);

    // A parameter is hexadecimal when its upper limit starts with "$".
    bool is_hex(int row) const { return cell(kMaximum, row).startsWith('$'); }
    // A row the reader takes as a parameter has both its limits; a row without them was
    // given by no file, and a save does not write it.
    bool holds_limits(int row) const { return !cell(kMaximum, row).isEmpty() && !cell(kMinimum, row).isEmpty(); }

    // Whether the row holds a value somebody gave: a line of the loaded file, or the
    // controller's value taken over. Only such rows are shown, typed into, saved and
    // uploaded; any other value of the row (the "0" a load puts into a row its file lacks)
    // nobody gave. A table that no load has filled yet restricts nothing.
    bool given(int row) const { return row >= 0 && row <= kLastRow && given_[row]; }
    void set_given(int row, bool on);

    void clear_row(int row);
    // Empties columns 1 to 5 of every row (column 1 stays when keep_loaded is set); no row
    // is given then.
    void clear_parameters(bool keep_loaded);

private:
    std::vector<std::array<QString, 6>> cells_;
    std::bitset<kTableRows> given_;
    int rows_ = 513;
    // No row below this one holds anything in columns 1 to 5: a clear stops there.
    int extent_ = 0;
};

// grid2: the last recorded value of every parameter, the change tracker's baseline.
class Baseline {
public:
    Baseline() : values_(kTableRows) {}
    const QString& at(int row) const;
    void set(int row, const QString& text);
    int rows() const { return rows_; }
    void set_rows(int rows) { rows_ = rows; }

private:
    std::vector<QString> values_;
    int rows_ = 513;
};

// One device's copy of rows 1..600: slot 1 the number text as read, 2 the current
// value, 3 the maximum, 4 the minimum, 5 the description. Beside them the device's own
// column 1 (as loaded from its file or read from the controller), which the table holds
// only while the device is shown: the diary's "From" and the comparison's reference.
class DeviceTable {
public:
    DeviceTable() : slots_(kTableRows) { given_.set(); }
    const QString& slot(int row, int slot) const;
    void set_slot(int row, int slot, const QString& text);
    const QString& loaded(int row) const;
    void set_loaded(int row, const QString& text);
    // As the parameter table's, for this device.
    bool given(int row) const { return row >= 1 && row <= kLastRow && given_[row]; }
    void set_given(int row, bool on);
    // Both limits, as the parameter table's.
    bool holds_limits(int row) const { return !slot(row, 3).isEmpty() && !slot(row, 4).isEmpty(); }
    // Empties every row; none is given then.
    void clear();

private:
    // Index 0 holds column 1; slots 1..5 as above.
    std::vector<std::array<QString, 6>> slots_;
    std::bitset<kTableRows> given_;
    // No row beyond this one was written since the last clear: a clear stops there.
    int extent_ = 0;
};

struct ProjectDevice {
    QString name;  // file name up to its first "."; an empty name ends the list
    QString path;
    // Rows this device's file gave; each device keeps its own, so a short file of one
    // device never limits what another device saves.
    int row_count = 0;
    // The file was refused: its table is not a copy of the file and is never saved over it.
    bool load_failed = false;
    // What its file holds, as last loaded or written: row by row the value of each row a
    // save writes. Empty while it has no file of its own (a device just added).
    QStringList file_values{};
};
