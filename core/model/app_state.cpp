/*
 * Keeps the program's shared state and the one path through which values reach the table.
 * store_parameter_value runs store_quietly, which checks the text by decimal or hexadecimal rules,
 * writes column kValue of grid1 and emits value_stored; the caller then shows any message and
 * checks the row's limits unless skip_limit_check is set. The conversion helpers report a failure
 * through dialogs and return nothing, so callers only end the operation. Acts on rows get numbers
 * from one running count, and loading a device clears its own. values_to_save and each
 * ProjectDevice's file snapshot together decide whether a device holds unsaved values.
 */
#include "core/model/app_state.h"

#include "core/model/integer_text.h"

#include <QRegularExpression>
#include <algorithm>

namespace {
const QString kInvalidValue =
    "This value is invalid and will not be accepted!\r"
    "For the last correct value you have to refresh the page \r"
    "or look in the memo!";

// What a decimal parameter takes from the hex path: "$" and one to four hexadecimal
// digits; with the hex flag also digits without a sign, or nothing, as the decimal path
// lets an emptied field pass. A sign is what the hex path reports as invalid.
bool hex_path_number(const QString& text, bool hex) {
    static const QRegularExpression dollar("^\\$[0-9A-F]{1,4}$");
    static const QRegularExpression digits("^[0-9]+$");
    if (dollar.match(text).hasMatch()) return true;
    if (!hex) return false;
    // Digits alone must also parse as an integer, so "3000000000" matches the pattern but is
    // refused because it exceeds the 32-bit range.
    return text.isEmpty() || (digits.match(text).hasMatch() && integer_text::parse(text).has_value());
}
}  // namespace

void LinkState::reset_transfer() {
    transfer_running = false;
    last_write_frame.clear();
    rx_hex_buffer.clear();
    rx_text.clear();
    rx_hex_length = 0;
    transfer_offset = 0;
}

AppState::AppState(Dialogs& d, QObject* parent) : QObject(parent), dialogs(d) {
    Timer3.setInterval(1000);
    // Rows 1..200 are numbered at start; copy_device_to_grid renumbers every row it copies.
    for (int r = 1; r <= 200; ++r) grid1.set_cell(kNumber, r, row_number(r));
}

void AppState::start_tracker() {
    // QTimer::start on an active timer restarts it and pushes its next tick back, so a running
    // tracker is left alone.
    if (!Timer3.isActive()) Timer3.start();
}

std::optional<int> AppState::to_integer(const QString& text) {
    const auto v = integer_text::parse(text);
    // The error is shown here, so callers only test for an empty result.
    if (!v) dialogs.error(integer_text::conversion_error(text));
    return v;
}

std::optional<int> AppState::to_integer(int n, const QString& text) {
    const auto v = integer_text::parse(text);
    if (!v) dialogs.error(integer_text::conversion_error(n, text));
    return v;
}

int AppState::store_parameter_value(const QString& text, int n, bool hex) {
    const StoreVerdict v = store_quietly(text, n, hex);
    if (!v.message.isEmpty()) dialogs.message(v.message);
    if (v.checks_limits && !skip_limit_check) check_parameter_limits(n);
    return 0;
}

AppState::StoreVerdict AppState::store_quietly(const QString& text, int n, bool hex) {
    StoreVerdict v;
    // Decimal path: checks_limits is true even when the text is refused, so the limit check still
    // runs on the row's old value.
    if (!hex && !text.contains('$')) {
        v = {is_valid_decimal(text), text, {}, true};
        // "n.a." is refused without a box, since it is the text shown over rows nobody gave.
        if (!v.stores && text != "n.a.") v.message = kInvalidValue;
    } else {
        // Lower-case a..f are raised first so the test and the stored text agree: "$1a" is stored
        // as "$1A".
        v.text = upper_case_hex(text);
        const QString report = is_valid_hex(v.text) ? QString() : invalid_hex_report(v.text);
        if (grid1.is_hex(n)) {
            // A hex parameter stores the text even when its characters are invalid; their report
            // becomes the message, and no limit check follows.
            v = {true, v.text, report, false};
        } else {
            // A decimal parameter: text that is no number never reaches the table.
            v.stores = hex_path_number(v.text, hex);
            // "$12345" has valid characters but five digits, so its report is empty and the
            // general kInvalidValue text is shown.
            if (!v.stores && text != "n.a.") v.message = report.isEmpty() ? kInvalidValue : report;
        }
    }
    // The cell is written before the caller shows its box or checks the limits, so both see the
    // new value.
    if (v.stores) {
        grid1.set_cell(kValue, n, v.text);
        emit value_stored(n, v.text);
    }
    return v;
}

