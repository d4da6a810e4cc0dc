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
    const QStringList lines = {"KEL 700   GEN 1", "U  690 V   f 50.0 Hz", "I  812 A   P 744 kW",
                               "CB CLOSED  AUTO"};
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QPointF(display.left() + 18, display.top() + (i + 1.4) * display.height() / 5), lines[i]);

    // Lamps
    const QColor lamps[] = {QColor(0, 220, 0), QColor(0, 220, 0), QColor(255, 200, 0), QColor(220, 0, 0),
                            QColor(80, 80, 80), QColor(0, 220, 0)};
    const qreal lx = display.right() + 40;
    for (int i = 0; i < 6; ++i) {
        p.setPen(QPen(QColor(40, 40, 40), 2));
        p.setBrush(lamps[i]);
        p.drawEllipse(QPointF(lx, display.top() + 14 + i * display.height() / 6), 9, 9);
        p.setPen(QColor(30, 30, 30));
        QFont lf("Liberation Sans");
        lf.setPixelSize(13);
        p.setFont(lf);
        static const char* names[] = {"RUN", "SYNC", "ALARM", "TRIP", "LOCAL", "BUS"};
        p.drawText(QPointF(lx + 18, display.top() + 19 + i * display.height() / 6), names[i]);
    }

    // Keys
    const qreal ky = display.bottom() + 40;
    const qreal kw = (body.width() - 80) / 6;
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 6; ++i) {
            const QRectF key(body.left() + 40 + i * kw, ky + row * 70, kw - 16, 50);
            p.setPen(QPen(QColor(50, 50, 50), 2));
            p.setBrush(row == 0 && i == 0 ? QColor(0, 140, 0) : row == 0 && i == 1 ? QColor(190, 0, 0)
                                                                                    : QColor(90, 95, 105));
            p.drawRoundedRect(key, 8, 8);
        }
    }
    p.setPen(QColor(40, 40, 40));
    QFont bf("Liberation Sans");
    bf.setPixelSize(22);
    bf.setBold(true);
    p.setFont(bf);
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
    const int bus = size.height() / 2 + 25;
    const int w = size.width();
    p.drawLine(20, bus, w / 2 - 30, bus);
    p.drawLine(w / 2 + 30, bus, w - 20, bus);
    // Tie breaker between the two busbars
    p.drawRect(QRect(w / 2 - 30, bus - 14, 60, 28));
    QFont f("Liberation Sans");
    f.setPixelSize(16);
    f.setBold(true);
    p.setFont(f);
    auto generator = [&](int x, const QString& name) {
        p.setPen(QPen(line, 3));
        p.drawLine(x, bus, x, bus - 40);
        p.drawRect(QRect(x - 10, bus - 70, 20, 30));
        p.drawLine(x, bus - 70, x, bus - 90);
        p.drawEllipse(QPoint(x, bus - 115), 25, 25);
        p.drawText(QRect(x - 25, bus - 128, 50, 26), Qt::AlignCenter, "G");
        p.drawText(QRect(x - 40, bus - 175, 80, 24), Qt::AlignCenter, name);
    };
    auto consumer = [&](int x, const QString& name) {
        p.setPen(QPen(line, 3));
        p.drawLine(x, bus, x, bus + 40);
        p.drawRect(QRect(x - 10, bus + 40, 20, 30));
        p.drawLine(x, bus + 70, x, bus + 95);
        QPolygon arrow;
        arrow << QPoint(x - 12, bus + 95) << QPoint(x + 12, bus + 95) << QPoint(x, bus + 115);
        p.setBrush(line);
        p.drawPolygon(arrow);
        p.setBrush(Qt::NoBrush);
        p.drawText(QRect(x - 50, bus + 120, 100, 24), Qt::AlignCenter, name);
    };
    generator(w * 1 / 10, "DG1");
    generator(w * 3 / 10, "DG2");
    generator(w * 7 / 10, "SG1");
    consumer(w * 2 / 10, "Thruster");
    consumer(w * 4 / 10 - 10, "Pumps");
    consumer(w * 6 / 10 + 10, "Hotel");
    consumer(w * 9 / 10, "Shore");
    return pm;
}

}  // namespace layout_pictures
