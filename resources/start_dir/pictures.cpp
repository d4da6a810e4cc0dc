/*
 * Draws a fixed set of help pictures with QPainter into in-memory images and writes each one into
 * a folder as a BMP or JPEG file. The pictures are desktop icons, page backgrounds, device pages
 * and electrical diagrams. write_pictures walks the kPictures table in order. For each entry,
 * draw() makes an RGB32 image of the entry's size, paints the ground its Ground value selects,
 * then calls the entry's own drawing function. The small helpers share the palette constants and
 * change the painter's pen and brush as they go, so drawing code sets the pen again (mostly
 * through pen()) before each new primitive. The count of files written leaves through a pointer,
 * and the first failure stops the loop and returns a message.
 */
#include "pictures.h"

#include "files.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace {

// One palette for every diagram: light lines on dark grey, a few accents.
const QColor kInk(228, 228, 228);
// Dimmed colour for labels, guides, ticks and axes, so they stay behind the kInk lines and the
// coloured accents.
const QColor kDim(150, 152, 158);
const QColor kYellow(255, 214, 64);
const QColor kRed(236, 92, 80);
const QColor kBlue(96, 166, 255);
const QColor kGreen(96, 214, 120);
// Box fill, also used for breakers and generators so their fill hides the line drawn through them,
// and the starting fill that draw() gives every ground except Black and Silver.
const QColor kPanel(50, 51, 55);

