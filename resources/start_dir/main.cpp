// tarvelo_start_dir <resources-dir> <start-dir>
// Fills a start directory: our own pictures in Bilder/, the sample plant from
// <resources-dir>/sample/, and help pages in PARA_HTM/ for the first sample plant file.
// Re-running draws the pictures and writes the help pages again, but copies only the
// sample files that are missing: the parameter files there are the user's to edit.
#include "files.h"
#include "help_pages.h"
#include "pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "tarvelo_start_dir: %s\n", qPrintable(message));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Drawing needs fonts, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: tarvelo_start_dir <resources-dir> <start-dir>\n");
        return 2;
    }
    const QString resources = QFileInfo(args[1]).absoluteFilePath();
    const QString start = QFileInfo(args[2]).absoluteFilePath();
    if (!QFileInfo(resources).isDir()) return fail(QString("%1 is no folder").arg(resources));
    if (!QDir().mkpath(start) || !QFileInfo(start).isDir())
        return fail(QString("cannot create the start directory %1").arg(start));

    // The sample first, so our own pictures win should it ever bring a Bilder folder.
    int copied = 0, kept = 0;
    QString err = copy_missing(resources + "/sample", start, &copied, &kept);
    if (!err.isEmpty()) return fail(err);

    int pictures = 0;
    err = write_pictures(start + "/Bilder", &pictures);
    if (!err.isEmpty()) return fail(err);

    // From our own sample, not the start directory's copy, which the user may have changed.
    const QString sample_plant = resources + "/sample/plant";
    const QStringList plant = QDir(sample_plant).entryList({"*.kdx"}, QDir::Files, QDir::Name);
    int pages = 0;
    if (!plant.isEmpty()) {
        QList<HelpParameter> params;
        err = read_help_parameters(sample_plant + "/" + plant.first(), &params);
        if (err.isEmpty()) err = write_help_pages(start + "/PARA_HTM", plant.first(), params);
        if (!err.isEmpty()) return fail(err);
        pages = int(params.size());
    }

    std::printf("%s: %d pictures, %d sample files copied, %d kept as they were, %d help pages%s\n",
                qPrintable(QDir::toNativeSeparators(start)), pictures, copied, kept, pages,
                plant.isEmpty() ? " (no plant/*.kdx yet)" : "");
    return 0;
}
