#pragma once
#include <QPixmap>
#include <QString>

class AppState;

// A picture of the folder "Bilder" below the start directory. A missing file gives an
// empty picture: the window is still built, only without it.
QPixmap bilder_picture(const AppState& state, const QString& name);
