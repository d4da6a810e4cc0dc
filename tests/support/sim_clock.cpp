/*
 * Runs simulated time. at() files work in a multimap keyed by its due time, and run_until takes
 * entries in key order, setting now_ to each entry's time before running it. SimTimer builds a
 * LinkTimer on this by planning one tick per interval. Its generation number lets stop and a
 * restart void ticks that are already planned.
 */
#include "tests/support/sim_clock.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// Fires as QTimer does: every interval from its start, and never inside its own handler
// (a tick that comes while it runs is skipped).
class SimTimer : public LinkTimer {
public:
    SimTimer(SimClock& clock, int interval_ms) : clock_(clock), interval_(interval_ms) {}
    void start() override {
        active_ = true;
        plan(++generation_);
    }
    void stop() override {
        active_ = false;
        ++generation_;
    }
    bool isActive() const override { return active_; }

private:
    void plan(quint64 generation) {
        // QPointer makes a tick planned for a destroyed timer do nothing, and the generation check
        // voids ticks from before a stop or restart.
        clock_.at(clock_.now() + interval_, [self = QPointer<SimTimer>(this), generation] {
            if (self && self->active_ && self->generation_ == generation) self->fire(generation);
        });
    }
    void fire(quint64 generation) {
        // The next tick is planned before the handler runs, so a stop inside the handler raises
        // the generation and voids it.
        plan(generation);
        if (in_handler_) return;
        in_handler_ = true;
        const QPointer<SimTimer> self(this);
        emit timeout();
        // The flag is reset only if the handler left the timer alive.
        if (self) in_handler_ = false;
    }

    SimClock& clock_;
    const int interval_;
    bool active_ = false;
    bool in_handler_ = false;
    quint64 generation_ = 0;
};

}  // namespace

std::unique_ptr<LinkTimer> SimClock::timer(int interval_ms) { return std::make_unique<SimTimer>(*this, interval_ms); }

// A time in the past is moved up to now. The multimap keeps entries with equal times in the order
// they were planned.
void SimClock::at(qint64 ms, std::function<void()> what) { due_.emplace(std::max(ms, now_), std::move(what)); }

bool SimClock::run_until(const std::function<bool()>& done, qint64 limit_ms) {
    const qint64 deadline = now_ + limit_ms;
    for (;;) {
        // Posted events, such as queued calls, are delivered before every check of done.
        QCoreApplication::sendPostedEvents();
        if (done()) return true;
        // When nothing is due by the deadline, time jumps to the deadline and done is checked once
        // more; now_ never moves backwards.
        if (due_.empty() || due_.begin()->first > deadline) {
            now_ = std::max(now_, deadline);
            return done();
        }
        auto next = due_.begin();
        now_ = next->first;
        // The entry is taken out before it runs, so work it plans, or a nested run_until, sees a
        // consistent queue.
        const std::function<void()> what = std::move(next->second);
        due_.erase(next);
        what();
    }
}

void SimClock::run_for(qint64 ms) {
    run_until([] { return false; }, ms);
}