// Only the characters are tested: "", "-" and "1-2" all pass.
bool AppState::is_valid_decimal(const QString& text) {
    for (QChar c : text)
        if (c != '-' && !(c >= '0' && c <= '9')) return false;
    return true;
}

bool AppState::is_valid_hex(const QString& text) {
    for (QChar c : text)
        if (c != '$' && !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'F')) return false;
    return true;
}

QString AppState::invalid_hex_report(const QString& text) { return "Parameter " + text + ": This value is invalid"; }

QString AppState::upper_case_hex(const QString& text) {
    QString out = text;
    // Only ASCII a..f are raised; "$1g" keeps its "g" and fails is_valid_hex.
    for (QChar& c : out)
        if (c >= 'a' && c <= 'f') c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

void AppState::check_parameter_limits(int n) {
    const QString& value = grid1.cell(kValue, n);
    const QString& maximum = grid1.cell(kMaximum, n);
    const QString& minimum = grid1.cell(kMinimum, n);
    // A row without a value or without both limits, or with a lone "-", is skipped without a box.
    if (value.isEmpty() || value == "-" || maximum.isEmpty() || minimum.isEmpty()) return;
    // The first text that does not convert shows its error and ends the check, so at most one box
    // appears.
    const auto v = to_integer(value);
    if (!v) return;
    const auto hi = to_integer(maximum);
    if (!hi) return;
    const auto lo = to_integer(minimum);
    if (!lo) return;
    // The limits are inclusive: with 0...100, a value of 100 passes and 101 warns.
    if (*hi < *v || *v < *lo)
        dialogs.warning("Parameter " + QString::number(n) + " " + grid1.cell(kDescription, n) +
                        " outside from the limits (" + minimum + "..." + maximum + ").");
}

void AppState::note_act(int n) {
    // Rows outside 1..kLastRow and devices outside 1..size-1 are not booked.
    if (n < 1 || n > kLastRow || grid_device < 1 || grid_device >= int(device_tables.size())) return;
    // Sized on first use for every device, then indexed by device × kTableRows + row.
    if (row_acts_.empty()) row_acts_.resize(device_tables.size() * kTableRows);
    // Pre-increment makes the first act 1, so 0 can mean "no act".
    row_acts_[size_t(grid_device) * kTableRows + size_t(n)] = ++acts_;
}

quint64 AppState::last_act(int n) const {
    if (row_acts_.empty() || n < 1 || n > kLastRow || grid_device < 1 || grid_device >= int(device_tables.size()))
        return 0;
    return row_acts_[size_t(grid_device) * kTableRows + size_t(n)];
}

void AppState::copy_device_to_grid(int d) {
    DeviceTable& table = device_tables.at(d);
    // Only device d's block of acts is zeroed; the other devices keep theirs.
    if (!row_acts_.empty()) std::fill_n(row_acts_.begin() + std::ptrdiff_t(d) * kTableRows, kTableRows, quint64(0));
    // Copying stops at row_count or kLastRow, whichever is lower.
    for (int r = 1; r <= row_count && r <= kLastRow; ++r) {
        // The empty slot becomes "0" in the device table itself, not just in the grid.
        if (table.slot(r, 2).isEmpty()) table.set_slot(r, 2, QStringLiteral("0"));
        grid1.set_cell(kValue, r, table.slot(r, 2));
        // The "0" of a row the file lacks is nobody's value: column 1 keeps what it holds.
        if (!project_mode && table.given(r)) {
            grid1.set_cell(kLoaded, r, grid1.cell(kValue, r));
            table.set_loaded(r, grid1.cell(kLoaded, r));
        }
        grid2.set(r, grid1.cell(kValue, r));
        grid1.set_cell(kNumber, r, row_number(r));
    }
}

QStringList AppState::values_to_save(int d) const {
    // Index 0 and rows without limits stay empty, so equal lists mean the same rows hold the same
    // values.
    QStringList values(kTableRows);
    const DeviceTable& table = device_tables.at(d);
    // The shown device is read from grid1, where edits land; the other devices are read from slot
    // 2 of their table.
    const bool shown = d == grid_device;
    for (int r = 1; r <= kLastRow; ++r) {
        if (shown ? grid1.holds_limits(r) : table.holds_limits(r))
            values[r] = shown ? grid1.cell(kValue, r) : table.slot(r, 2);
    }
    return values;
}

void AppState::note_file_holds_values(int d) { project_devices.at(d).file_values = values_to_save(d); }

bool AppState::holds_unsaved_values(int d) const {
    const ProjectDevice& device = project_devices.at(d);
    // A device with no snapshot taken counts as unsaved.
    return device.file_values.isEmpty() || device.file_values != values_to_save(d);
}

QString AppState::current_device_name() const {
    // A current_device out of range gives an empty name.
    if (current_device < 1 || current_device >= int(project_devices.size())) return {};
    return project_devices[current_device].name;
}
