#include "core/model/parameter_table.h"

namespace {
const QString kEmpty;
bool in_table(int row) { return row >= 0 && row <= kLastRow; }
}  // namespace

ParameterTable::ParameterTable() : cells_(kTableRows) {}

const QString& ParameterTable::cell(int column, int row) const {
    if (!in_table(row) || column < 0 || column > 5)
        return kEmpty;
    return cells_[row][column];
}

void ParameterTable::set_cell(int column, int row, const QString& text) {
    if (in_table(row) && column >= 0 && column <= 5)
        cells_[row][column] = text;
}

void ParameterTable::set_rows(int rows) { rows_ = rows < 1 ? 1 : rows; }

void ParameterTable::clear_row(int row) {
    if (in_table(row))
        cells_[row] = {};
}

const QString& Baseline::at(int row) const { return in_table(row) ? values_[row] : kEmpty; }

void Baseline::set(int row, const QString& text) {
    if (in_table(row))
        values_[row] = text;
}

const QString& DeviceTable::slot(int row, int slot) const {
    if (row < 1 || row > kLastRow || slot < 1 || slot > 5)
        return kEmpty;
    return slots_[row][slot];
}

void DeviceTable::set_slot(int row, int slot, const QString& text) {
    if (row >= 1 && row <= kLastRow && slot >= 1 && slot <= 5)
        slots_[row][slot] = text;
}

void DeviceTable::clear() {
    for (auto& r : slots_)
        r = {};
}
