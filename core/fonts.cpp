#include "core/fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

void register_layout_fonts() {
    // The folder is searched only when no installed family is called Tahoma; a missing folder
    // gives an empty list and adds nothing.
    if (!QFontDatabase::families().contains("Tahoma")) {
        // Debian's fonts-wine ships a free Tahoma outside fontconfig's folders.
        const QDir wine("/usr/share/wine/fonts");
        for (const QString& f : wine.entryList({"tahoma*.ttf"}, QDir::Files))
            QFontDatabase::addApplicationFont(wine.filePath(f));
    }
    QFont::insertSubstitutions("Tahoma", {"Tahoma", "DejaVu Sans"});
    QFont::insertSubstitutions("Arial", {"Liberation Sans", "DejaVu Sans"});
    QFont::insertSubstitutions("Comic Sans MS", {"Comic Neue", "DejaVu Sans"});
}
