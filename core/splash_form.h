#pragma once
#include <QWidget>

// "Loading the program..please wait..." while the windows are created; it frees itself
// 2000 ms later, once the event loop runs.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    TForm3();
    // Shows the window and paints it at once, before start-up goes on.
    void Makesplash();
};
