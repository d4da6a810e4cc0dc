#pragma once
#include <QObject>
#include <QTimer>
#include <functional>

class AppState;

// Runs an action after the event that asked for it, once no typed entry is open: a fill
// over a field ends its entry, so what is half typed would be stored, and a box would come
// while keys are typed. While one is open (or its boxes are), it looks again a little later.
class OutsideEntries : public QObject {
public:
    OutsideEntries(AppState& state, std::function<void()> action, QObject* parent = nullptr);
    // Once, however often it is asked before it runs.
    void request();

private:
    void tick();
    AppState& state_;
    std::function<void()> action_;
    QTimer wait_;
};
