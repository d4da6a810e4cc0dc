/*
 * Paints the layout pictures at run time with QPainter into transparent pixmaps of the requested
 * size. The controller front and the plant diagram draw directly. The device-page pictures share
 * small helpers in an unnamed namespace for pens, labels, busbars, breakers, windings, arrows and
 * a dark gradient ground. Most of their coordinates are fixed pixels and do not scale with the
 * size. group_transformer, group_motor and group_filter centre on the width and leave out the
 * ground, so they can lie over the feeder that group_breaker draws.
 */
#include "core/layout_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace layout_pictures {

QPixmap controller_front(QSize size) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A 10-pixel margin on every side keeps the 3-pixel outline and its rounded corners inside the
    // pixmap.
    const QRectF body(10, 10, size.width() - 20, size.height() - 20);
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    g.setColorAt(0, QColor(205, 208, 212));
    g.setColorAt(1, QColor(150, 154, 160));
    p.setPen(QPen(QColor(60, 60, 60), 3));
    p.setBrush(g);
    p.drawRoundedRect(body, 18, 18);

    // Display
    const QRectF display(body.left() + 40, body.top() + 40, body.width() * 0.62, body.height() * 0.45);
    p.setBrush(QColor(20, 40, 30));
    p.setPen(QPen(QColor(40, 40, 40), 4));
    p.drawRoundedRect(display, 6, 6);
    p.setPen(QColor(120, 255, 160));
    QFont f("Liberation Mono");
    f.setPixelSize(int(display.height() / 7));
    p.setFont(f);
    const QStringList lines = {"KEL 700   GEN 1", "U  690 V   f 50.0 Hz", "I  812 A   P 744 kW", "CB CLOSED  AUTO"};
    // The four lines are a fifth of the display height apart, the first at 1.4 fifths: for a
    // 300-high display the baselines are 84, 144, 204 and 264 below its top.
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QPointF(display.left() + 18, display.top() + (i + 1.4) * display.height() / 5), lines[i]);

    // Lamps
    const QColor lamps[] = {QColor(0, 220, 0), QColor(0, 220, 0),  QColor(255, 200, 0),
                            QColor(220, 0, 0), QColor(80, 80, 80), QColor(0, 220, 0)};
    // The lamps stand in a column 40 pixels right of the display, one per sixth of its height,
    // each with its name 18 pixels to the right.
    const qreal lx = display.right() + 40;
    for (int i = 0; i < 6; ++i) {
        p.setPen(QPen(QColor(40, 40, 40), 2));
        p.setBrush(lamps[i]);
        p.drawEllipse(QPointF(lx, display.top() + 14 + i * display.height() / 6), 9, 9);
        p.setPen(QColor(30, 30, 30));
        QFont lf("Liberation Sans");
        lf.setPixelSize(13);
        p.setFont(lf);
        // The names pair by index with the six lamp colours above.
        static const char* names[] = {"RUN", "SYNC", "ALARM", "TRIP", "LOCAL", "BUS"};
        p.drawText(QPointF(lx + 18, display.top() + 19 + i * display.height() / 6), names[i]);
    }

    // Keys
    const qreal ky = display.bottom() + 40;
    // The body width less 80 pixels of margin is split into six columns; each key leaves 16 pixels
    // of its column as a gap, and the second row is 70 pixels lower.
    const qreal kw = (body.width() - 80) / 6;
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 6; ++i) {
            const QRectF key(body.left() + 40 + i * kw, ky + row * 70, kw - 16, 50);
            p.setPen(QPen(QColor(50, 50, 50), 2));
            // Only the first two keys of the top row are green and red; every other key is grey.
            p.setBrush(row == 0 && i == 0   ? QColor(0, 140, 0)
                       : row == 0 && i == 1 ? QColor(190, 0, 0)
                                            : QColor(90, 95, 105));
            p.drawRoundedRect(key, 8, 8);
        }
    }
    p.setPen(QColor(40, 40, 40));
    QFont bf("Liberation Sans");
    bf.setPixelSize(22);
    bf.setBold(true);
    p.setFont(bf);
    // The name is right-aligned in a box that ends 30 pixels before the body's right edge and 14
    // above its bottom.
    p.drawText(QRectF(body.left(), body.bottom() - 44, body.width() - 30, 30), Qt::AlignRight, "KEL 700");
    return pm;
}

