#pragma once
#include <QByteArray>
#include <QString>

// .kdx files and the layouts' texts are Windows-1252. Qt's ICU build decodes it;
// the table below keeps a Qt without ICU working the same way.
namespace codec {
QString from_1252(const QByteArray& bytes);
QByteArray to_1252(const QString& text);
// False when a character has no Windows-1252 byte (it would be written as "?").
bool encodable_1252(const QString& text);
}  // namespace codec