// The families are a fallback list, so Qt uses the first one installed. A pixel size makes text
// the same number of image pixels whatever the screen's resolution.
QFont font(int px, bool bold = false) {
    QFont f;
    f.setFamilies({"Liberation Sans", "DejaVu Sans"});
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// Clears the brush as well, so a following drawRect or drawEllipse only outlines. Filled shapes
// therefore set their brush after calling pen(), never before.
void pen(QPainter& p, const QColor& c = kInk, qreal w = 2, Qt::PenStyle s = Qt::SolidLine) {
    p.setPen(QPen(c, w, s, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

// Text centred vertically on at.y(); the horizontal alignment says which side at.x() is.
void text(QPainter& p, QPointF at, const QString& s, int px = 13, const QColor& c = kInk,
          Qt::Alignment h = Qt::AlignLeft, bool bold = false) {
    // The text box is 1000 px wide, far wider than any label here, so the alignment flag alone
    // places the text. With AlignRight the box ends at at.x(), with AlignHCenter it is centred on
    // it, and otherwise it starts there.
    const qreal w = 1000;
    const qreal x = h & Qt::AlignRight ? at.x() - w : h & Qt::AlignHCenter ? at.x() - w / 2 : at.x();
    p.setFont(font(px, bold));
    p.setPen(c);
    // The box is 2 px times the font size tall and centred on at.y(), and AlignVCenter is always
    // added. The setPen above replaces whatever pen the caller had, which is why callers set their
    // pen again after drawing text.
    p.drawText(QRectF(x, at.y() - px, w, 2 * px), int(h | Qt::AlignVCenter), s);
}

// Draws a shaft from a to b and a filled triangular head whose tip is exactly at b. The head
// length grows with the width: w = 2 gives 10 px and w = 1.5 gives 9 px.
void arrow(QPainter& p, QPointF a, QPointF b, const QColor& c = kInk, qreal w = 2, Qt::PenStyle s = Qt::SolidLine) {
    pen(p, c, w, s);
    const QLineF l(a, b);
    const qreal head = 6 + 2 * w;
    // The shaft stops 0.6 of a head length before b, so its round cap stays hidden inside the head
    // instead of poking past the tip. The max with 1 avoids dividing by zero when a equals b. For
    // example, a 100 px arrow with w = 2 ends its shaft at 94 % of the length, 6 px short of b.
    p.drawLine(QLineF(a, l.pointAt(1 - head / std::max<qreal>(l.length(), 1) * 0.6)));
    // back points from the tip towards a. Cut to the head length and turned 24° each way, it gives
    // the two barb ends, so the head is 48° wide.
    QLineF back(b, a);
    back.setLength(head);
    QLineF left = back, right = back;
    left.setAngle(back.angle() + 24);
    right.setAngle(back.angle() - 24);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF({b, left.p2(), right.p2()}));
    // The brush is cleared again so that later outlines are not filled in the arrow's colour.
    p.setBrush(Qt::NoBrush);
}

// A kPanel disc with a bold G in its upper half and a one-period wave below it, all scaled by the
// radius r.
void generator(QPainter& p, QPointF c, qreal r, const QColor& ring = kInk) {
    pen(p, ring, 3);
    p.setBrush(kPanel);
    p.drawEllipse(c, r, r);
    // The letter's pixel size is 0.8 r and it is raised by 0.12 r. For r = 44 that gives a 35 px G
    // about 5 px above centre.
    text(p, c - QPointF(0, r * 0.12), "G", int(r * 0.8), kInk, Qt::AlignHCenter, true);
    QPainterPath wave;
    const qreal w = r * 0.45, y = c.y() + r * 0.45;
    wave.moveTo(c.x() - w, y);
    // Two cubic segments, one bowing up and one bowing down, each 0.45 r wide. Together they form
    // one full wave centred on c.x().
    wave.cubicTo(c.x() - w / 2, y - r * 0.22, c.x(), y - r * 0.22, c.x(), y);
    wave.cubicTo(c.x(), y + r * 0.22, c.x() + w / 2, y + r * 0.22, c.x() + w, y);
    pen(p, kInk, 2);
    p.drawPath(wave);
}

// Callers draw the line first and the breaker afterwards, so the filled square hides the part of
// the line inside it.
void breaker(QPainter& p, QPointF c, qreal size = 30) {
    pen(p, kInk, 2.5);
    p.setBrush(kPanel);
    p.drawRect(QRectF(c.x() - size / 2, c.y() - size / 2, size, size));
    p.setBrush(Qt::NoBrush);
}

void busbar(QPainter& p, qreal x1, qreal x2, qreal y, const QString& name) {
    // A flat cap makes the bar end square at exactly x1 and x2; a round cap would stick out 3 px
    // at each end. The name sits 16 px above the left end.
    p.setPen(QPen(kInk, 6, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(x1, y), QPointF(x2, y));
    text(p, {x1, y - 16}, name, 13, kDim);
}

// A current transformer: a ring around the line it measures.
void ct(QPainter& p, QPointF c, const QString& name, Qt::Alignment side = Qt::AlignLeft) {
    // A 10 px ring drawn as an outline only, so the line it sits on stays visible through it.
    pen(p, kYellow, 2);
    p.drawEllipse(c, 10, 10);
    // The label starts 16 px from the centre, clear of the ring. AlignRight puts it on the left,
    // right-aligned against the ring; any other value puts it on the right.
    const qreal dx = side & Qt::AlignRight ? -16 : 16;
    text(p, c + QPointF(dx, 0), name, 13, kYellow, side);
}

void axes(QPainter& p, const QRectF& r, const QString& x, const QString& y) {
    // Both axes start at the rectangle's bottom-left and overshoot it by 14 px, so the arrowheads
    // lie outside the plot area. The labels are placed next to those heads.
    arrow(p, r.bottomLeft(), r.bottomRight() + QPointF(14, 0), kDim, 1.5);
    arrow(p, r.bottomLeft(), r.topLeft() - QPointF(0, 14), kDim, 1.5);
    text(p, r.bottomRight() + QPointF(14, -12), x, 13, kInk, Qt::AlignRight);
    text(p, r.topLeft() + QPointF(10, -12), y, 13, kInk);
}

// A 5 px tick below the bottom edge, with its label centred 15 px under the edge.
void tick_x(QPainter& p, const QRectF& r, qreal x, const QString& label) {
    pen(p, kDim, 1);
    p.drawLine(QPointF(x, r.bottom()), QPointF(x, r.bottom() + 5));
    text(p, {x, r.bottom() + 15}, label, 12, kDim, Qt::AlignHCenter);
}

// A 5 px tick to the left of the edge, with its label right-aligned so it ends 8 px left of the
// edge.
void tick_y(QPainter& p, const QRectF& r, qreal y, const QString& label) {
    pen(p, kDim, 1);
    p.drawLine(QPointF(r.left() - 5, y), QPointF(r.left(), y));
    text(p, {r.left() - 8, y}, label, 12, kDim, Qt::AlignRight);
}

void guide(QPainter& p, QPointF a, QPointF b) {
    pen(p, kDim, 1, Qt::DashLine);
    p.drawLine(a, b);
}

// ---- Diary icons, on black ----

void list_icon(QPainter& p, QSize) {
    // The icons draw in fixed coordinates chosen for their table sizes and ignore the size
    // argument. The .5 offsets put 1 px outlines on pixel centres so they stay sharp.
    pen(p, QColor(170, 170, 170), 1);
    p.setBrush(QColor(236, 236, 236));
    p.drawRoundedRect(QRectF(6.5, 4.5, 25, 32), 2, 2);
    for (int i = 0; i < 5; ++i) {
        const qreal y = 11 + i * 5.5;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 110, 200));
        p.drawEllipse(QPointF(11.5, y), 1.8, 1.8);
        pen(p, QColor(80, 80, 80), 1.6);
        p.drawLine(QPointF(15, y), QPointF(i == 4 ? 22 : 28, y));
    }
}

// Three panels 15 px apart stand on a green rail at y = 34, each joined to it by a stem. The
// middle panel's lamp is yellow and the other two are green. The layout fits the 52 px width.
void groups_icon(QPainter& p, QSize) {
    pen(p, kGreen, 2);
    p.drawLine(QPointF(8, 34), QPointF(44, 34));
    for (int i = 0; i < 3; ++i) {
        const qreal x = 4 + i * 15;
        // The green pen is set again on each pass because the previous pass left the grey outline
        // pen and a fill brush behind.
        pen(p, kGreen, 2);
        p.drawLine(QPointF(x + 6.5, 25), QPointF(x + 6.5, 34));
        pen(p, QColor(90, 90, 96), 1);
        p.setBrush(QColor(186, 190, 198));
        p.drawRoundedRect(QRectF(x, 6, 13, 19), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 110, 70));
        p.drawRect(QRectF(x + 2.5, 8.5, 8, 5));
        p.setBrush(i == 1 ? kYellow : kGreen);
        p.drawEllipse(QPointF(x + 6.5, 19), 1.8, 1.8);
    }
}

void search_icon(QPainter& p, QSize) {
    // The handle is drawn before the lens, so the lens's fill covers the handle's inner end.
    pen(p, QColor(200, 150, 70), 6);
    p.drawLine(QPointF(24, 25), QPointF(33, 35));
    pen(p, QColor(230, 230, 230), 3.5);
    p.setBrush(QColor(80, 140, 205));
    p.drawEllipse(QPointF(16.5, 16.5), 10, 10);
    pen(p, QColor(200, 230, 255), 1.5);
    // Arc angles are in sixteenths of a degree, counter-clockwise from three o'clock. Starting at
    // 100° and spanning 70° puts a highlight on the upper left of the lens.
    p.drawArc(QRectF(10.5, 10.5, 12, 12), 100 * 16, 70 * 16);
}

void save_icon(QPainter& p, QSize) {
    pen(p, QColor(150, 180, 230), 1);
    p.setBrush(QColor(40, 90, 170));
    // Blue body, then a grey top part with a blue slot and a white label with two rule lines, each
    // drawn over the body.
    p.drawRoundedRect(QRectF(9.5, 4.5, 29, 32), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(205, 205, 210));
    p.drawRect(QRectF(16, 5, 16, 11));
    p.setBrush(QColor(40, 90, 170));
    p.drawRect(QRectF(26, 7, 3.5, 7));
    p.setBrush(QColor(242, 242, 242));
    p.drawRect(QRectF(14, 21, 20, 13));
    pen(p, QColor(120, 120, 130), 1);
    p.drawLine(QPointF(17, 25.5), QPointF(31, 25.5));
    p.drawLine(QPointF(17, 29.5), QPointF(31, 29.5));
}

void memo_icon(QPainter& p, QSize) {
    // A yellow sheet with four ruled lines and five grey ring ellipses along its top edge. An
    // orange stroke with a dark tip lies across its lower right.
    pen(p, QColor(180, 150, 40), 1);
    p.setBrush(QColor(250, 230, 120));
    p.drawRect(QRectF(9.5, 6.5, 24, 30));
    pen(p, QColor(150, 130, 60), 1);
    for (int i = 0; i < 4; ++i) p.drawLine(QPointF(13, 15 + i * 5.5), QPointF(30, 15 + i * 5.5));
    pen(p, QColor(210, 210, 210), 1.5);
    for (int i = 0; i < 5; ++i) p.drawEllipse(QPointF(13 + i * 4.2, 6.5), 1.6, 2.4);
    pen(p, QColor(235, 125, 40), 5);
    p.drawLine(QPointF(29, 30), QPointF(40, 13));
    pen(p, QColor(60, 60, 60), 2);
    p.drawLine(QPointF(27, 33.5), QPointF(28.8, 30.5));
}

void check_icon(QPainter& p, QSize) {
    // A thick three-point polyline; the round joins and caps from pen() soften its corners and
    // ends.
    pen(p, QColor(60, 210, 90), 6);
    p.drawPolyline(QPolygonF({QPointF(11, 21), QPointF(20, 30), QPointF(37, 10)}));
}

// ---- Backgrounds: dark and quiet, since pages write white and yellow text on them ----

void page_background(QPainter& p, QSize s) {
    // A vertical gradient fills the whole image, and a 32 px grid is drawn over it. Lines at
    // multiples of 128 px use alpha 13 instead of 7, so every fourth line is brighter.
    QLinearGradient g(0, 0, 0, s.height());
    g.setColorAt(0, QColor(56, 56, 60));
    g.setColorAt(1, QColor(40, 40, 43));
    p.fillRect(QRect(QPoint(0, 0), s), g);
    // Antialiasing is switched off so that 1 px lines at whole-pixel coordinates stay one pixel
    // wide instead of spreading over two. It stays off for the rest of this picture.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int x = 0; x < s.width(); x += 32) {
        p.setPen(QColor(255, 255, 255, x % 128 == 0 ? 13 : 7));
        p.drawLine(x, 0, x, s.height());
    }
    for (int y = 0; y < s.height(); y += 32) {
        p.setPen(QColor(255, 255, 255, y % 128 == 0 ? 13 : 7));
        p.drawLine(0, y, s.width(), y);
    }
}

