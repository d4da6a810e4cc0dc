/*
 * Shows a small black, frameless, stay-on-top window with one white caption.
 */
#include "core/splash_form.h"

#include "core/widgets.h"

#include <QApplication>
#include <QTimer>

TForm3::TForm3() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
    setObjectName("Form3");
    // Together with the single-shot timer below, closing also deletes the window, so nobody needs
    // to hold or free it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(451, 59);
    move(473, 343);
    set_ground(this, Qt::black);
    auto* text = new QLabel("Loading the program..please wait...", this);
    text->setObjectName("Label1");
    text->setFont(pixel_font("Comic Sans MS", 27));
    set_text_colour(text, Qt::white);
    text->move(8, 8);
    text->adjustSize();
    auto* timer = new QTimer(this);
    timer->setObjectName("Timer1");
    timer->setSingleShot(true);
    timer->setInterval(2000);
    connect(timer, &QTimer::timeout, this, &QWidget::close);
    timer->start();
}

void TForm3::Makesplash() {
    show();
    raise();
    repaint();
    // User input is left queued, so no click reaches a window still being built.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
