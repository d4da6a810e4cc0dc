/*
 * Runs the stored action from a zero-delay single-shot timer once state's open entries are empty,
 * checking again every 100 ms until they are.
 */
#include "core/model/outside_entries.h"

#include "core/model/app_state.h"

OutsideEntries::OutsideEntries(AppState& state, std::function<void()> action, QObject* parent)
    : QObject(parent), state_(state), action_(std::move(action)) {
    wait_.setSingleShot(true);
    connect(&wait_, &QTimer::timeout, this, &OutsideEntries::tick);
}

void OutsideEntries::request() {
    // A pending timer already promises one run, so further requests before it fires add nothing.
    if (!wait_.isActive()) wait_.start(0);
}

void OutsideEntries::tick() {
    constexpr int kLookAgainMs = 100;
    if (!state_.open_entries.isEmpty()) {
        wait_.start(kLookAgainMs);
        return;
    }
    action_();
}