QPixmap plant_diagram(QSize size) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor line(230, 230, 230);
    p.setPen(QPen(line, 4));
    // The bus runs 25 pixels below the middle; generators hang above it and consumers below.
    const int bus = size.height() / 2 + 25;
    const int w = size.width();
    // The two halves leave a 60-pixel gap at the centre, which the tie breaker box fills.
    p.drawLine(20, bus, w / 2 - 30, bus);
    p.drawLine(w / 2 + 30, bus, w - 20, bus);
    // Tie breaker between the two busbars
    p.drawRect(QRect(w / 2 - 30, bus - 14, 60, 28));
    QFont f("Liberation Sans");
    f.setPixelSize(16);
    f.setBold(true);
    p.setFont(f);
    // From the bus upward: a line, a 20 by 30 breaker box, a line, a circle of radius 25 with "G",
    // and the name above the circle.
    auto generator = [&](int x, const QString& name) {
        p.setPen(QPen(line, 3));
        p.drawLine(x, bus, x, bus - 40);
        p.drawRect(QRect(x - 10, bus - 70, 20, 30));
        p.drawLine(x, bus - 70, x, bus - 90);
        p.drawEllipse(QPoint(x, bus - 115), 25, 25);
        p.drawText(QRect(x - 25, bus - 128, 50, 26), Qt::AlignCenter, "G");
        p.drawText(QRect(x - 40, bus - 175, 80, 24), Qt::AlignCenter, name);
    };
    // From the bus downward: a line, a breaker box, a line, a filled arrow and the name under it.
    auto consumer = [&](int x, const QString& name) {
        p.setPen(QPen(line, 3));
        p.drawLine(x, bus, x, bus + 40);
        p.drawRect(QRect(x - 10, bus + 40, 20, 30));
        p.drawLine(x, bus + 70, x, bus + 95);
        QPolygon arrow;
        arrow << QPoint(x - 12, bus + 95) << QPoint(x + 12, bus + 95) << QPoint(x, bus + 115);
        // The brush fills only the arrow and is cleared again, so the later boxes stay open.
        p.setBrush(line);
        p.drawPolygon(arrow);
        p.setBrush(Qt::NoBrush);
        p.drawText(QRect(x - 50, bus + 120, 100, 24), Qt::AlignCenter, name);
    };
    // Positions are fractions of the width: at 1000 pixels the generators stand at 100, 300 and
    // 700, the consumers at 200, 390, 610 and 900.
    generator(w * 1 / 10, "DG1");
    generator(w * 3 / 10, "DG2");
    generator(w * 7 / 10, "SG1");
    consumer(w * 2 / 10, "Thruster");
    consumer(w * 4 / 10 - 10, "Pumps");
    consumer(w * 6 / 10 + 10, "Hotel");
    consumer(w * 9 / 10, "Shore");
    return pm;
}

// ---- The device pages ----

namespace {
// kInk draws lines and main text, kDim labels, kAccent inputs and the power direction; kPanel
// fills breakers and generator circles, so a line drawn beneath them is hidden inside.
const QColor kInk(228, 228, 228);
const QColor kDim(150, 152, 158);
const QColor kAccent(255, 214, 64);
const QColor kPanel(50, 51, 55);

// The dark ground of a diagram with its thin frame; none for a picture laid over another.
QPixmap diagram(QSize size, bool ground = true) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    if (!ground) return pm;
    QPainter p(&pm);
    // The gradient darkens from top to bottom; the half-pixel offset and width less one place the
    // 1-pixel frame on the outermost pixels.
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(58, 59, 63));
    g.setColorAt(1, QColor(44, 45, 48));
    p.fillRect(pm.rect(), g);
    p.setPen(QColor(96, 98, 104));
    p.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    return pm;
}

// Each device picture calls this before drawing, so lines and text are antialiased.
void begin(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
}

