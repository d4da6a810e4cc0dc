#pragma once
#include <QList>
#include <QString>

struct HelpParameter {
    int number = 0;
    QString value, maximum, minimum, description;
    bool bit_word() const { return value.startsWith('$'); }
};

// Reads a .kdx file (Windows-1252; "number,value,max,min;description" per line, ";" starts
// a comment line). Returns an empty string on success, else a message naming the line.
QString read_help_parameters(const QString& path, QList<HelpParameter>* out);

// Writes folder/parameter<N>.htm for every parameter and folder/index.htm listing them all.
// The pages are plain HTML 4 with no scripts and no links leaving the folder.
QString write_help_pages(const QString& folder, const QString& source_name, const QList<HelpParameter>& params);
