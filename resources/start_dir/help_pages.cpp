/*
 * Turns a .kdx parameter list into static help pages: read_help_parameters parses and checks every
 * line into a list sorted by number, and write_help_pages renders one page per parameter, linked
 * to its neighbours in that list, plus an index. All text passes through html(), which leaves only
 * ASCII, so converting the finished pages with toLatin1 loses nothing. Each file goes through
 * save_bytes, and the first failure ends the run with its message.
 */
#include "help_pages.h"

#include "core/model/codec.h"
#include "files.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace {

// ASCII only, everything else as a character reference: the page reads the same whatever
// encoding the browser assumes, so it needs no charset declaration.
QString html(const QString& text) {
    // Escaping first turns &, <, > and quotes into entities; then every UTF-16 unit at or above
    // 0x80 becomes a decimal reference, e.g. é (0xE9) becomes &#233;.
    const QString escaped = text.toHtmlEscaped();
    QString out;
    out.reserve(escaped.size());
    for (QChar c : escaped) {
        if (c.unicode() < 0x80)
            out += c;
        else
            out += QString("&#%1;").arg(c.unicode());
    }
    return out;
}

// An empty default or limit shows an en dash instead of an empty cell.
QString cell(const QString& v) { return v.isEmpty() ? QString("&ndash;") : html(v); }

QString page(const QString& title, const QString& body) {
    // The title is escaped here while body goes in as built, since it is already HTML; both go in
    // one arg call, so text substituted for %1 is not scanned for %2.
    return QString(
               "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n"
               "<html lang=\"en\">\n<head>\n"
               "<title>%1</title>\n"
               "<style type=\"text/css\">\n"
               "body { font-family: \"Liberation Sans\", \"DejaVu Sans\", sans-serif; font-size: 15px;"
               " color: #202020; background-color: #ffffff; margin: 16px; }\n"
               "h1 { font-size: 24px; color: #203a60; }\n"
               "p.description { font-size: 17px; font-weight: bold; }\n"
               "th { text-align: left; background-color: #e4e8ee; }\n"
               "p.nav { margin-top: 24px; }\n"
               "</style>\n</head>\n<body>\n%2</body>\n</html>\n")
        .arg(html(title), body);
}

QString parameter_link(int n, const QString& text) {
    // Relative link, matching the file names write_help_pages writes into the same folder.
    return QString("<a href=\"parameter%1.htm\">%2</a>").arg(n).arg(text);
}

// prev and next are null at the ends of the list; the word then appears without a link.
QString parameter_page(const HelpParameter& p, const HelpParameter* prev, const HelpParameter* next) {
    QString b;
    b += QString("<h1>Parameter %1</h1>\n").arg(p.number);
    // Trimmed here, since read_help_parameters keeps the description exactly as written after the
    // semicolon.
    b += QString("<p class=\"description\">%1</p>\n").arg(html(p.description.trimmed()));
    b += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"5\" summary=\"Value and limits\">\n";
    b += QString("<tr><th>Default value</th><td>%1</td></tr>\n").arg(cell(p.value));
    b += QString("<tr><th>Maximum</th><td>%1</td></tr>\n").arg(cell(p.maximum));
    b += QString("<tr><th>Minimum</th><td>%1</td></tr>\n").arg(cell(p.minimum));
    b += "</table>\n";
    // bit_word() looks only for a leading '$' in the default value.
    if (p.bit_word())
        b += "<p>This parameter is a bit word (or a pair of bytes), written as &quot;$&quot; and four "
             "hexadecimal digits; its limits are not checked.</p>\n";
    else
        b += "<p>This parameter is a decimal value; a value outside the minimum and the maximum is "
             "stored with a warning.</p>\n";
    b += "<p class=\"nav\">";
    b += prev ? parameter_link(prev->number, "Previous") : QString("Previous");
    b += " | <a href=\"index.htm\">All parameters</a> | ";
    b += next ? parameter_link(next->number, "Next") : QString("Next");
    b += "</p>\n";
    return page(QString("Parameter %1").arg(p.number), b);
}

QString index_page(const QList<HelpParameter>& params, const QString& source_name) {
    QString b = "<h1>Parameters</h1>\n";
    b += QString("<p>%1 parameters, default values from %2.</p>\n").arg(params.size()).arg(html(source_name));
    b += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" summary=\"All parameters\">\n"
         "<tr><th>No.</th><th>Description</th><th>Default</th></tr>\n";
    for (const HelpParameter& p : params)
        b +=
            QString("<tr><td>%1</td><td>%2</td><td>%3</td></tr>\n")
                .arg(parameter_link(p.number, QString::number(p.number)), html(p.description.trimmed()), cell(p.value));
    b += "</table>\n";
    return page("Parameters", b);
}

}  // namespace

QString read_help_parameters(const QString& path, QList<HelpParameter>* out) {
    out->clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString("cannot read %1: %2").arg(path, f.errorString());
    // Decodes the whole file as Windows-1252 and splits on LF; the CR left by CRLF endings is
    // chopped per line.
    const QStringList lines = codec::from_1252(f.readAll()).split('\n');
    QSet<int> seen;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith('\r')) line.chop(1);
        // A comment needs ';' in the first column; an indented ';' line fails as a parameter line.
        if (line.trimmed().isEmpty() || line.startsWith(';')) continue;
        // semi is -1 without a semicolon; left(-1) then yields the whole line and the description
        // stays empty, e.g. "12,5,10,0" gives parameter 12 with no description.
        const qsizetype semi = line.indexOf(';');
        // Commas after the semicolon belong to the description and are not split.
        const QStringList fields = line.left(semi).split(',');
        bool ok = false;
        const int number = fields.value(0).trimmed().toInt(&ok);
        // Example: "12,5,10;x" has three fields and "0,5,10,0;x" has number 0; both stop the read
        // with this message.
        if (fields.size() != 4 || !ok || number < 1)
            return QString("%1, line %2: not a parameter line (number,value,max,min;description)").arg(path).arg(i + 1);
        if (seen.contains(number))
            return QString("%1, line %2: parameter %3 appears twice").arg(path).arg(i + 1).arg(number);
        seen.insert(number);
        out->append({number, fields[1].trimmed(), fields[2].trimmed(), fields[3].trimmed(),
                     semi < 0 ? QString() : line.mid(semi + 1)});
    }
    // Numbers are unique by now, so the order is fully determined.
    std::sort(out->begin(), out->end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    return {};
}

QString write_help_pages(const QString& folder, const QString& source_name, const QList<HelpParameter>& params) {
    // Previous and Next go to the neighbours in the file, so a gap in the numbers leaves no dead link.
    for (qsizetype i = 0; i < params.size(); ++i) {
        // Neighbours in the sorted list, so a missing number is stepped over.
        const HelpParameter* prev = i > 0 ? &params[i - 1] : nullptr;
        const HelpParameter* next = i + 1 < params.size() ? &params[i + 1] : nullptr;
        const QString text = parameter_page(params[i], prev, next);
        // The file name uses the same parameter<N>.htm pattern as parameter_link.
        const QString err =
            save_bytes(QString("%1/parameter%2.htm").arg(folder).arg(params[i].number), text.toLatin1());
        // The first failure returns; pages written before it stay on disk.
        if (!err.isEmpty()) return err;
    }
    // The index is written last, after every parameter page.
    return save_bytes(folder + "/index.htm", index_page(params, source_name).toLatin1());
}
