#pragma once
#include <QByteArray>
#include <QString>

// Every function here returns an empty string on success, else a message for the user.

// Writes through QSaveFile, so an interrupted run leaves the old file whole.
QString save_bytes(const QString& path, const QByteArray& bytes);

// Copies every parameter file below from into to that to does not hold yet, keeping the
// folders; kept counts those already there, which stay as they are. A missing or empty
// from copies nothing and is no error: the sample plant may not have been written yet.
QString copy_missing(const QString& from, const QString& to, int* copied, int* kept);
