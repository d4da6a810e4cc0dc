#include "core/model/parameter_file.h"

#include "core/model/app_state.h"
#include "core/model/codec.h"
#include "core/model/integer_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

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
QStringView trimmed(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= ' ') ++b;
    while (e > b && s[e - 1].unicode() <= ' ') --e;
    return s.mid(b, e - b);
}

// CR LF, LF and a lone CR all end a line; a break after the last line adds none. The
// lines are views into text.
QList<QStringView> split_lines(QStringView text) {
    QList<QStringView> lines;
    const QChar* const begin = text.data();
    const QChar* const end = begin + text.size();
    const QChar* start = begin;
    for (const QChar* c = begin; c < end; ++c) {
        if (*c != u'\r' && *c != u'\n') continue;
        lines.append(QStringView(start, c));
        if (*c == u'\r' && c + 1 < end && c[1] == u'\n') ++c;
        start = c + 1;
    }
    if (start < end) lines.append(QStringView(start, end));
    return lines;
}

// The parameter number: any decimal number, rounded to the nearest integer with halves
// to the even neighbour. 0 when it is none.
int parameter_number(QStringView text) {
    bool ok = false;
    const double v = text.toDouble(&ok);  // C locale: "." is the separator
    if (!ok || !std::isfinite(v)) return 0;
    const double r = std::nearbyint(v);  // the default rounding mode rounds halves to even
    if (r < 1 || r > kLastRow) return 0;
    return static_cast<int>(r);
}

QString hex_cell(int v) { return "$" + integer_text::hex4(v); }

// A parameter line's fields, as views into the file's text.
struct Parsed {
    int number = 0;
    QStringView number_text, value, maximum, minimum, description;
    bool has_description = false;
};

// Returns false when the line is not a parameter line; such lines are skipped.
bool split_parameter_line(QStringView line, Parsed& p) {
    const qsizetype c1 = line.indexOf(u',');
    if (c1 < 0) return false;
    p.number_text = trimmed(line.left(c1));
    p.number = parameter_number(p.number_text);
    if (p.number == 0) return false;
    const qsizetype c2 = line.indexOf(u',', c1 + 1);
    if (c2 < 0) return false;
    p.value = trimmed(line.mid(c1 + 1, c2 - c1 - 1));
    if (p.value.isEmpty()) return false;
    const qsizetype c3 = line.indexOf(u',', c2 + 1);
    if (c3 < 0) return false;
    p.maximum = trimmed(line.mid(c2 + 1, c3 - c2 - 1));
    if (p.maximum.isEmpty()) return false;
    const qsizetype semi = line.indexOf(u';', c3 + 1);
    if (semi >= 0) {
        p.minimum = trimmed(line.mid(c3 + 1, semi - c3 - 1));
        p.description = line.mid(semi + 1);
        p.has_description = true;
    } else {
        p.minimum = trimmed(line.mid(c3 + 1));
    }
    return !p.minimum.isEmpty();
}

bool is_comment(QStringView line) { return line.isEmpty() || line.startsWith(u';'); }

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
    const QString text = codec::from_1252(f.readAll());
    const QList<QStringView> lines = split_lines(text);
    if (!lines.isEmpty()) state.stored_device_name = lines.last().toString();
}

const QString& written_value(const ParameterTable& t, int r, bool value_or_loaded) {
    const QString& value = t.cell(kValue, r);
    return value_or_loaded && value.isEmpty() ? t.cell(kLoaded, r) : value;
}

// A row whose value or limits the reader would refuse, or 0 when every row reads back.
// text receives the offending cell.
int unreadable_row(const AppState& state, bool value_or_loaded, QString* text) {
    const ParameterTable& t = state.grid1;
    for (int r = 1; r < t.rows() && r <= kLastRow; ++r) {
        if (!t.holds_limits(r)) continue;
        const QString& value = written_value(t, r, value_or_loaded);
        if (!save_takes_value(t, r, value)) {
            *text = value;
            return r;
        }
        for (const QString* limit : {&t.cell(kMaximum, r), &t.cell(kMinimum, r)}) {
            if (!integer_text::parse(*limit)) {
                *text = *limit;
                return r;
            }
        }
    }
    return 0;
}