void search_background(QPainter& p, QSize s) {
    // The radial gradient's centre is at 40 % of the height and its radius is 0.75 of the width.
    // The 1280 px wide background is therefore lightest slightly above the middle and darkens
    // towards the corners.
    QRadialGradient g(QPointF(s.width() * 0.5, s.height() * 0.4), s.width() * 0.75);
    g.setColorAt(0, QColor(58, 60, 66));
    g.setColorAt(1, QColor(36, 37, 40));
    p.fillRect(QRect(QPoint(0, 0), s), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 20));
    // A dot every 24 px, starting 12 px in, so the grid of dots is centred within each cell.
    for (int y = 12; y < s.height(); y += 24)
        for (int x = 12; x < s.width(); x += 24) p.drawEllipse(QPointF(x, y), 1.1, 1.1);
}

// ---- Device pages ----

// Breakers, busbars and the generator are placed so that the page's fields (number of
// the device, "Up", "Down", "Down2", "Down3") sit in clear space beside them. No frame:
// the page's help text begins over the picture's lower edge.
void generator_page(QPainter& p, QSize) {
    // Backdrop grounds get no title from draw(), so this page writes its own at the same place and
    // size that draw() uses for diagrams.
    text(p, {14, 20}, "Generator breakers and busbars", 16, Qt::white, Qt::AlignLeft, true);
    // bx holds the three breaker columns and seg holds the busbar spans. Each span contains its
    // column: 200 lies in 50–290, 385 in 320–530 and 640 in 560–712.
    const qreal bx[3] = {200, 385, 640};
    const char* bars[3] = {"Busbar  (Down)", "Busbar  (Down2)", "Busbar  (Down3)"};
    const qreal seg[3][2] = {{50, 290}, {320, 530}, {560, 712}};
    pen(p, kInk, 3);
    // A link at y = 430 joins the three columns. The generator's lead drops from x = 300 to 496,
    // which is 540 minus the 44 px radius, so it meets the top of the circle.
    p.drawLine(QPointF(bx[0], 430), QPointF(bx[2], 430));
    p.drawLine(QPointF(300, 430), QPointF(300, 496));
    for (int i = 0; i < 3; ++i) {
        pen(p, kInk, 3);
        // Each column runs from its busbar at 160 down to the link. The breaker is drawn after the
        // line so its fill covers it, and its name sits 38 px above its centre.
        p.drawLine(QPointF(bx[i], 160), QPointF(bx[i], 430));
        breaker(p, {bx[i], 330}, 34);
        text(p, {bx[i], 292}, QString("Breaker %1").arg(i + 1), 13, kDim, Qt::AlignHCenter);
        busbar(p, seg[i][0], seg[i][1], 160, bars[i]);
    }
    // An upward yellow arrow beside column 1, between the link and the breaker, with its label
    // right-aligned to its left.
    arrow(p, {180, 420}, {180, 370}, kYellow, 1.5);
    text(p, {172, 395}, "P > 0", 12, kYellow, Qt::AlignRight);
    text(p, {312, 447}, "Up side of every breaker: the generator's Device No.", 13, kDim);
    generator(p, {300, 540}, 44);
    text(p, {300, 602}, "Generator", 15, kInk, Qt::AlignHCenter, true);
}

// The page lays its busbar text over the top of this picture and its memo's headings
// beside the generator: both stay clear.
void em_generator_page(QPainter& p, QSize) {
    // The same flat 6 px bar that busbar() draws, drawn here directly so that each label can have
    // its own position.
    p.setPen(QPen(kInk, 6, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(40, 110), QPointF(330, 110));
    p.drawLine(QPointF(420, 110), QPointF(715, 110));
    p.drawLine(QPointF(60, 320), QPointF(705, 320));
    text(p, {40, 128}, "Main busbar  (Down2)", 13, kDim);
    text(p, {420, 128}, "Main busbar  (Down3)", 13, kDim);
    text(p, {230, 304}, "Emergency busbar  (Down)", 13, kDim);
    pen(p, kInk, 3);
    // The transfer lines join both main busbars at y = 110 to the emergency busbar at 320. The
    // generator's lead stops at 442, which is 480 minus the 38 px radius.
    p.drawLine(QPointF(120, 110), QPointF(120, 320));
    p.drawLine(QPointF(690, 110), QPointF(690, 320));
    p.drawLine(QPointF(200, 320), QPointF(200, 442));
    breaker(p, {120, 225}, 32);
    breaker(p, {690, 230}, 32);
    breaker(p, {200, 395}, 32);
    // All three labels end 22 px left of their breaker's centre, 6 px clear of the 16 px
    // half-width.
    text(p, {98, 225}, "Transfer line 1", 13, kDim, Qt::AlignRight);
    text(p, {668, 230}, "Transfer line 2", 13, kDim, Qt::AlignRight);
    text(p, {178, 395}, "Generator breaker", 13, kDim, Qt::AlignRight);
    generator(p, {200, 480}, 38, kRed);
    text(p, {152, 480}, "Emergency generator", 13, kRed, Qt::AlignRight, true);
}

void device_front(QPainter& p, QSize) {
    // A housing with a green display, three lamps (green, yellow, red) and two rows of three keys,
    // sized for 40×40 on a silver ground.
    pen(p, QColor(30, 30, 30), 1);
    p.setBrush(QColor(70, 74, 82));
    p.drawRoundedRect(QRectF(5.5, 2.5, 29, 35), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 120, 75));
    p.drawRect(QRectF(9, 6, 22, 11));
    const QColor lamps[3] = {QColor(60, 230, 60), QColor(255, 210, 0), QColor(230, 40, 40)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lamps[i]);
        p.drawEllipse(QPointF(12 + 8 * i, 22), 2, 2);
    }
    p.setBrush(QColor(165, 170, 178));
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 3; ++i) p.drawRect(QRectF(9.5 + 7.5 * i, 27 + 4.5 * r, 6, 3));
}

// ---- Current protection ----

void voltage_restrained(QPainter& p, QSize) {
    const QRectF r(80, 55, 360, 195);
    // at maps percentages into r at 3.6 px per voltage percent, so 100 % equals r's 360 px width,
    // and 1.7 px per current percent. For example, at(20, 20) is (152, 216).
    const auto at = [&](qreal u, qreal i) { return QPointF(r.left() + u * 3.6, r.bottom() - i * 1.7); };
    axes(p, r, "U / Urated [%]", "trip limit I> [%]");
    guide(p, at(20, 0), at(20, 20));
    guide(p, at(0, 100), at(100, 100));
    guide(p, at(100, 0), at(100, 100));
    tick_x(p, r, at(20, 0).x(), "20");
    tick_x(p, r, at(100, 0).x(), "100");
    tick_y(p, r, at(0, 20).y(), "20");
    tick_y(p, r, at(0, 100).y(), "100");
    pen(p, kYellow, 3);
    p.drawPolyline(QPolygonF({at(0, 20), at(20, 20), at(100, 100), at(108, 100)}));
    text(p, at(52, 70), "trip limit proportional", 13, kInk, Qt::AlignRight);
    text(p, at(52, 60), "to the remaining voltage", 13, kInk, Qt::AlignRight);
    text(p, at(100, 108), "set threshold", 13, kYellow, Qt::AlignRight);
}

