#pragma once
#include <QPixmap>

// The pictures that belong to the window layouts (not read from files).
namespace layout_pictures {
// The controller's front: display, status lamps and keys.
QPixmap controller_front(QSize size);
// A ship's plant in one line: generators, busbars, breakers and consumers.
QPixmap plant_diagram(QSize size);
}
