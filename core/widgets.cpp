#include "core/widgets.h"

#include <QMouseEvent>
#include <QPainter>

ClickLabel::ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(e);
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) emit double_clicked();
    QLabel::mouseDoubleClickEvent(e);
}

void ClickLabel::enterEvent(QEnterEvent* e) {
    emit hovered();
    QLabel::enterEvent(e);
}

ClickArea::ClickArea(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
}

void ClickArea::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(e);
}

Canvas::Canvas(QWidget* parent) : QWidget(parent) {}

void Canvas::paintEvent(QPaintEvent*) {
    if (!painter) return;
    QPainter p(this);
    painter(p);
}

void ShadowCaption::set_visible(bool on) {
    shadow->setVisible(on);
    caption->setVisible(on);
}

QFont pixel_font(const QString& family, int pixels, bool bold, bool italic) {
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

void set_text_colour(QWidget* w, QColor c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
}

ShadowCaption make_shadow_caption(QWidget* parent, const QString& name, const QString& text,
                                  QPoint at, const QFont& font, QColor colour, QColor shadow,
                                  QPoint offset) {
    ShadowCaption s;
    s.shadow = new ClickLabel(text, parent);
    s.shadow->setObjectName(name + "_shadow");
    s.shadow->setFont(font);
    set_text_colour(s.shadow, shadow);
    s.shadow->adjustSize();
    s.shadow->move(at + offset);
    s.caption = new ClickLabel(text, parent);
    s.caption->setObjectName(name);
    s.caption->setFont(font);
    set_text_colour(s.caption, colour);
    s.caption->adjustSize();
    s.caption->move(at);
    return s;
}
