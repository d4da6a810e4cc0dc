/*
 * Plays a controller on a serial line for tests: incoming bytes are split into CR-terminated
 * frames, and each frame is classified, applied to a ControllerMemory and logged in frames, with
 * frame_received announcing its index. The line is either a PtyTransport or a SimTransport bound
 * to a SimClock, and both constructors hook its callbacks up through attach. Faults, planned for
 * the nth frame of a kind, for the nth frame at an address, or standing from now on, decide in
 * handle whether a frame is stored or answered. answer then schedules the reply with latency and
 * extra copies, and spoilt applies periodic checksum and length damage to each outgoing answer.
 */
#include "tests/support/controller_simulator.h"

#include "tests/support/sim_clock.h"

// Lets Kind serve as a QHash key by hashing its int value with the seed.
size_t qHash(ControllerSimulator::Kind k, size_t seed) { return ::qHash(int(k), seed); }

namespace {

// The byte that ends each incoming frame.
constexpr char kCr = 0x0D;

}  // namespace

ControllerSimulator::ControllerSimulator(QObject* parent) : QObject(parent), line_(std::make_unique<PtyTransport>()) {
    attach();
}

ControllerSimulator::ControllerSimulator(SimClock& clock, QObject* parent)
    : QObject(parent), line_(std::make_unique<SimTransport>(clock)) {
    attach();
}

void ControllerSimulator::attach() {
    // All three callbacks capture this; line_ is a unique_ptr member and so is destroyed together
    // with the simulator.
    line_->received = [this](const QByteArray& bytes) { on_received(bytes); };
    line_->written = [this](qint64 n) { bytes_sent += n; };
    line_->silent = [this](qint64 ms) { return silent_at(ms); };
}

ControllerSimulator::~ControllerSimulator() { hang_up(); }

void ControllerSimulator::hang_up() { line_->hang_up(); }

// Keyed by kind and occurrence number, counted from 1 over the whole session; a second call for
// the same pair replaces the first.
void ControllerSimulator::fault(Kind kind, int nth, Fault f, int delay) { planned_[{int(kind), nth}] = {f, delay}; }

// count becomes remaining: handle decrements it only while it is positive, so a negative count
// applies to every later frame of the kind and zero applies to none.
void ControllerSimulator::fault_from_now(Kind kind, Fault f, int count, int delay) {
    standing_[kind] = {f, count, delay};
}

// The seen_ counters and vanish_at_ are kept, so faults planned later still count from the
// session's first frame.
void ControllerSimulator::clear_faults() {
    planned_.clear();
    planned_at_address_.clear();
    standing_.clear();
    from_address_.clear();
}

int ControllerSimulator::count(Kind kind) const {
    int n = 0;
    for (const Frame& f : frames) n += f.kind == kind;
    return n;
}

QVector<int> ControllerSimulator::addresses(Kind kind) const {
    QVector<int> out;
    for (const Frame& f : frames)
        if (f.kind == kind) out.append(f.address);
    return out;
}

QVector<ControllerSimulator::Kind> ControllerSimulator::kinds() const {
    QVector<Kind> out;
    for (const Frame& f : frames) out.append(f.kind);
    return out;
}

void ControllerSimulator::on_received(const QByteArray& bytes) {
    bytes_received += bytes.size();
    pending_.append(bytes);
    qsizetype cr;
    // One chunk may hold several frames; bytes after the last CR stay in pending_ until a later
    // chunk completes them. For example, "AB\rC" handles AB and keeps C.
    while ((cr = pending_.indexOf(kCr)) >= 0) {
        const QByteArray frame = pending_.left(cr);
        pending_.remove(0, cr + 1);
        handle(frame);
    }
}

void ControllerSimulator::handle(QByteArray bytes) {
    Frame frame;
    frame.bytes = bytes;
    frame.kind = ControllerMemory::kind_of(bytes);
    frame.address = ControllerMemory::address_of(bytes);
    frame.at = line_->now_ms();

    // Both counters include this frame and start at 1.
    const int nth = ++seen_[frame.kind];
    const int nth_at_address = ++seen_at_address_[{int(frame.kind), frame.address}];
    // A standing fault armed for an address becomes the kind's standing fault at the first frame
    // of that kind at that address, and the arming is then dropped.
    if (auto a = from_address_.find(frame.kind); a != from_address_.end() && a->address == frame.address) {
        standing_[frame.kind] = a->standing;
        from_address_.erase(a);
    }
    const Planned* planned = nullptr;
    Planned standing_fault{};
    // Precedence: a fault planned for the nth frame of the kind beats one planned for the nth
    // frame at this address, which beats a standing fault.
    if (auto it = planned_.find({int(frame.kind), nth}); it != planned_.end()) {
        planned = &it->second;
    } else if (auto at = planned_at_address_.find({int(frame.kind), frame.address, nth_at_address});
               at != planned_at_address_.end()) {
        planned = &at->second;
    } else if (auto s = standing_.find(frame.kind); s != standing_.end() && s->remaining != 0) {
        standing_fault = {s->fault, s->delay};
        planned = &standing_fault;
        if (s->remaining > 0) --s->remaining;
    }
    // The vanishing frame is logged, then the line is hung up with no answer.
    if (vanish_at_ == std::pair<int, int>{int(frame.kind), nth}) {
        frames.append(frame);
        emit frame_received(frames.size() - 1);
        hang_up();
        return;
    }
    // Dropped frames and frames arriving while the line is silent are logged but never reach
    // memory, so they neither change it nor get answered.
    if ((planned && planned->fault == Fault::Drop) || silent_at(line_->now_ms())) {
        frames.append(frame);
        emit frame_received(frames.size() - 1);
        return;
    }
    // Line noise: one character changes, so the checksum no longer fits.
    if (planned && planned->fault == Fault::BadChecksum && bytes.size() > 6) bytes[6] = char(bytes[6] ^ 0x01);

    QHash<int, int> kept;
    // For an unstored write, the 16 words from the frame's address, two bytes apart, are saved and
    // restored after take; at address 100 these are 100 to 130. Memory therefore keeps its old
    // values while the answer still goes out.
    if (planned && planned->fault == Fault::Unstored && frame.kind == Kind::Write && frame.address >= 0)
        for (int i = 0; i < 16; ++i) kept[frame.address + 2 * i] = memory_.word(frame.address + 2 * i);
    const ControllerMemory::Answer a = memory_.take(bytes);
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) memory_.set_word(it.key(), it.value());
    frame.refused = a.refused;
    // A silent fault still lets memory take the frame, but the frame is marked unanswered.
    frame.answered = !a.reply.isEmpty() && !(planned && planned->fault == Fault::Silent);
    frames.append(frame);
    emit frame_received(frames.size() - 1);
    if (!a.reply.isEmpty()) answer(a.reply, planned, frame.kind, nth);
}

