#pragma once
#include <QColor>
#include <QVector>

class QPainter;
class QWidget;
class Form;

// The screen the program runs on; tests may pretend another height.
int screen_height();
int screen_depth();
void set_screen_override(int height, int depth = 0);

struct GradientStrip {
    int top;
    int height;
    QColor colour;
};

// Horizontal bands from top to bottom colour: one band per pixel row up to 250, at
// most 50 at 8 bits per pixel and 4 below.
QVector<GradientStrip> gradient_strips(int window_height, int depth, QColor top, QColor bottom);
void GradientForm(QPainter& painter, int width, int height, QColor top, QColor bottom);

// On screens lower than 1050 pixels: height 995 (at most the screen's), a vertical scroll
// range of 1280 (1500 at 600 pixels or less) and the vertical scroll bar shown; the
// window's stretched background as high as the screen.
void fit_form_to_screen(Form& window);
