#include "core/pictures.h"

#include "core/model/app_state.h"

#include <QHash>

QPixmap bilder_picture(const AppState& state, const QString& name) {
    // Thirty pages show the same background; decode each file once.
    static QHash<QString, QPixmap> cache;
    const QString path = state.start_dir + "/Bilder/" + name;
    auto it = cache.find(path);
    if (it == cache.end()) it = cache.insert(path, QPixmap(path));
    return *it;
}