QByteArray file_text(const AppState& state, bool value_or_loaded) {
    const ParameterTable& t = state.grid1;
    QString out;
    out.reserve(t.rows() * 64);
    for (int r = 1; r < t.rows() && r <= kLastRow; ++r) {
        if (!t.holds_limits(r)) continue;
        for (const QString* cell : {&t.cell(kNumber, r), &written_value(t, r, value_or_loaded), &t.cell(kMaximum, r)}) {
            out += *cell;
            out += u',';
        }
        out += t.cell(kMinimum, r);
        out += u';';
        out += t.cell(kDescription, r);
        out += u"\r\n";
    }
    return codec::to_1252(out);
}

enum class Written { Done, Refused, Failed };

struct Outcome {
    Written written;
    QString reason;  // why not, for the user
};

// The one writer of the file format, into a file or into memory. A table with a value
// or limit that would not read back, or without a parameter, writes nothing: an empty
// file would stand where a person's file was. out is opened only once the table has
// passed.
Outcome write_table(AppState& state, QIODevice& out, bool value_or_loaded) {
    QString text;
    if (const int row = unreadable_row(state, value_or_loaded, &text); row != 0)
        return {Written::Refused, integer_text::conversion_error(row, text)};
    // Only a row that holds a parameter writes a line: no bytes, no parameter.
    const QByteArray bytes = file_text(state, value_or_loaded);
    if (bytes.isEmpty()) return {Written::Refused, "The table holds no parameter"};
    if (!out.isOpen() && !out.open(QIODevice::WriteOnly)) return {Written::Failed, out.errorString()};
    if (out.write(bytes) != bytes.size()) return {Written::Failed, out.errorString()};
    return {Written::Done, {}};
}

// Through QSaveFile: a failed write leaves the old file as it was.
Outcome write_file(AppState& state, const QString& path, bool value_or_loaded) {
    QSaveFile f(path);
    const Outcome o = write_table(state, f, value_or_loaded);
    if (o.written != Written::Done) {
        f.cancelWriting();
        return o;
    }
    if (!f.commit()) return {Written::Failed, f.errorString()};
    return o;
}

std::optional<SaveFailure> failure(const Outcome& o, const QString& path) {
    if (o.written == Written::Done) return std::nullopt;
    return SaveFailure{path, o.reason, o.written == Written::Refused};
}

// A file saved by a modern editor may begin with a UTF-8 byte-order mark, and its text
// is then UTF-8. It is read as such where that loses nothing on the next save, else
// byte for byte as Windows-1252, so a save gives back the bytes that were read.
QString file_characters(const QByteArray& bytes) {
    static const QByteArray bom("\xEF\xBB\xBF");
    if (!bytes.startsWith(bom)) return codec::from_1252(bytes);
    const QByteArray rest = bytes.mid(bom.size());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(rest);
    if (!utf8.hasError() && codec::encodable_1252(text)) return text;
    return codec::from_1252(rest);
}

}  // namespace

