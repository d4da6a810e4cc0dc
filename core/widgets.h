#pragma once
#include <QLabel>
#include <QWidget>
#include <functional>

class QPainter;

// A label that answers a click (Delphi-style OnClick) and a double click.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(const QString& text, QWidget* parent = nullptr);
signals:
    void clicked();
    void double_clicked();
    void hovered();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
};

// An invisible area laid over a caption that has no click of its own.
class ClickArea : public QWidget {
    Q_OBJECT
public:
    explicit ClickArea(QWidget* parent = nullptr);
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// The drawing surface of a window: it holds the controls at their layout positions and
// paints the window's background.
class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);
    std::function<void(QPainter&)> painter;

protected:
    void paintEvent(QPaintEvent* e) override;
};

// A caption over a copy of itself in a dark colour, offset by dx, dy. The shadow is
// created first so it lies beneath.
struct ShadowCaption {
    ClickLabel* shadow = nullptr;
    ClickLabel* caption = nullptr;
    void set_visible(bool on);
};

QFont pixel_font(const QString& family, int pixels, bool bold = false, bool italic = false);
ShadowCaption make_shadow_caption(QWidget* parent, const QString& name, const QString& text,
                                  QPoint at, const QFont& font, QColor colour, QColor shadow,
                                  QPoint offset);
void set_text_colour(QWidget* w, QColor c);