// The very inverse characteristic t1(I) = 13.5 K / (I/Irated - 1), the same formula as
// the curve beside it.
qreal inverse_time(qreal k, qreal ratio) { return 13.5 * k / (ratio - 1); }

void inverse_formula(QPainter& p, QSize s) {
    // Lays out the formula as a fraction by measuring text with QFontMetricsF. The denominator's
    // measured width sets the length of the fraction bar, and the numerator is centred over it.
    const QFont big = font(26), sup = font(16);
    const QFontMetricsF fb(big), fs(sup);
    // The denominator is made of three runs: base and tail at 26 px, with exp between them at 16
    // px and raised. Each run starts where the advances of the runs before it end.
    const QString base = "I / Irated", exp = "", tail = "  \u2212  1";
    const qreal den_w = fb.horizontalAdvance(base) + fs.horizontalAdvance(exp) + fb.horizontalAdvance(tail);
    // left is where the fraction starts: 40 plus the advance of the prefix at the 26 px font,
    // including its trailing spaces.
    const qreal left = 40 + fb.horizontalAdvance("t1(I)  =  ");
    // bar is the y of the fraction line. The numerator is centred 24 px above it and the
    // denominator 26 px below it.
    const qreal cx = left + den_w / 2, bar = 125;
    text(p, {40, bar}, "t1(I)  =", 26);
    text(p, {cx, bar - 24}, "13.5 \u00b7 K", 26, kInk, Qt::AlignHCenter);
    pen(p, kInk, 2);
    // The line extends 6 px past the denominator at each end.
    p.drawLine(QPointF(left - 6, bar), QPointF(left + den_w + 6, bar));
    qreal x = left;
    text(p, {x, bar + 26}, base, 26);
    x += fb.horizontalAdvance(base);
    text(p, {x + 1, bar + 14}, exp, 16);
    x += fs.horizontalAdvance(exp);
    text(p, {x, bar + 26}, tail, 26);
    const char* legend[] = {"t1(I)  tripping delay", "K  constant K of this page", "I  maximum phase current",
                            "Irated  rated current; trips only for I > Irated"};
    // The legend starts 92 px above the bottom edge, with 21 px between lines. The first line is
    // kInk and the rest kDim. With height 300 the lines fall at y = 208, 229, 250 and 271.
    for (int i = 0; i < 4; ++i) text(p, {40, s.height() - 92.0 + i * 21}, legend[i], 14, i ? kDim : kInk);
}

void inverse_curve(QPainter& p, QSize) {
    const QRectF r(70, 62, 390, 190);
    // Log scale for the ratio: 1 maps to r's left edge and 20 to its right edge. For example,
    // px(2) = 70 + 390 × 0.301 / 1.301, about 160.
    const auto px = [&](qreal ratio) { return r.left() + r.width() * std::log10(ratio) / std::log10(20.0); };
    // Log scale over four decades: t = 0.1 maps to the bottom and t = 1000 to the top, 47.5 px per
    // decade.
    const auto py = [&](qreal t) { return r.bottom() - r.height() * (std::log10(t) + 1) / 4; };
    for (qreal v : {2.0, 5.0, 10.0, 20.0}) guide(p, {px(v), r.top()}, {px(v), r.bottom()});
    for (qreal t : {1.0, 10.0, 100.0}) guide(p, {r.left(), py(t)}, {r.right(), py(t)});
    for (qreal v : {1.0, 2.0, 5.0, 10.0, 20.0}) tick_x(p, r, px(v), QString::number(v));
    for (qreal t : {0.1, 1.0, 10.0, 100.0}) tick_y(p, r, py(t), QString::number(t));
    axes(p, r, "I / Irated", "t1(I)");
    p.save();
    // The clip is needed because the delay has no upper bound near ratio 1. K = 5 at a ratio of
    // 1.02 gives 3375 s, which plots at y ≈ 37, above the top at 62.
    p.setClipRect(r);
    const QColor colours[3] = {kBlue, kYellow, kGreen};
    const qreal ks[3] = {5, 1, 0.2};
    for (int c = 0; c < 3; ++c) {
        QPolygonF curve;
        // Sampling starts at 1.02 because a ratio of exactly 1 would divide by zero. Multiplying
        // by 1.02 spaces the samples evenly on the log axis. The last sample is about 19.9, just
        // inside the 20.01 bound.
        for (qreal v = 1.02; v <= 20.01; v *= 1.02) curve << QPointF(px(v), py(inverse_time(ks[c], v)));
        pen(p, colours[c], 2.5);
        p.drawPolyline(curve);
    }
    p.restore();
    // The labels are drawn after restore() so the clip no longer applies. Each sits 12 px above
    // its curve's value at ratio 20; for K = 1 that value is 13.5 / 19 ≈ 0.71 s.
    for (int c = 0; c < 3; ++c)
        text(p, {r.right() - 4, py(inverse_time(ks[c], 20)) - 12}, QString("K = %1").arg(ks[c]), 13, colours[c],
             Qt::AlignRight);
}

// ---- Earth fault ----

void capacitor(QPainter& p, qreal x, qreal top, qreal bottom, const QString& name) {
    // The lead is broken 4 px either side of the middle, leaving the 8 px gap between the two
    // thicker 20 px plates.
    const qreal mid = (top + bottom) / 2;
    pen(p, kInk, 2);
    p.drawLine(QPointF(x, top), QPointF(x, mid - 4));
    p.drawLine(QPointF(x, mid + 4), QPointF(x, bottom));
    pen(p, kInk, 3);
    p.drawLine(QPointF(x - 10, mid - 4), QPointF(x + 10, mid - 4));
    p.drawLine(QPointF(x - 10, mid + 4), QPointF(x + 10, mid + 4));
    text(p, {x + 14, mid}, name, 13, kDim);
}

