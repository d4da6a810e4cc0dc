/*
 * Simulates the far end of a serial line on a simulated clock. send_at queues bytes that reach the
 * Port's input at a given clock time. Port::write hands each frame to the received callback on a
 * later clock turn, not inside the call. Every scheduled callback goes through later, and hang_up
 * marks the line closed before making the port vanish.
 */
#include "tests/support/controller_transport.h"
#include "tests/support/sim_clock.h"

SimTransport::SimTransport(SimClock& clock) : clock_(clock) {}

qint64 SimTransport::now_ms() const { return clock_.now(); }

void SimTransport::later(qint64 ms, std::function<void()> what) {
    // The weak pointer lets a callback still queued on the clock do nothing once alive_ has
    // expired.
    clock_.at(ms, [alive = std::weak_ptr<int>(alive_), what = std::move(what)] {
        if (!alive.expired()) what();
    });
}

void SimTransport::send_at(qint64 due_ms, const QByteArray& bytes) {
    later(due_ms, [this, bytes] {
        // Bytes due while the line is hung up or silent at that time are dropped, and written is
        // not called for them.
        if (hung_up_ || (silent && silent(clock_.now()))) return;
        port_.deliver(bytes);
        if (written) written(bytes.size());
    });
}

// As a terminal whose other end closed: the port hears of it at once and every later
// write fails.
void SimTransport::hang_up() {
    if (hung_up_) return;
    hung_up_ = true;
    later(clock_.now(), [this] { port_.vanish(); });
}

bool SimTransport::Port::open(const QString& device, int baud, QString* problem) {
    if (gone_) {
        *problem = "No such file or directory";
        return false;
    }
    open_ = true;
    input_.clear();
    return true;
}

void SimTransport::Port::close() {
    open_ = false;
    input_.clear();
}

LinkPort::Sent SimTransport::Port::write(const QByteArray& frame) {
    if (!open_) return Sent::Failed;
    if (gone_) {
        error_ = "Input/output error";
        return Sent::Gone;
    }
    // Queued at the current time rather than called here, so received never runs from inside
    // write; a hang-up in between drops the frame.
    line_.later(line_.clock_.now(), [this, frame] {
        if (!line_.hung_up_ && line_.received) line_.received(frame);
    });
    return Sent::Written;
}

QByteArray SimTransport::Port::read_all() {
    QByteArray out;
    out.swap(input_);
    return out;
}

void SimTransport::Port::deliver(const QByteArray& bytes) {
    if (!open_ || gone_) return;
    input_ += bytes;
    emit ready_read();
}

void SimTransport::Port::vanish() {
    gone_ = true;
    if (open_) emit gone();
}