bool save_takes_value(const ParameterTable& table, int r, const QString& text) {
    return !table.holds_limits(r) || integer_text::parse(text).has_value();
}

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
    const QString text = file_characters(bytes);
    const QList<QStringView> lines = split_lines(text);

    // Every line is read and converted before a row is written, so a refused file leaves
    // the table as it was.
    struct Line {
        Parsed p;
        int value, maximum, minimum;
    };
    std::vector<Line> read;
    read.reserve(lines.size());
    int highest = 0;
    for (QStringView line : lines) {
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
        highest = std::max(highest, p.number);
        read.push_back({p, *value, *maximum, *minimum});
    }
    // A memo or any other file named so: taken, it would be saved back as an empty file.
    if (read.empty()) return {200, LoadStatus::NoParameters};

    // Every row is cleared first, so nothing of the file loaded before stays behind.
    ParameterTable& table = state.grid1;
    DeviceTable& device = state.device_tables.at(d);
    device.clear();
    const bool keep_loaded = state.link.device_connected;
    table.clear_parameters(keep_loaded);
    for (const Line& l : read) {
        const Parsed& p = l.p;
        const int n = p.number;
        const QString description = p.description.toString();
        if (p.maximum.startsWith(u'$')) {
            const QString v = hex_cell(l.value), hi = hex_cell(l.maximum), lo = hex_cell(l.minimum);
            table.set_cell(kLoaded, n, v);
            table.set_cell(kValue, n, v);
            table.set_cell(kMaximum, n, hi);
            table.set_cell(kMinimum, n, lo);
            table.set_cell(kDescription, n, description);
            // A hex line without description is kept in the device table as well, so the
            // copy into the table does not turn its value into "0".
            device.set_slot(n, 1, v);
            device.set_slot(n, 2, v);
            device.set_slot(n, 3, hi);
            device.set_slot(n, 4, lo);
            device.set_slot(n, 5, description);
        } else {
            const QString v = p.value.toString(), hi = p.maximum.toString(), lo = p.minimum.toString();
            if (!p.has_description || !keep_loaded) table.set_cell(kLoaded, n, v);
            if (!p.has_description) table.set_cell(kValue, n, v);
            table.set_cell(kMaximum, n, hi);
            table.set_cell(kMinimum, n, lo);
            table.set_cell(kDescription, n, description);
            device.set_slot(n, 1, p.number_text.toString());
            device.set_slot(n, 2, v);
            device.set_slot(n, 3, hi);
            device.set_slot(n, 4, lo);
            device.set_slot(n, 5, description);
        }
        table.set_given(n, true);
        device.set_given(n, true);
    }

    // The device keeps its own column 1; the table shows it while the device is shown.
    for (int r = 1; r <= (keep_loaded ? kLastRow : highest); ++r) device.set_loaded(r, table.cell(kLoaded, r));
    state.link.reset_transfer();

    const int count = std::min<int>(kTableRows, std::max<int>(lines.size(), highest + 1));

    const bool valid = is_valid_source(state);
    state.source_valid = valid;
    if (!valid) state.dialogs.warning("The parameter source is not valid, therefore only List mode is avaible.");
    state.file_loaded = true;
    emit state.source_checked(valid);

    for (int r = 1; r <= state.row_count && r <= kLastRow; ++r) state.grid2.set(r, state.grid1.cell(kValue, r));
    return {count, LoadStatus::Loaded};
}

QString save_failures_text(const QList<SaveFailure>& failures, const QString& lead) {
    QStringList lines;
    for (qsizetype i = 0; i < failures.size(); ++i) {
        const SaveFailure& f = failures[i];
        if (f.refused) {
            lines << f.reason + ". The file " + f.path + " was not written.";
            continue;
        }
        lines << lead + f.path;
        const bool next_shares =
            i + 1 < failures.size() && !failures[i + 1].refused && failures[i + 1].reason == f.reason;
        if (!next_shares) lines << f.reason;
    }
    return lines.join('\n');
}

std::optional<SaveFailure> write_parameter_file(AppState& state, const QString& path) {
    const auto failed = failure(write_file(state, path, false), path);
    // The file the next upload writes: one that holds the table.
    if (!failed) state.save_file_path = path;
    return failed;
}

bool save_parameter_file(AppState& state, QIODevice& out, const QString& name) {
    const auto failed = failure(write_table(state, out, false), name);
    if (failed) state.dialogs.information(save_failures_text({*failed}));
    return !failed;
}

bool save_parameter_file(AppState& state, const QString& path) {
    const auto failed = write_parameter_file(state, path);
    if (failed) state.dialogs.information(save_failures_text({*failed}));
    return !failed;
}

QString default_upload_file(const AppState& state) { return QDir(state.start_dir).filePath("eepreg.kdx"); }

QString upload_file_path(const AppState& state) {
    // A project save leaves save_file_path at the last device it wrote: another device's.
    if (state.project_mode) return state.project_devices.at(state.grid_device).path;
    return state.save_file_path;
}

UploadFileResult write_upload_file(AppState& state, bool* existed) {
    const QString path = upload_file_path(state);
    const bool exists = QFileInfo::exists(path);
    if (existed) *existed = exists;
    if (exists &&
        !state.dialogs.ask_yes_no("Tarvelo", "The file \r" + path + "\r" + "exists already. Would you override it?"))
        return UploadFileResult::Skipped;
    if (const auto failed = failure(write_file(state, path, true), path)) {
        state.dialogs.information(save_failures_text({*failed}, "Error while writing "));
        return UploadFileResult::Failed;
    }
    // The device's own file holds what is uploaded now.
    if (path == state.project_devices.at(state.grid_device).path) state.note_file_holds_values(state.grid_device);
    return UploadFileResult::Written;
}

QString file_base_name(const QString& path) { return QFileInfo(path).completeBaseName(); }