void earth_fault(QPainter& p, QSize) {
    // bus and hull are the y values of the busbar and of the hull line that serves as ground. The
    // capacitors and the fault run between them.
    const qreal bus = 80, hull = 285;
    busbar(p, 40, 460, bus, "");
    pen(p, kDim, 4);
    p.drawLine(QPointF(30, hull), QPointF(470, hull));
    text(p, {470, hull + 14}, "ship's hull", 12, kDim, Qt::AlignRight);
    // Generator G1 with its star point grounded through RE; 87N compares the two CTs.
    pen(p, kInk, 2.5);
    // G1's lead is split around the generator circle (170 ± 28) and the resistor box (215 to 247),
    // so the line does not show inside either shape.
    p.drawLine(QPointF(90, bus), QPointF(90, 142));
    p.drawLine(QPointF(90, 198), QPointF(90, 215));
    p.drawLine(QPointF(90, 247), QPointF(90, hull));
    p.setBrush(kPanel);
    p.drawRect(QRectF(84, 215, 12, 32));
    text(p, {102, 231}, "RE", 13, kInk);
    generator(p, {90, 170}, 28);
    text(p, {52, 170}, "G1", 13, kInk, Qt::AlignRight);
    ct(p, {90, 112}, "", Qt::AlignLeft);
    ct(p, {90, 207}, "", Qt::AlignLeft);
    pen(p, kDim, 1, Qt::DashLine);
    // The dashed box encloses both rings and G1, marking what the 87N label next to it refers to.
    p.drawRect(QRectF(50, 100, 82, 120));
    text(p, {136, 108}, "87N", 13, kDim);
    // Feeder with its zero-sequence CT and 51N, the fault at its end.
    pen(p, kInk, 2.5);
    p.drawLine(QPointF(300, bus), QPointF(300, 205));
    pen(p, kYellow, 2);
    // A flat 16×7 ellipse around the feeder, drawn by hand rather than with ct(), whose ring is
    // always round and 10 px.
    p.drawEllipse(QPointF(300, 125), 16, 7);
    text(p, {278, 125}, "ZCT", 13, kYellow, Qt::AlignRight);
    pen(p, kDim, 1.5);
    p.drawLine(QPointF(316, 125), QPointF(340, 125));
    pen(p, kInk, 1.5);
    p.setBrush(kPanel);
    p.drawRect(QRectF(340, 113, 44, 24));
    text(p, {362, 125}, "51N", 13, kInk, Qt::AlignHCenter, true);
    pen(p, kRed, 3);
    // The zig-zag runs from the feeder's end at y = 205 down to the hull.
    p.drawPolyline(
        QPolygonF({QPointF(300, 205), QPointF(288, 232), QPointF(310, 240), QPointF(298, 268), QPointF(300, hull)}));
    text(p, {316, 236}, "earth fault", 13, kRed);
    capacitor(p, 200, bus, hull, "Cb");
    capacitor(p, 420, bus, hull, "Cb");
    // Displacement voltage seen at the busbar.
    pen(p, kDim, 1.5);
    p.drawLine(QPointF(400, bus), QPointF(400, 56));
    pen(p, kInk, 1.5);
    p.setBrush(kPanel);
    p.drawRect(QRectF(372, 34, 84, 22));
    text(p, {414, 45}, "59N  Vdisp", 12, kInk, Qt::AlignHCenter, true);
    // Currents: capacitive (blue) and through the grounding resistor (red).
    arrow(p, {296, hull - 8}, {208, hull - 8}, kBlue, 2, Qt::DashLine);
    arrow(p, {304, hull - 8}, {412, hull - 8}, kBlue, 2, Qt::DashLine);
    arrow(p, {296, hull + 9}, {98, hull + 9}, kRed, 2, Qt::DashLine);
    text(p, {40, 318}, "blue: current through the cable capacitance Cb", 12, kBlue);
    text(p, {40, 336}, "red: ground current through RE and the generator", 12, kRed);
}

// ---- Generator protection: excitation ----

void excitation(QPainter& p, QSize) {
    // o is where the P and Q axes cross, and a is the common start of the U and E vectors on the Q
    // axis, 170 px to the left.
    const QPointF o(330, 285), a(160, 285);
    // The zone beyond the stability limit cannot be reached.
    p.save();
    // The clip limits the hatching to the part left of a and above the Q axis. The diagonal lines
    // sweep offsets from −300 to 300, so they cover that part completely.
    p.setClipRect(QRectF(40, 60, a.x() - 40, o.y() - 60));
    pen(p, QColor(120, 122, 128), 1);
    for (qreal d = -300; d < 300; d += 12) p.drawLine(QPointF(40 + d, o.y()), QPointF(40 + d + 240, 60));
    p.restore();
    text(p, {100, 90}, "not", 13, kInk, Qt::AlignHCenter, true);
    text(p, {100, 106}, "accessible", 13, kInk, Qt::AlignHCenter, true);
    arrow(p, {40, o.y()}, {470, o.y()}, kDim, 1.5);
    arrow(p, {o.x(), o.y() + 10}, {o.x(), 48}, kDim, 1.5);
    text(p, {470, o.y() + 16}, "Q  overexcited", 13, kInk, Qt::AlignRight);
    text(p, {40, o.y() + 16}, "underexcited", 13, kInk);
    text(p, {o.x() + 8, 52}, "P", 14, kInk, Qt::AlignLeft, true);
    guide(p, {a.x(), o.y()}, {a.x(), 52});
    pen(p, kRed, 1.5, Qt::DashLine);
    // A dashed red vertical at Q = 235, between a and the P axis.
    p.drawLine(QPointF(235, o.y()), QPointF(235, 52));
    text(p, {240, 62}, "ANSI 40 limit", 12, kRed);
    arrow(p, a, o, kBlue, 2.5);
    text(p, {245, o.y() - 12}, "U", 14, kBlue, Qt::AlignHCenter, true);
    const qreal e[3] = {80, 140, 200};
    for (int i = 0; i < 3; ++i) {
        const QPointF end(a.x(), o.y() - e[i]);
        arrow(p, a + QPointF(0, -2), end, kGreen, 2.5);
        text(p, end + QPointF(-8, 10), QString("E%1").arg(i + 1), 13, kGreen, Qt::AlignRight, true);
        arrow(p, o, end, kYellow, 2);
    }
    text(p, {262, 190}, "I", 14, kYellow, Qt::AlignLeft, true);
    text(p, {470, 320}, "U and E perpendicular: the most power for each E", 12, kDim, Qt::AlignRight);
}

// ---- Transformer protection ----

void winding_mark(QPainter& p, QPointF c, bool delta) {
    // A closed triangle stands for delta, and three arms from the point c for the other case.
    pen(p, kInk, 1.8);
    if (delta) {
        p.drawPolygon(QPolygonF({c + QPointF(0, -9), c + QPointF(8, 6), c + QPointF(-8, 6)}));
        return;
    }
    p.drawLine(c, c + QPointF(0, -9));
    p.drawLine(c, c + QPointF(8, 6));
    p.drawLine(c, c + QPointF(-8, 6));
}

void three_winding(QPainter& p, QPointF c, qreal r, bool marks) {
    // Three circles of radius r, one 0.6 r above the centre and two 0.55 r below it and 0.7 r to
    // either side. With marks, the lower-right circle gets the delta triangle and the other two
    // the star.
    const QPointF prim = c + QPointF(0, -r * 0.6), s1 = c + QPointF(-r * 0.7, r * 0.55),
                  s2 = c + QPointF(r * 0.7, r * 0.55);
    pen(p, kInk, 2.5);
    for (QPointF w : {prim, s1, s2}) p.drawEllipse(w, r, r);
    if (marks) {
        winding_mark(p, prim + QPointF(0, -r * 0.35), false);
        winding_mark(p, s1 + QPointF(-r * 0.3, r * 0.3), false);
        winding_mark(p, s2 + QPointF(r * 0.3, r * 0.3), true);
    }
}

