#include "core/model/parameter_file.h"

#include "core/model/app_state.h"
#include "core/model/codec.h"
#include "core/model/integer_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

namespace {

const QString kValidDescriptions[4] = {
    " ANSI 50: Instantaneous Overcurrent (Step 1)[%]",
    " ANSI 37: Underload PREALARM [%]",
    " Startfailure [s]",
    " Stopfailure -Function",
};
constexpr int kValidRows[4] = {1, 61, 83, 144};

// Blanks and control characters, as the file's fields are trimmed.
QString trimmed(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= ' ') ++b;
    while (e > b && s[e - 1].unicode() <= ' ') --e;
    return s.mid(b, e - b).toString();
}

// CR LF, LF and a lone CR all end a line; a break after the last line adds none.
QStringList split_lines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.append(text.mid(start, i - start));
            if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < n) lines.append(text.mid(start));
    return lines;
}

// The parameter number: any decimal number, rounded to the nearest integer with halves
// to the even neighbour. 0 when it is none.
int parameter_number(const QString& text) {
    bool ok = false;
    const double v = text.toDouble(&ok);  // C locale: "." is the separator
    if (!ok || !std::isfinite(v)) return 0;
    const double r = std::nearbyint(v);  // the default rounding mode rounds halves to even
    if (r < 1 || r > kLastRow) return 0;
    return static_cast<int>(r);
}

QString hex_cell(int v) { return "$" + integer_text::hex4(v); }

struct Parsed {
    int number = 0;
    QString value, maximum, minimum, description;
    bool has_description = false;
};

// Returns false when the line is not a parameter line; such lines are skipped.
bool split_parameter_line(const QString& line, Parsed& p) {
    const qsizetype c1 = line.indexOf(',');
    if (c1 < 0) return false;
    p.number = parameter_number(trimmed(QStringView(line).left(c1)));
    if (p.number == 0) return false;
    const qsizetype c2 = line.indexOf(',', c1 + 1);
    if (c2 < 0) return false;
    p.value = trimmed(QStringView(line).mid(c1 + 1, c2 - c1 - 1));
    if (p.value.isEmpty()) return false;
    const qsizetype c3 = line.indexOf(',', c2 + 1);
    if (c3 < 0) return false;
    p.maximum = trimmed(QStringView(line).mid(c2 + 1, c3 - c2 - 1));
    if (p.maximum.isEmpty()) return false;
    const qsizetype semi = line.indexOf(';', c3 + 1);
    if (semi >= 0) {
        p.minimum = trimmed(QStringView(line).mid(c3 + 1, semi - c3 - 1));
        p.description = line.mid(semi + 1);
        p.has_description = true;
    } else {
        p.minimum = trimmed(QStringView(line).mid(c3 + 1));
    }
    return !p.minimum.isEmpty();
}

bool is_comment(const QString& line) { return line.isEmpty() || line.startsWith(';'); }

QString file_name_upper(const QString& path) { return QFileInfo(path).fileName().toUpper(); }

// The file beside path whose name matches name ignoring case, or empty.
QString sibling_ignoring_case(const QString& path, const QString& name) {
    const QDir dir = QFileInfo(path).absoluteDir();
    if (dir.exists(name)) return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    return {};
}

void read_device_name(AppState& state, const QString& path) {
    const QString name_file = sibling_ignoring_case(path, "DEVICE_NAME.TXT");
    if (name_file.isEmpty()) return;
    QFile f(name_file);
    if (!f.open(QIODevice::ReadOnly)) {
        state.dialogs.error("Cannot open file \"" + name_file + "\". " + f.errorString());
        return;
    }
    const QStringList lines = split_lines(codec::from_1252(f.readAll()));
    if (!lines.isEmpty()) state.stored_device_name = lines.last();
}

// A row whose value or limits the reader would refuse, or 0 when every row reads back.
// text receives the offending cell.
int unreadable_row(const AppState& state, bool value_or_loaded, QString* text) {
    const ParameterTable& t = state.grid1;
    for (int r = 1; r < t.rows() && r <= kLastRow; ++r) {
        if (t.cell(kMaximum, r).isEmpty() || t.cell(kMinimum, r).isEmpty())
            continue;  // no parameter in this row; the reader skips it again
        QString value = t.cell(kValue, r);
        if (value_or_loaded && value.isEmpty()) value = t.cell(kLoaded, r);
        for (const QString& cell : {value, t.cell(kMaximum, r), t.cell(kMinimum, r)}) {
            if (!integer_text::parse(cell)) {
                *text = cell;
                return r;
            }
        }
    }
    return 0;
}

QByteArray file_text(const AppState& state, bool value_or_loaded) {
    const ParameterTable& t = state.grid1;
    QString out;
    for (int r = 1; r < t.rows() && r <= kLastRow; ++r) {
        QString value = t.cell(kValue, r);
        if (value_or_loaded && value.isEmpty()) value = t.cell(kLoaded, r);
        out += t.cell(kNumber, r) + "," + value + "," + t.cell(kMaximum, r) + "," +
               t.cell(kMinimum, r) + ";" + t.cell(kDescription, r) + "\r\n";
    }
    return codec::to_1252(out);
}

