#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class AppState;
class ParameterTable;
class QIODevice;

// A parameter source file (".kdx"): Windows-1252 text, CR LF, one line per parameter:
//   number "," value "," maximum "," minimum [";" description]
// Lines starting with ";" and empty lines are comments.

enum class LoadStatus {
    Loaded,
    NotParameterFile,  // the name has no ".kdx"
    Missing,
    CannotOpen,
    Bad,           // a value, maximum or minimum that is no integer
    NoParameters,  // not one line of it is a parameter line
};

struct LoadResult {
    // The lines the file had, comments included, and at least one more than the highest
    // parameter number read, so the table always covers every parameter of the file;
    // 0 for a missing file, 200 for a refused one.
    int lines = 0;
    LoadStatus status = LoadStatus::Missing;
    bool refused() const { return status != LoadStatus::Loaded; }
};

// The four descriptions that make a file a valid source.
bool is_valid_source(const AppState& state);

// Reads state.parameter_file_path into the parameter table and device table d. A file
// that is refused (missing, not a parameter file, unreadable, bad, or without a single
// parameter line) changes no row: the table and the device table keep what they held, so
// a failed load never loses data, and nothing of it is there for a save to write over it.
LoadResult load_parameter_file(AppState& state, int d);

// The reading itself, from the file's bytes: Windows-1252, or UTF-8 after a byte-order
// mark.
LoadResult read_parameter_text(AppState& state, int d, const QByteArray& bytes);

// Whether a save writes text as row r's value: a row that holds a parameter takes only a
// value that reads back; the others are not written. An entry that ends with a text the
// save would not take is refused, so the table can always be saved.
bool save_takes_value(const ParameterTable& table, int r, const QString& text);

// A file a save did not write, and why: the file system's own words, or, when refused,
// the parameter that would not read back or that there was none.
struct SaveFailure {
    QString path;
    QString reason;
    bool refused = false;  // nothing was tried: the table could not be saved
};

// The one box that tells of every file a save did not write: each path after lead, its
// reason on a line of its own (files one after another that failed for the same reason
// share the line); a refusal as its own sentence.
QString save_failures_text(const QList<SaveFailure>& failures, const QString& lead = "Error while writing");

// Writes the parameters of rows 1 .. rows()-1 of the parameter table to path, one line
// each; a row without limits holds no parameter and is not written. Nothing is written
// when a parameter's value or limits would not read back, or when no row holds a
// parameter. A failed write leaves the old file whole. Shows nothing: what failed comes
// back, for the caller's one box.
std::optional<SaveFailure> write_parameter_file(AppState& state, const QString& path);
// The same with its box. Returns whether the file was written; only then does the next
// upload write there.
bool save_parameter_file(AppState& state, const QString& path);
// The same into out (opened for writing when it is not open yet), for a file held in
// memory; name names it in the messages.
bool save_parameter_file(AppState& state, QIODevice& out, const QString& name);

enum class UploadFileResult { Written, Skipped, Failed };

// The file written before an upload: in a project the shown device's own file, which is
// the device uploaded; otherwise state.save_file_path, the file the loaded table was last
// saved to, or eepreg.kdx in the start directory (what a load sets it to).
QString upload_file_path(const AppState& state);
// eepreg.kdx in the start directory.
QString default_upload_file(const AppState& state);

// The file written before an upload into upload_file_path (the value written is column 2,
// or column 1 where column 2 is empty), after the overwrite question when the file
// exists. existed tells the caller whether it did.
UploadFileResult write_upload_file(AppState& state, bool* existed = nullptr);

// The file name without folder and without its last extension.
QString file_base_name(const QString& path);