void voltage_transformer(QPainter& p, QSize) {
    const QPointF c(220, 170);
    pen(p, kInk, 2.5);
    // The primary lead stops at the top of the upper circle, 0.6 r + r above c; 28 stands for 0.6
    // × 46 = 27.6. The secondary leads start at the lower circles' bottoms, 0.55 r + r below c and
    // 0.7 r ≈ 32 px to either side.
    p.drawLine(QPointF(c.x(), 50), QPointF(c.x(), c.y() - 28 - 46));
    p.drawLine(c + QPointF(-32, 25 + 46), QPointF(c.x() - 32, 290));
    p.drawLine(c + QPointF(32, 25 + 46), QPointF(c.x() + 32, 290));
    three_winding(p, c, 46, true);
    text(p, {c.x() + 12, 56}, "Primary: rated voltage", 13, kInk);
    text(p, {c.x() - 40, 300}, "Secondary coil 1", 13, kYellow, Qt::AlignRight);
    text(p, {c.x() + 40, 300}, "Secondary coil 2", 13, kBlue);
    // The displacement angle of a secondary against the primary.
    const QPointF o(400, 230);
    arrow(p, o, o + QPointF(0, -80), kInk, 2);
    QLineF sec(o, o + QPointF(0, -80));
    // QLineF angles are degrees counter-clockwise from three o'clock, so 90 points straight up. 90
    // − 30 turns the secondary 30° clockwise from the primary.
    sec.setAngle(90 - 30);
    arrow(p, o, sec.p2(), kYellow, 2);
    pen(p, kDim, 1.5);
    // The arc starts at 60° and spans 30°, filling exactly the gap between the two vectors.
    p.drawArc(QRectF(o.x() - 50, o.y() - 50, 100, 100), 60 * 16, 30 * 16);
    text(p, o + QPointF(6, -56), "\u03c6", 15, kYellow);
    text(p, o + QPointF(0, 18), "displacement angle", 12, kDim, Qt::AlignHCenter);
    text(p, o + QPointF(-4, -90), "prim.", 12, kDim, Qt::AlignRight);
    text(p, sec.p2() + QPointF(6, 0), "sec.", 12, kYellow);
}

void current_tree(QPainter& p, QSize) {
    const QPointF c(250, 185);
    busbar(p, 60, 440, 70, "Primary busbar");
    pen(p, kInk, 2.5);
    // The same geometry as the voltage transformer with r = 28: 17 ≈ 0.6 r, 15 ≈ 0.55 r and 20 ≈
    // 0.7 r, so the leads meet the circles' edges.
    p.drawLine(QPointF(c.x(), 70), QPointF(c.x(), c.y() - 17 - 28));
    p.drawPolyline(
        QPolygonF({c + QPointF(-20, 15 + 28), QPointF(c.x() - 20, 235), QPointF(150, 235), QPointF(150, 300)}));
    p.drawPolyline(
        QPolygonF({c + QPointF(20, 15 + 28), QPointF(c.x() + 20, 235), QPointF(350, 235), QPointF(350, 300)}));
    three_winding(p, c, 28, false);
    ct(p, {c.x(), 108}, "CT prim. S  (x A : 1 A)");
    ct(p, {150, 265}, "CT sec. 1D", Qt::AlignRight);
    ct(p, {350, 265}, "CT sec. 2E");
    busbar(p, 80, 220, 300, "");
    busbar(p, 280, 420, 300, "");
    text(p, {150, 318}, "Secondary 1 (D)", 13, kDim, Qt::AlignHCenter);
    text(p, {350, 318}, "Secondary 2 (E)", 13, kDim, Qt::AlignHCenter);
}

void differential(QPainter& p, QSize) {
    const qreal y = 130;
    pen(p, kInk, 3);
    p.drawLine(QPointF(30, y), QPointF(470, y));
    breaker(p, {60, y}, 26);
    breaker(p, {440, y}, 26);
    pen(p, kInk, 2.5);
    p.setBrush(kPanel);
    // The left circle is filled and the right one is outline only, so the two overlap without
    // either hiding the other's outline.
    p.drawEllipse(QPointF(235, y), 30, 30);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(265, y), 30, 30);
    text(p, {250, y + 44}, "protected object", 12, kDim, Qt::AlignHCenter);
    pen(p, kDim, 1, Qt::DashLine);
    p.drawRect(QRectF(100, 66, 300, 124));
    text(p, {250, 78}, "protection zone", 12, kDim, Qt::AlignHCenter);
    ct(p, {130, y}, "");
    ct(p, {370, y}, "");
    arrow(p, {145, y - 22}, {185, y - 22}, kYellow, 1.5);
    arrow(p, {315, y - 22}, {355, y - 22}, kYellow, 1.5);
    text(p, {110, y - 22}, "I IN", 13, kYellow);
    text(p, {360, y - 22}, "I OUT", 13, kYellow);
    // CT secondaries into the relay, its trip to both breakers.
    pen(p, kYellow, 1.5);
    // The CT secondaries leave each ring 10 px below the line, at the ring's edge, and run down to
    // the sides of the relay box, which spans x = 190 to 310.
    p.drawPolyline(QPolygonF({QPointF(130, y + 10), QPointF(130, 270), QPointF(190, 270)}));
    p.drawPolyline(QPolygonF({QPointF(370, y + 10), QPointF(370, 270), QPointF(310, 270)}));
    pen(p, kInk, 2);
    p.setBrush(kPanel);
    p.drawRect(QRectF(190, 248, 120, 50));
    text(p, {250, 273}, "87", 24, kInk, Qt::AlignHCenter, true);
    arrow(p, {190, 290}, {60, 290}, kRed, 1.5, Qt::DashLine);
    // The trip arrows stop 16 px below the line, 3 px under the bottom edge of each 26 px breaker.
    arrow(p, {60, 290}, {60, y + 16}, kRed, 1.5, Qt::DashLine);
    arrow(p, {310, 290}, {440, 290}, kRed, 1.5, Qt::DashLine);
    arrow(p, {440, 290}, {440, y + 16}, kRed, 1.5, Qt::DashLine);
    text(p, {66, 250}, "trip", 12, kRed);
    text(p, {434, 250}, "trip", 12, kRed, Qt::AlignRight);
    text(p, {250, 322}, "Idiff = | I IN \u2212 I OUT |", 14, kInk, Qt::AlignHCenter);
}