void pen(QPainter& p, const QColor& c = kInk, qreal w = 3, Qt::PenStyle s = Qt::SolidLine) {
    // Caps and joins are round; the brush is cleared, so shapes drawn afterwards are outlines
    // unless a brush is set.
    p.setPen(QPen(c, w, s, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

void line(QPainter& p, QPointF a, QPointF b, qreal w = 3, const QColor& c = kInk, Qt::PenStyle s = Qt::SolidLine) {
    pen(p, c, w, s);
    p.drawLine(a, b);
}

// A text whose vertical centre is at.y(); the alignment says which side at.x() is.
void note(QPainter& p, QPointF at, const QString& s, int px = 13, const QColor& c = kDim,
          Qt::Alignment h = Qt::AlignLeft, bool bold = false) {
    QFont f("Liberation Sans");
    f.setPixelSize(px);
    f.setBold(bold);
    p.setFont(f);
    p.setPen(c);
    const qreal w = 600;
    // The box is 600 wide and 2*px high, placed by alignment: for AlignRight at x 700 it spans 100
    // to 700, so a text up to 600 pixels wide fits.
    const qreal x = h & Qt::AlignRight ? at.x() - w : h & Qt::AlignHCenter ? at.x() - w / 2 : at.x();
    p.drawText(QRectF(x, at.y() - px, w, 2 * px), int(h | Qt::AlignVCenter), s);
}

void busbar(QPainter& p, qreal x1, qreal x2, qreal y, const QString& name = {}) {
    // A flat cap makes the 6-pixel bar end exactly at x1 and x2; the name sits 16 pixels above, 2
    // right of the left end.
    p.setPen(QPen(kInk, 6, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(x1, y), QPointF(x2, y));
    if (!name.isEmpty()) note(p, {x1 + 2, y - 16}, name);
}

// An open square: a circuit breaker on a vertical line.
void breaker(QPainter& p, QPointF c, qreal size = 30) {
    pen(p, kInk, 2.5);
    p.setBrush(kPanel);
    p.drawRect(QRectF(c.x() - size / 2, c.y() - size / 2, size, size));
    // The square is centred on c; its diagonal runs from the lower left to the upper right, 5
    // pixels in from the corners.
    line(p, c + QPointF(-size / 2 + 5, size / 2 - 5), c + QPointF(size / 2 - 5, -size / 2 + 5), 2);
}

// Two overlapping windings, the first centred at c.
void transformer(QPainter& p, QPointF c, qreal r, qreal gap) {
    pen(p, kInk, 3);
    p.setBrush(Qt::NoBrush);
    // The second winding lies gap pixels below the first; they overlap whenever gap is less than
    // 2r, e.g. r 30 with gap 42.
    p.drawEllipse(c, r, r);
    p.drawEllipse(c + QPointF(0, gap), r, r);
}

void arrow_down(QPainter& p, QPointF tip, const QColor& c = kAccent) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // A triangle 12 wide and 12 high, pointing down to tip.
    p.drawPolygon(QPolygonF({tip, tip + QPointF(-6, -12), tip + QPointF(6, -12)}));
    p.setBrush(Qt::NoBrush);
}

void generator_symbol(QPainter& p, QPointF c, qreal r, const QColor& ring = kInk) {
    pen(p, ring, 3);
    p.setBrush(kPanel);
    p.drawEllipse(c, r, r);
    // The letter is 90% of the radius high and centred on c.
    note(p, c, "G", int(r * 0.9), kInk, Qt::AlignHCenter, true);
}
}  // namespace

// The secondary side of a transformer: the three breakers whose "Up" is the same busbar,
// feeding the "Down" and "Down3" busbars and the transformer itself.
QPixmap transformer_secondary(QSize size) {
    QPixmap pm = diagram(size);
    QPainter p(&pm);
    begin(p);
    busbar(p, 50, 290, 150, "Busbar  (Down)");
    busbar(p, 330, 580, 150, "Busbar  (Down3)");
    // The secondary busbar every breaker's up side lies on.
    busbar(p, 150, 736, 560, "");
    note(p, {300, 584}, "Secondary busbar: the \"Up\" of every breaker", 13);
    // The vertical lines are drawn before the breakers, so each breaker's fill covers the line
    // inside it.
    line(p, {160, 150}, {160, 560});
    line(p, {432, 150}, {432, 560});
    // The transformer's line runs from y 100 down to the secondary busbar; its windings sit on it
    // at 150, level with the two upper busbars.
    line(p, {736, 100}, {736, 560});
    breaker(p, {160, 436}, 34);
    breaker(p, {432, 428}, 34);
    breaker(p, {736, 388}, 30);
    transformer(p, {736, 150}, 30, 42);
    note(p, {700, 120}, "Transformer", 13, kDim, Qt::AlignRight);
    note(p, {700, 250}, "Secondary", 13, kDim, Qt::AlignRight);
    note(p, {150, 500}, "Breaker 1", 13, kDim, Qt::AlignRight);
    note(p, {422, 500}, "Breaker 2", 13, kDim, Qt::AlignRight);
    return pm;
}

// A tie or transfer breaker between its "Up" and "Down" busbars; "Down3" takes the place
// of "Down" while the third module reports it.
QPixmap tie_breaker(QSize size) {
    QPixmap pm = diagram(size);
    QPainter p(&pm);
    begin(p);
    busbar(p, 20, 380, 40);
    note(p, {194, 60}, "Busbar  (Up)", 13);
    busbar(p, 480, 690, 40);
    note(p, {560, 60}, "Busbar  (Down3)", 13);
    busbar(p, 120, 640, 214);
    note(p, {130, 234}, "Busbar  (Down)", 13);
    line(p, {340, 40}, {340, 214});
    breaker(p, {340, 130}, 36);
    note(p, {316, 112}, "Breaker", 13, kDim, Qt::AlignRight);
    // A dashed dim line joins "Up" to "Down3", marked with input 7.
    line(p, {660, 40}, {660, 214}, 2, kDim, Qt::DashLine);
    note(p, {672, 130}, "DI 7", 13, kAccent);
    // Power counts positive from "Up" to "Down".
    line(p, {310, 150}, {310, 194}, 1.5, kAccent);
    arrow_down(p, {310, 206});
    note(p, {302, 172}, "P > 0", 12, kAccent, Qt::AlignRight);
    return pm;
}

// The breaker of a transformer, motor, filter or earthing device, from the "Up" busbar to
// the feeder the device pictures hang from.
QPixmap group_breaker(QSize size) {
    QPixmap pm = diagram(size);
    QPainter p(&pm);
    begin(p);
    busbar(p, 0, 410, 40);
    note(p, {6, 22}, "Busbar  (Up)", 13);
    busbar(p, 450, 601, 40);
    note(p, {456, 22}, "Busbar  (Down3)", 13);
    line(p, {370, 40}, {370, 205});
    breaker(p, {370, 112}, 36);
    note(p, {344, 112}, "Breaker", 13, kDim, Qt::AlignRight);
    p.setPen(QPen(kInk, 4, Qt::SolidLine, Qt::FlatCap));
    // The feeder at y 205 runs from 80 to 470 and meets the breaker's line at x 370.
    p.drawLine(QPointF(80, 205), QPointF(470, 205));
    // Each device picture takes the feeder from here down.
    for (qreal x : {105.0, 236.0, 431.0}) line(p, {x, 205}, {x, 273}, 3);
    return pm;
}

// The device pictures lie over the breaker's feeder: clear ground, the line from the top.
QPixmap group_transformer(QSize size) {
    QPixmap pm = diagram(size, false);
    QPainter p(&pm);
    begin(p);
    // From the feeder, which crosses this picture 16 pixels below its top.
    const qreal x = size.width() / 2.0;
    // The line meets the windings: radius 36 at 115 and 167 spans 79 to 203, where the lower line
    // takes over down to the busbar at 262.
    line(p, {x, 16}, {x, 80});
    transformer(p, {x, 115}, 36, 52);
    line(p, {x, 203}, {x, 260});
    // The busbar stops 10 pixels short of each side.
    busbar(p, 10, size.width() - 10, 262);
    note(p, {12, 280}, "Down", 12);
    return pm;
}

QPixmap group_motor(QSize size) {
    QPixmap pm = diagram(size, false);
    QPainter p(&pm);
    begin(p);
    const qreal x = size.width() / 2.0;
    // The line runs from the top edge to 80, where the circle of radius 36 centred at 116 begins.
    line(p, {x, 0}, {x, 80});
    pen(p, kInk, 3);
    p.setBrush(kPanel);
    p.drawEllipse(QPointF(x, 116), 36, 36);
    note(p, {x, 116}, "M", 34, kInk, Qt::AlignHCenter, true);
    return pm;
}

QPixmap group_filter(QSize size) {
    QPixmap pm = diagram(size, false);
    QPainter p(&pm);
    begin(p);
    const qreal x = size.width() / 2.0;
    line(p, {x, 0}, {x, 60});
    // A capacitor over a resistor to earth.
    line(p, {x - 26, 60}, {x + 26, 60}, 4);
    line(p, {x - 26, 72}, {x + 26, 72}, 4);
    line(p, {x, 72}, {x, 92});
    pen(p, kInk, 3);
    p.drawRect(QRectF(x - 10, 92, 20, 40));
    line(p, {x, 132}, {x, 148});
    // The earth sign is three bars 7 pixels apart, each 7 shorter per side: 44, 30 and 16 wide at
    // y 148, 155 and 162.
    for (int i = 0; i < 3; ++i) line(p, {x - 22 + i * 7, 148.0 + i * 7}, {x + 22 - i * 7, 148.0 + i * 7}, 3);
    return pm;
}

// The emergency switchboard between its two transfer lines: what the third module's
// inputs 7 and 8 report, and what the controller does while one of them is active.
QPixmap emergency_features(QSize size) {
    QPixmap pm = diagram(size);
    QPainter p(&pm);
    begin(p);
    const qreal w = size.width();
    note(p, {14, 20}, "Transfer lines", 16, Qt::white, Qt::AlignLeft, true);
    // Two generators stand 110 and 60 pixels from the right edge, their circles of radius 16
    // ending at 70, where their lines to the main switchboard begin.
    for (qreal x : {w - 110, w - 60}) {
        line(p, {x, 90}, {x, 70});
        generator_symbol(p, {x, 54}, 16);
    }
    busbar(p, 30, w - 30, 90);
    note(p, {32, 74}, "Main switchboard", 13);
    busbar(p, 30, w - 30, 270);
    note(p, {32, 290}, "Emergency switchboard", 13);
    // The transfer lines run 60 pixels in from each side, between the two switchboards.
    const qreal tl[2] = {60, w - 60};
    // As on the page: the first transfer line is "Down2" (input 8), the second "Down3" (input 7).
    const char* inputs[2] = {"MIR700#3:16 (DI 8)", "MIR700#3:15 (DI 7)"};
    for (int i = 0; i < 2; ++i) {
        line(p, {tl[i], 90}, {tl[i], 270});
        breaker(p, {tl[i], 180}, 30);
        // Each line's labels sit 24 pixels toward the middle: left-aligned for the first line,
        // right-aligned for the second.
        const qreal x = tl[i] + (i ? -24.0 : 24.0);
        const Qt::Alignment side = i ? Qt::AlignRight : Qt::AlignLeft;
        note(p, {x, 166}, QString("Transfer line %1").arg(i + 1), 13, kDim, side);
        note(p, {x, 196}, inputs[i], 12, kAccent, side);
    }
    // The emergency generator stands at the centre below its breaker; its circle of radius 26 at
    // 352 begins at 326, where the line ends.
    const qreal gx = w / 2;
    line(p, {gx, 270}, {gx, 326});
    breaker(p, {gx, 300}, 24);
    generator_symbol(p, {gx, 352}, 26, QColor(236, 92, 80));
    note(p, {gx + 36, 352}, "Emergency generator", 13, QColor(236, 92, 80));
    note(p, {w / 2, 404}, "Stays loaded (TOPLOAD) while DI 7 or DI 8 is active", 12, kDim, Qt::AlignHCenter);
    return pm;
}

}  // namespace layout_pictures
