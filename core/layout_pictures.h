#pragma once
#include <QPixmap>

// The pictures that belong to the window layouts (not read from files).
namespace layout_pictures {
// The controller's front: display, status lamps and keys.
QPixmap controller_front(QSize size);
// A ship's plant in one line: generators, busbars, breakers and consumers.
QPixmap plant_diagram(QSize size);

// The device pages. Each is drawn so that the page's fields sit in clear space beside
// the breaker or busbar they number.
// The secondary side of a transformer with its three breakers.
QPixmap transformer_secondary(QSize size);
// A tie or transfer breaker with its "Up", "Down" and "Down3" busbars.
QPixmap tie_breaker(QSize size);
// The breaker of a transformer, motor, filter or earthing device, and the device
// pictures that lie over its feeder (clear ground).
QPixmap group_breaker(QSize size);
QPixmap group_transformer(QSize size);
QPixmap group_motor(QSize size);
QPixmap group_filter(QSize size);
// The emergency switchboard between its transfer lines.
QPixmap emergency_features(QSize size);
}  // namespace layout_pictures