void trip_characteristic(QPainter& p, QSize) {
    const QRectF r(70, 55, 380, 235);
    // The scale is 0.95 px per stabilising percent and 1.15 px per differential percent, so 400 %
    // spans the 380 px width.
    const auto at = [&](qreal stab, qreal diff) { return QPointF(r.left() + stab * 0.95, r.bottom() - diff * 1.15); };
    const qreal ku = 30, v1 = 100, v2 = 250, a1 = 0.3, a2 = 0.7;
    const auto idiff = [&](qreal s) {
        // Piecewise linear: constant ku up to v1, slope a1 up to v2, then slope a2, continuous at
        // both breaks. For example, idiff(250) = 30 + 0.3 × 150 = 75 and idiff(400) = 75 + 0.7 ×
        // 150 = 180.
        return s < v1 ? ku : s < v2 ? ku + a1 * (s - v1) : ku + a1 * (v2 - v1) + a2 * (s - v2);
    };
    QPolygonF curve({at(0, ku), at(v1, ku), at(v2, idiff(v2)), at(400, idiff(400))});
    QPolygonF zone = curve;
    // The shaded zone closes the curve through Idiff = 200 at both ends. It therefore shades
    // everything between the curve and that level, drawn before the axes and the curve so both
    // stay on top.
    zone << at(400, 200) << at(0, 200);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(236, 92, 80, 45));
    p.drawPolygon(zone);
    guide(p, at(v1, 0), at(v1, ku));
    guide(p, at(v2, 0), at(v2, idiff(v2)));
    axes(p, r, "Istab [%]", "Idiff [%]");
    tick_x(p, r, at(v1, 0).x(), "v1");
    tick_x(p, r, at(v2, 0).x(), "v2");
    tick_y(p, r, at(0, ku).y(), "ku");
    pen(p, kYellow, 3);
    p.drawPolyline(curve);
    // The a1 label sits at the middle of its segment, s = 175 and idiff = 52.5, shifted 4 units
    // right and 8 down.
    text(p, at((v1 + v2) / 2 + 4, idiff((v1 + v2) / 2) - 8), "a1", 14, kYellow, Qt::AlignLeft, true);
    text(p, at(330, idiff(330) - 10), "a2", 14, kYellow, Qt::AlignLeft, true);
    text(p, at(60, 150), "Trip", 18, kRed, Qt::AlignLeft, true);
    text(p, at(300, 30), "No trip", 16, kGreen, Qt::AlignLeft, true);
}

// ---- Management pages ----

QRectF block(QPainter& p, const QRectF& r, const QString& l1, const QString& l2 = {}) {
    // The rectangle is returned unchanged so that callers can keep it for arrow endpoints. With a
    // second line, the first line moves 9 px up and the second sits 10 px below the centre.
    pen(p, kInk, 2);
    p.setBrush(kPanel);
    p.drawRoundedRect(r, 4, 4);
    const QPointF c = r.center();
    text(p, c - QPointF(0, l2.isEmpty() ? 0 : 9), l1, 14, kInk, Qt::AlignHCenter, true);
    if (!l2.isEmpty()) text(p, c + QPointF(0, 10), l2, 12, kDim, Qt::AlignHCenter);
    return r;
}

void voltage_control(QPainter& p, QSize) {
    const QRectF set = block(p, {30, 90, 110, 46}, "Setpoint", "U set");
    const QRectF kel = block(p, {240, 86, 140, 54}, "KEL 700", "voltage controller");
    const QRectF mir = block(p, {430, 86, 140, 54}, "MIR700", "I/O module");
    const QRectF avr = block(p, {430, 216, 140, 54}, "AVR", "voltage regulator");
    // The summing junction sits on the vertical centre of both neighbouring boxes: 90 + 46/2 = 113
    // and 86 + 54/2 = 113.
    const QPointF sum(192, 113);
    pen(p, kInk, 2);
    p.drawEllipse(sum, 14, 14);
    text(p, sum + QPointF(-24, -16), "+", 14);
    text(p, sum + QPointF(8, 26), "\u2212", 14);
    // The arrows stop 15 px from the junction's centre, 1 px outside its 14 px radius.
    arrow(p, {set.right(), sum.y()}, sum - QPointF(15, 0));
    arrow(p, sum + QPointF(15, 0), {kel.left(), sum.y()});
    arrow(p, {kel.right(), sum.y()}, {mir.left(), sum.y()});
    // Two parallel arrows, 25 px either side of the module's centre at x = 500, carry the raise
    // and lower signals.
    arrow(p, {475, mir.bottom()}, {475, avr.top()}, kYellow);
    arrow(p, {525, mir.bottom()}, {525, avr.top()}, kYellow);
    text(p, {468, 178}, "raise", 13, kYellow, Qt::AlignRight);
    text(p, {532, 178}, "lower", 13, kYellow);
    arrow(p, {500, 40}, {500, mir.top()}, kDim, 1.5);
    text(p, {508, 46}, "DI: release", 12, kDim);
    arrow(p, {500, avr.bottom()}, {500, 320}, kInk);
    text(p, {508, 296}, "excitation", 12, kDim);
    generator(p, {500, 355}, 34);
    busbar(p, 40, 570, 430, "");
    text(p, {40, 448}, "Busbar", 12, kDim);
    pen(p, kInk, 3);
    // The generator's lead runs from the bottom of its 34 px circle (355 + 34 = 389) to the
    // busbar.
    p.drawLine(QPointF(500, 389), QPointF(500, 430));
    // Feedback: busbar voltage and the generator's reactive power.
    arrow(p, {192, 430}, sum + QPointF(0, 15), kBlue, 2);
    text(p, {200, 300}, "U measured", 13, kBlue);
    pen(p, kGreen, 2);
    // The Q line starts at the generator's left edge (500 − 34 = 466) and turns up into the
    // controller's bottom.
    p.drawLine(QPointF(466, 355), QPointF(310, 355));
    arrow(p, {310, 355}, {310, kel.bottom()}, kGreen, 2);
    text(p, {318, 330}, "Q measured", 13, kGreen);
}

void load_distribution(QPainter& p, QSize) {
    const QRectF r(70, 60, 380, 210);
    // The loads are fixed. The fourth is zero and gets no bar, only the word stopped. The mean of
    // the three running ones, (63 + 60 + 66) / 3 = 63, is where the dashed line is drawn.
    const qreal load[4] = {63, 60, 66, 0};
    axes(p, r, "", "load [%]");
    for (int v : {50, 100}) {
        // 2 px per percent, so 100 % is 200 px of the 210 px plot height.
        tick_y(p, r, r.bottom() - v * 2, QString::number(v));
        guide(p, {r.left(), r.bottom() - v * 2}, {r.right(), r.bottom() - v * 2});
    }
    for (int i = 0; i < 4; ++i) {
        // The bars are 50 px wide and 85 px apart, starting 40 px right of the axis, so the fourth
        // bar ends at 425, inside the 450 right edge.
        const qreal x = r.left() + 40 + i * 85;
        const QRectF bar(x, r.bottom() - load[i] * 2, 50, load[i] * 2);
        pen(p, QColor(150, 190, 240), 1.5);
        p.setBrush(QColor(70, 120, 190));
        if (load[i] > 0) p.drawRect(bar);
        text(p, {x + 25, r.bottom() + 16}, QString("G%1").arg(i + 1), 13, kInk, Qt::AlignHCenter, true);
        // For the stopped generator, bar.top() equals the bottom edge, so its text sits 12 px
        // above the axis.
        text(p, {x + 25, bar.top() - 12}, load[i] > 0 ? QString("%1 %").arg(load[i]) : QString("stopped"), 12,
             load[i] > 0 ? kInk : kDim, Qt::AlignHCenter);
    }
    pen(p, kYellow, 2, Qt::DashLine);
    p.drawLine(QPointF(r.left(), r.bottom() - 63 * 2), QPointF(r.right(), r.bottom() - 63 * 2));
    text(p, {r.right(), r.bottom() - 63 * 2 - 12}, "mean load", 12, kYellow, Qt::AlignRight);
    text(p, {70, 312}, "Each generator is driven towards the mean load; power and frequency", 12, kDim);
    text(p, {70, 330}, "deviations together make the controller's input.", 12, kDim);
}

