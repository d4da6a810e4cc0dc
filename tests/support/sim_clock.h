#pragma once
// Simulated time for the link and the controller simulator: nothing happens until a test
// runs the clock, and then everything that is due happens in the order of its time, and of
// its planning where two times are equal. The same test gives the same frames at the same
// milliseconds on every run, however busy the machine.
#include "core/model/link_clock.h"

#include <functional>
#include <map>

class SimClock : public LinkClock {
public:
    qint64 now() const override { return now_; }
    std::unique_ptr<LinkTimer> timer(int interval_ms) override;

    // what runs at ms (now, if that has passed), after all that is due before it and all
    // that was planned for the same ms before it.
    void at(qint64 ms, std::function<void()> what);
    // Runs what is due until done() holds, for at most limit_ms of simulated time; true
    // when done() held. Events posted on the way (a queued call) are delivered after each
    // step. It may run inside a step (a hook in a box lets time pass, as a modal box does).
    bool run_until(const std::function<bool()>& done, qint64 limit_ms);
    void run_for(qint64 ms);

private:
    qint64 now_ = 0;
    std::multimap<qint64, std::function<void()>> due_;
};
