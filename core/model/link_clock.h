#pragma once
#include <QElapsedTimer>
#include <QObject>

#include <memory>

// A repeating timer of the link, as QTimer has it: start() (again) begins a new interval,
// stop() ends it, and timeout() comes at the end of every interval while it runs.
class LinkTimer : public QObject {
    Q_OBJECT
public:
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void timeout();
};

// Where the link takes its time and its timers from: the real clock in the program, a
// simulated one in the tests, so that they run a transfer on simulated time.
class LinkClock {
public:
    virtual ~LinkClock() = default;
    // Milliseconds on a monotonic clock.
    virtual qint64 now() const = 0;
    virtual std::unique_ptr<LinkTimer> timer(int interval_ms) = 0;
};

// The monotonic clock and precise QTimers.
class RealLinkClock : public LinkClock {
public:
    RealLinkClock() { clock_.start(); }
    qint64 now() const override { return clock_.elapsed(); }
    std::unique_ptr<LinkTimer> timer(int interval_ms) override;

private:
    QElapsedTimer clock_;
};
