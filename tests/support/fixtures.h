#pragma once
#include <QString>
#include <QStringList>

namespace fixtures {

// The folder of the committed sample plant and files.
QString sample_dir();

// Writes lines as a .kdx does: Windows-1252, each line ended by eol.
QString write_file(const QString& dir, const QString& name, const QStringList& lines, const QString& eol = "\r\n");

// A comment line and parameters 1..count: decimal "N,N,1000,0; Parameter N [s]" except
// bit words at every tenth number ("$" lines), with the four texts of a valid source at
// 1, 61, 83 and 144 when valid is set.
QStringList parameter_lines(int count, bool valid = true, bool comment = true);

// The same lines without those of the parameters missing: a file with holes.
QStringList without(const QStringList& lines, const QList<int>& missing);

// Reads a file back as lines (Windows-1252), without their CR LF; crlf tells whether
// every line ended with CR LF.
QStringList read_lines(const QString& path, bool* crlf = nullptr);

}  // namespace fixtures
