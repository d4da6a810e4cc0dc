/*
 * Builds the real clock's timers: each wraps a repeating QTimer with the interval asked for and
 * passes its timeout on as the LinkTimer's own.
 */
#include "core/model/link_clock.h"

#include <QTimer>

namespace {

class RealLinkTimer : public LinkTimer {
public:
    explicit RealLinkTimer(int interval_ms) {
        timer_.setInterval(interval_ms);
        // Precise, so that the link's 40 and 50 ms ticks keep millisecond accuracy instead of
        // being coarsened.
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, &LinkTimer::timeout);
    }
    void start() override { timer_.start(); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

}  // namespace

std::unique_ptr<LinkTimer> RealLinkClock::timer(int interval_ms) {
    return std::make_unique<RealLinkTimer>(interval_ms);
}