// Writes whole or not at all: a failed write leaves the old file as it was.
bool write_file(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

bool refuse_unreadable(AppState& state, const QString& path, bool value_or_loaded) {
    QString text;
    const int row = unreadable_row(state, value_or_loaded, &text);
    if (row == 0) return false;
    state.dialogs.information("Parameter " + QString::number(row) + ": " +
                              integer_text::conversion_error(text) + ". The file " + path +
                              " was not written.");
    return true;
}

}  // namespace

bool is_valid_source(const AppState& state) {
    for (int i = 0; i < 4; ++i)
        if (state.grid1.cell(kDescription, kValidRows[i]) != kValidDescriptions[i]) return false;
    return true;
}

LoadResult load_parameter_file(AppState& state, int d) {
    const QString path = state.parameter_file_path;
    const QString name = file_name_upper(path);

    if (name == "EEPREG.KDX") read_device_name(state, path);

    if (!name.contains(".KDX")) {
        state.dialogs.information("This file is not a parameter-file");
        return {200, LoadStatus::NotParameterFile};
    }
    QFile file(path);
    if (!file.exists()) return {0, LoadStatus::Missing};
    if (!file.open(QIODevice::ReadOnly)) {
        state.dialogs.error("Cannot open file \"" + path + "\". " + file.errorString());
        return {0, LoadStatus::CannotOpen};
    }
    const QByteArray bytes = file.readAll();
    file.close();
    return read_parameter_text(state, d, bytes);
}

LoadResult read_parameter_text(AppState& state, int d, const QByteArray& bytes) {
    const QStringList lines = split_lines(codec::from_1252(bytes));

    // Read into copies and take them only once the whole file has been read, and clear
    // every row first, so nothing of the file loaded before stays behind.
    ParameterTable table = state.grid1;
    DeviceTable device;
    const bool keep_loaded = state.link.device_connected;
    for (int r = 1; r <= kLastRow; ++r) {
        for (int c = kLoaded; c <= kDescription; ++c)
            if (c != kLoaded || !keep_loaded) table.set_cell(c, r, {});
    }

    int highest = 0;
    for (const QString& line : lines) {
        if (is_comment(line)) continue;
        Parsed p;
        if (!split_parameter_line(line, p)) continue;
        const auto value = integer_text::parse(p.value);
        const auto maximum = integer_text::parse(p.maximum);
        const auto minimum = integer_text::parse(p.minimum);
        if (!value || !maximum || !minimum) {
            state.dialogs.information("The parameter source file is bad");
            return {200, LoadStatus::Bad};
        }
        const int n = p.number;
        highest = std::max(highest, n);
        if (p.maximum.startsWith('$')) {
            const QString v = hex_cell(*value), hi = hex_cell(*maximum), lo = hex_cell(*minimum);
            table.set_cell(kLoaded, n, v);
            table.set_cell(kValue, n, v);
            table.set_cell(kMaximum, n, hi);
            table.set_cell(kMinimum, n, lo);
            table.set_cell(kDescription, n, p.description);
            // A hex line without description is kept in the device table as well, so the
            // copy into the table does not turn its value into "0".
            device.set_slot(n, 1, v);
            device.set_slot(n, 2, v);
            device.set_slot(n, 3, hi);
            device.set_slot(n, 4, lo);
            device.set_slot(n, 5, p.description);
        } else {
            if (!p.has_description || !keep_loaded) table.set_cell(kLoaded, n, p.value);
            if (!p.has_description) table.set_cell(kValue, n, p.value);
            table.set_cell(kMaximum, n, p.maximum);
            table.set_cell(kMinimum, n, p.minimum);
            table.set_cell(kDescription, n, p.description);
            device.set_slot(n, 1, trimmed(QStringView(line).left(line.indexOf(','))));
            device.set_slot(n, 2, p.value);
            device.set_slot(n, 3, p.maximum);
            device.set_slot(n, 4, p.minimum);
            device.set_slot(n, 5, p.description);
        }
    }

    state.grid1 = table;
    state.device_tables.at(d) = device;
    state.link.reset_transfer();

    const int count = std::min<int>(kTableRows, std::max<int>(lines.size(), highest + 1));

    const bool valid = is_valid_source(state);
    state.source_valid = valid;
    if (!valid)
        state.dialogs.warning("The parameter source is not valid, therefore only List mode is avaible.");
    state.file_loaded = true;
    emit state.source_checked(valid);

    for (int r = 1; r <= state.row_count && r <= kLastRow; ++r)
        state.grid2.set(r, state.grid1.cell(kValue, r));
    return {count, LoadStatus::Loaded};
}

bool save_parameter_file(AppState& state, const QString& path) {
    if (refuse_unreadable(state, path, false)) return false;
    state.save_file_path = path;
    if (!write_file(path, file_text(state, false))) {
        state.dialogs.information("Error while writing" + path);
        return false;
    }
    return true;
}

UploadFileResult write_upload_file(AppState& state, bool* existed) {
    const QString path = state.save_file_path;
    const bool exists = QFileInfo::exists(path);
    if (existed) *existed = exists;
    if (exists &&
        !state.dialogs.ask_yes_no("Tarvelo", "The file \r" + path + "\r" +
                                                 "exists already. Would you override it?"))
        return UploadFileResult::Skipped;
    if (refuse_unreadable(state, path, true)) return UploadFileResult::Failed;
    if (!write_file(path, file_text(state, true))) {
        state.dialogs.information("Error while writing " + path);
        return UploadFileResult::Failed;
    }
    return UploadFileResult::Written;
}

QString file_base_name(const QString& path) { return QFileInfo(path).completeBaseName(); }