void ControllerSimulator::answer(const QByteArray& reply, const Planned* planned, Kind kind, int nth) {
    QByteArray bytes = reply;
    int extra_delay = 0;
    if (planned) {
        switch (planned->fault) {
        case Fault::Silent:
        case Fault::Drop:
            return;
        case Fault::Twice:
            bytes = reply + reply;
            break;
        case Fault::Garbage:
            // Keeps the reply's length, with a minimum of 2 bytes, filled with one repeated byte.
            bytes = QByteArray(std::max<qsizetype>(reply.size(), 2), char(0x55));
            break;
        case Fault::BadChecksum:
        case Fault::Again:
        case Fault::Unstored:
            break;
        case Fault::Late:
            // With a clock, the delay counts timer ticks rather than milliseconds; the guard owns
            // the connection, so deleting it ends the wait.
            if (clock_) {
                // Counts the clock's timeouts from now; connected after the program's own
                // handler, so the answer comes right after the tick that did not see it.
                auto left = std::make_shared<int>(planned->delay);
                auto* guard = new QObject(this);
                connect(clock_, &LinkTimer::timeout, guard, [this, reply, kind, left, guard] {
                    // With a delay of 3, the first two ticks return and the third sends; a delay
                    // of 0 or 1 sends on the first tick.
                    if (--*left > 0) return;
                    guard->deleteLater();
                    QObject::disconnect(clock_, nullptr, guard, nullptr);
                    line_->send_at(line_->now_ms(), spoilt(kind, reply));
                });
                return;
            }
            extra_delay = planned->delay;
            break;
        }
    }
    // The per-call function wins over the fixed latency, and a kind_latency_ entry overrides both
    // from its from-th frame of that kind.
    int latency = latency_of_ ? latency_of_(kind, nth) : latency_ms_;
    if (auto k = kind_latency_.constFind(kind); k != kind_latency_.cend() && nth >= k->from) latency = k->ms;
    const qint64 now = line_->now_ms();
    // An answer is never due before the previous one, so answers leave in arrival order: a
    // previous due of 150 with now at 100 and latency 20 gives 150.
    const qint64 due = std::max(now + latency + extra_delay, last_answer_due_);
    last_answer_due_ = due;
    if (planned && planned->fault == Fault::Twice) {
        // The two copies are spoilt separately, so each counts as one sent answer for the periodic
        // damage.
        line_->send_at(due, spoilt(kind, reply) + spoilt(kind, reply));
    } else {
        line_->send_at(due, spoilt(kind, bytes));
    }
    if (planned && planned->fault == Fault::Again) line_->send_at(due + planned->delay, spoilt(kind, bytes));
    if (auto d = duplicate_gap_.constFind(kind); d != duplicate_gap_.cend())
        line_->send_at(due + *d, spoilt(kind, bytes));
    if (auto n = noise_.constFind(kind); n != noise_.cend()) line_->send_at(due + n->after_ms, n->bytes);
}

QByteArray ControllerSimulator::spoilt(Kind kind, QByteArray bytes) {
    // Counts the answers of this kind that have passed through here, starting at 1.
    const int nth = ++sent_of_[kind];
    // With bad_sum_every_ at 3, Read answers 3, 6 and 9 get their second-to-last byte flipped.
    if (kind == Kind::Read && bad_sum_every_ > 0 && nth % bad_sum_every_ == 0 && bytes.size() >= 3)
        bytes[bytes.size() - 2] = char(bytes[bytes.size() - 2] ^ 0x5A);
    const Every every = short_every_.value(kind);
    // From the first-th answer, every k-th answer of the kind loses one byte: with first 2 and k
    // 3, answers 2, 5 and 8.
    if (every.k > 0 && nth >= every.first && (nth - every.first) % every.k == 0 && !bytes.isEmpty()) {
        // Over the answers, the lost byte walks through every place of the frame.
        bytes.remove((++shortened_ * 7) % bytes.size(), 1);
    }
    return bytes;
}
