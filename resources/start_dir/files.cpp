#include "files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString save_bytes(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return QString("cannot create the folder of %1").arg(path);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return QString("cannot write %1: %2").arg(path, f.errorString());
    return {};
}

QString copy_missing(const QString& from, const QString& to, int* copied, int* kept) {
    *copied = 0;
    *kept = 0;
    if (!QFileInfo(from).isDir()) return {};
    // List first: the target may lie inside the source, and new files must not be copied again.
    QStringList files;
    QDirIterator it(from, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    // Only the parameter files: the folder also holds the script that writes them.
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.endsWith(".kdx", Qt::CaseInsensitive)) files << file;
    }
    files.sort();
    const QDir source(from);
    for (const QString& file : files) {
        const QString target = to + "/" + source.relativeFilePath(file);
        // The user's own edits live there: a file that exists is never written over.
        if (QFileInfo::exists(target)) {
            ++*kept;
            continue;
        }
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) return QString("cannot read %1: %2").arg(file, in.errorString());
        const QString err = save_bytes(target, in.readAll());
        if (!err.isEmpty()) return err;
        ++*copied;
    }
    return {};
}
