/*
 * Reports the screen's height and colour depth, which an override can replace, and uses them to
 * paint vertical gradients and to shrink tall windows onto short screens.
 */
#include "core/screen.h"

#include "core/form.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace {
int g_height = 0;
int g_depth = 0;
}  // namespace

void set_screen_override(int height, int depth) {
    g_height = height;
    g_depth = depth;
}

int screen_height() {
    // A value of zero or less means the real screen is asked; with no primary screen, 1080 and 32
    // are assumed.
    if (g_height > 0) return g_height;
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 1080;
}

int screen_depth() {
    if (g_depth > 0) return g_depth;
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->depth() : 32;
}

QVector<GradientStrip> gradient_strips(int window_height, int depth, QColor top, QColor bottom) {
    int bands = std::min(window_height, 250);
    if (depth == 8 && bands > 50) bands = 50;
    if (depth < 8) bands = 4;
    QVector<GradientStrip> out;
    if (bands <= 0) return out;
    // Example: height 600 at 32 bits gives 250 bands, q = 2, so 251 strips of 3 pixels starting at
    // rows 0, 3, 6 and so on. A top red of 200 and a bottom red of 100 give 160 at p = 40.
    const int q = window_height / bands;
    auto mix = [](int t, int b, int p) { return t > b ? t - p * (t - b) / 100 : t + p * (b - t) / 100; };
    for (int i = 0; i <= bands; ++i) {
        const int p = i * 100 / bands;
        out.append({i * (q + 1), q + 1,
                    QColor(mix(top.red(), bottom.red(), p), mix(top.green(), bottom.green(), p),
                           mix(top.blue(), bottom.blue(), p))});
    }
    return out;
}

void GradientForm(QPainter& painter, int width, int height, QColor top, QColor bottom) {
    for (const GradientStrip& s : gradient_strips(height, screen_depth(), top, bottom))
        painter.fillRect(0, s.top, width, s.height, s.colour);
}

void fit_form_to_screen(Form& window) {
    const int h = screen_height();
    // At 768 pixels the window becomes 768 high with a scroll range of 1280; at 600 it becomes 600
    // high with a range of 1500.
    if (h >= 1050) return;
    // A window taller than the screen would hide its lowest part from the scrolling: it is
    // never taller than the screen.
    window.resize(window.width(), std::min(995, h));
    window.set_scroll_range(h <= 600 ? 1500 : 1280);
    if (QWidget* picture = window.stretched_background) picture->resize(picture->width(), h);
}
