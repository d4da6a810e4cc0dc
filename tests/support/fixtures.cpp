/*
 * Builds and reads back test files the way the program keeps its parameter files: text goes
 * through the codec's Windows-1252 conversion, lines end in CR LF unless a test chooses otherwise,
 * and parameter lines are made by number, so a test can write a whole file or one with holes.
 */
#include "tests/support/fixtures.h"

#include "core/model/codec.h"

#include <QDir>
#include <QFile>

namespace fixtures {

QString sample_dir() { return QStringLiteral(TARVELO_SOURCE_DIR) + "/resources/sample"; }

QString write_file(const QString& dir, const QString& name, const QStringList& lines, const QString& eol) {
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    // A file that cannot be written stops the test run at once.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    QString text;
    // The last line gets eol too, so the file ends with a line end.
    for (const QString& l : lines) text += l + eol;
    f.write(codec::to_1252(text));
    return path;
}

QStringList parameter_lines(int count, bool valid, bool comment) {
    QStringList out;
    if (comment) out << "; test parameters";
    for (int n = 1; n <= count; ++n) {
        QString description = QString(" Parameter %1 [s]").arg(n);
        if (valid) {
            if (n == 1) description = " ANSI 50: Instantaneous Overcurrent (Step 1)[%]";
            if (n == 61) description = " ANSI 37: Underload PREALARM [%]";
            if (n == 83) description = " Startfailure [s]";
            if (n == 144) description = " Stopfailure -Function";
        }
        // Every tenth parameter is written with "$" hex fields; parameter 20 gives
        // "20,$0014,$FFFF,$0000" and its text.
        if (n % 10 == 0 && n != 0)
            out << QString("%1,$%2,$FFFF,$0000;%3").arg(n).arg(n, 4, 16, QChar('0')).arg(description);
        else
            out << QString("%1,%1,1000,0;%2").arg(n).arg(description);
    }
    return out;
}

QStringList without(const QStringList& lines, const QList<int>& missing) {
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith(';') || !missing.contains(l.section(',', 0, 0).toInt())) out << l;
    return out;
}

QStringList read_lines(const QString& path, bool* crlf) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = codec::from_1252(f.readAll());
    // crlf holds for an empty file, or when the text ends with CR LF and every LF has a CR before
    // it.
    if (crlf) *crlf = text.isEmpty() || (text.endsWith("\r\n") && text.count('\n') == text.count("\r\n"));
    QStringList lines = text.split("\r\n");
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace fixtures