void diesel_load(QPainter& p, QSize) {
    const QRectF r(70, 60, 390, 220);
    // t is measured directly in pixels from the left edge, and the load at 2 px per percent.
    const auto at = [&](qreal t, qreal load) { return QPointF(r.left() + t, r.bottom() - load * 2); };
    axes(p, r, "t", "P [%]");
    for (int v : {50, 100}) tick_y(p, r, at(0, v).y(), QString::number(v));
    guide(p, at(0, 100), at(380, 100));
    pen(p, kRed, 2, Qt::DashLine);
    p.drawLine(at(250, 60), at(385, 60));
    text(p, at(385, 60) + QPointF(0, 14), "dynamical power reduction limit", 12, kRed, Qt::AlignRight);
    pen(p, kYellow, 3);
    // Zero until the connection at t = 40, a ramp to 80 % by 230, a hold until 290, then a fall to
    // the 60 % limit by 330, where it follows the red line.
    p.drawPolyline(QPolygonF({at(0, 0), at(40, 0), at(230, 80), at(290, 80), at(330, 60), at(385, 60)}));
    guide(p, at(40, 0), at(40, 80));
    tick_x(p, r, at(40, 0).x(), "connected");
    text(p, at(160, 30), "load sharing ramp", 13, kYellow);
    text(p, at(260, 88), "shared load", 12, kInk, Qt::AlignHCenter);
    text(p, at(310, 75) + QPointF(6, -6), "reduced", 12, kInk);
}

// ---- The list ----

// Black for the diary icons, silver like the overview's device frame, or drawn by the picture.
// Backdrop: the diagram's ground alone, for a picture a page lays text over.
enum class Ground { Black, Silver, Own, Diagram, Backdrop };

// One table entry. title is read only for Diagram grounds and is nullptr elsewhere.
struct Picture {
    const char* file;
    // The image size in pixels. Most drawing functions assume it through their fixed coordinates.
    int width, height;
    Ground ground;
    const char* title;
    // Receives the painter already on the prepared ground, with antialiasing on. Only the
    // background and formula functions read the size.
    void (*draw)(QPainter&, QSize);
};

// write_pictures writes the entries in this order. The file suffix picks the encoder: .jpg gives
// JPEG and every other name gives BMP.
const Picture kPictures[] = {
    {"list.bmp", 38, 41, Ground::Black, nullptr, list_icon},
    {"groupsicon.bmp", 52, 41, Ground::Black, nullptr, groups_icon},
    {"searchicon.bmp", 39, 41, Ground::Black, nullptr, search_icon},
    {"saveicon.bmp", 48, 41, Ground::Black, nullptr, save_icon},
    {"memoicon.bmp", 47, 41, Ground::Black, nullptr, memo_icon},
    {"checkicon.bmp", 47, 41, Ground::Black, nullptr, check_icon},
    {"BGD.bmp", 1280, 1024, Ground::Own, nullptr, page_background},
    {"BG.bmp", 1280, 1024, Ground::Own, nullptr, search_background},
    // Sizes of the images the device pages and the voltage-control window show them in.
    {"GENERATOR.bmp", 729, 665, Ground::Backdrop, nullptr, generator_page},
    {"Em GENERATOR.bmp", 729, 585, Ground::Backdrop, nullptr, em_generator_page},
    {"device.jpg", 40, 40, Ground::Silver, nullptr, device_front},
    {"current.bmp", 500, 300, Ground::Diagram, "Voltage restrained overcurrent", voltage_restrained},
    {"FormulaOver.bmp", 500, 300, Ground::Diagram, "Inverse-time overcurrent", inverse_formula},
    {"Over(inverse).bmp", 500, 300, Ground::Diagram, "Characteristic t1(I)", inverse_curve},
    {"Earthfault.bmp", 500, 350, Ground::Diagram, "Earth fault in an insulated network", earth_fault},
    {"field.bmp", 500, 350, Ground::Diagram, "Generator diagram: excitation", excitation},
    {"Trasformator.bmp", 500, 350, Ground::Diagram, "Voltage transformer", voltage_transformer},
    {"Tree.bmp", 500, 350, Ground::Diagram, "Current measuring: CT ratios", current_tree},
    {"DiffProt.bmp", 500, 350, Ground::Diagram, "Differential protection ANSI 87", differential},
    {"Trip.bmp", 500, 350, Ground::Diagram, "Tripping characteristic ANSI 87", trip_characteristic},
    {"MIR700_voltage_ctrl.jpg", 595, 468, Ground::Diagram, "Voltage control with MIR700", voltage_control},
    {"Load Distribution.bmp", 500, 350, Ground::Diagram, "Load distribution between generators", load_distribution},
    {"load diesel.bmp", 500, 350, Ground::Diagram, "Diesel load: sharing ramp and power reduction", diesel_load},
};

QImage draw(const Picture& pic) {
    const QSize size(pic.width, pic.height);
    // RGB32 has no alpha channel, so the fill below gives every pixel a defined colour before
    // painting starts.
    QImage img(size, QImage::Format_RGB32);
    // Black and Silver use those colours. Every other ground starts as kPanel, and Own pictures
    // then paint the whole image themselves.
    img.fill(pic.ground == Ground::Black    ? QColor(Qt::black)
             : pic.ground == Ground::Silver ? QColor(192, 192, 192)
                                            : kPanel);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Both diagram-like grounds get the same dark vertical gradient over the whole image.
    if (pic.ground == Ground::Diagram || pic.ground == Ground::Backdrop) {
        QLinearGradient g(0, 0, 0, size.height());
        g.setColorAt(0, QColor(58, 59, 63));
        g.setColorAt(1, QColor(44, 45, 48));
        p.fillRect(img.rect(), g);
    }
    if (pic.ground == Ground::Diagram) {
        pen(p, QColor(96, 98, 104), 1);
        // The 0.5 inset puts the 1 px frame on the centres of the outermost pixels, so it is fully
        // inside the image.
        p.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
        // The title uses the same position, size and weight as the title the generator page draws
        // for itself.
        text(p, {14, 20}, pic.title, 16, Qt::white, Qt::AlignLeft, true);
    }
    // The content is drawn last, over the ground, and starts with whatever pen and brush the
    // ground steps left.
    pic.draw(p, size);
    return img;
}

}  // namespace

QString write_pictures(const QString& folder, int* written) {
    *written = 0;
    for (const Picture& pic : kPictures) {
        const QString file = QString::fromLatin1(pic.file);
        // The suffix test is case-sensitive, and both .jpg names in the table are lower case.
        const bool jpeg = file.endsWith(".jpg");
        QByteArray bytes;
        // Each image is encoded into memory first, so an encoding failure is reported before
        // anything is written for that entry.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Quality 95 applies to JPEG; −1 leaves Qt's default for BMP.
        if (!draw(pic).save(&buffer, jpeg ? "JPEG" : "BMP", jpeg ? 95 : -1))
            return QString("cannot encode %1 (is the %2 image plugin installed?)").arg(file, jpeg ? "JPEG" : "BMP");
        // save_bytes reports failure as a non-empty message. The loop stops at the first one,
        // leaving the earlier files in place.
        const QString err = save_bytes(folder + "/" + file, bytes);
        if (!err.isEmpty()) return err;
        ++*written;
    }
    // An empty string means every entry was encoded and saved.
    return {};
}
