/*
 * Keeps the parameter table, the baseline and each device's table as fixed arrays of rows 0 to
 * 600, so rows the grid's count leaves out still hold their text. Every read out of range gives
 * the shared empty text and every write out of range is dropped. Each table records the highest
 * row it has written, so a clear only walks the rows that can hold anything.
 */
#include "core/model/parameter_table.h"

#include <algorithm>

namespace {
// One static empty text, so a reference returned for an out-of-range cell stays valid after the
// call.
const QString kEmpty;
bool in_table(int row) { return row >= 0 && row <= kLastRow; }
}  // namespace

const QString& row_number(int row) {
    static const std::vector<QString> numbers = [] {
        std::vector<QString> n(kTableRows);
        for (int r = 0; r < kTableRows; ++r) n[r] = QString::number(r);
        return n;
    }();
    return in_table(row) ? numbers[row] : kEmpty;
}

// Every row starts given, so a table no load has filled restricts nothing.
ParameterTable::ParameterTable() : cells_(kTableRows) { given_.set(); }

const QString& ParameterTable::cell(int column, int row) const {
    if (!in_table(row) || column < 0 || column > 5) return kEmpty;
    return cells_[row][column];
}

void ParameterTable::set_cell(int column, int row, const QString& text) {
    if (in_table(row) && column >= 0 && column <= 5) {
        cells_[row][column] = text;
        // Column 0 leaves extent_ alone: clears never empty the number column.
        if (column != kNumber && row > extent_) extent_ = row;
    }
}

void ParameterTable::set_rows(int rows) { rows_ = rows < 1 ? 1 : rows; }

void ParameterTable::set_given(int row, bool on) {
    if (in_table(row)) given_[row] = on;
}

void ParameterTable::clear_row(int row) {
    if (in_table(row)) cells_[row] = {};
}

void ParameterTable::clear_parameters(bool keep_loaded) {
    for (int r = 1; r <= extent_; ++r) {
        QString* row = cells_[r].data();
        for (int c = keep_loaded ? kValue : kLoaded; c <= kDescription; ++c) row[c].clear();
    }
    // With keep_loaded, column 1 still holds text up to extent_, so the bound must stay.
    if (!keep_loaded) extent_ = 0;
    given_.reset();
}

const QString& Baseline::at(int row) const { return in_table(row) ? values_[row] : kEmpty; }

void Baseline::set(int row, const QString& text) {
    if (in_table(row)) values_[row] = text;
}

const QString& DeviceTable::slot(int row, int slot) const {
    // Row 0 and slot 0 are out of reach here; slot 0 is read only through loaded().
    if (row < 1 || row > kLastRow || slot < 1 || slot > 5) return kEmpty;
    return slots_[row][slot];
}

void DeviceTable::set_slot(int row, int slot, const QString& text) {
    if (row >= 1 && row <= kLastRow && slot >= 1 && slot <= 5) {
        slots_[row][slot] = text;
        extent_ = std::max(extent_, row);
    }
}

const QString& DeviceTable::loaded(int row) const {
    if (row < 1 || row > kLastRow) return kEmpty;
    return slots_[row][0];
}

void DeviceTable::set_loaded(int row, const QString& text) {
    if (row >= 1 && row <= kLastRow) {
        slots_[row][0] = text;
        extent_ = std::max(extent_, row);
    }
}

void DeviceTable::set_given(int row, bool on) {
    if (row >= 1 && row <= kLastRow) given_[row] = on;
}

void DeviceTable::clear() {
    for (int r = 1; r <= extent_; ++r)
        for (QString& s : slots_[r]) s.clear();
    extent_ = 0;
    given_.reset();
}
