#include "tests/support/controller_simulator.h"

#include <QSocketNotifier>
#include <QElapsedTimer>
#include <QTimer>

#include <cerrno>
#include <memory>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

size_t qHash(ControllerSimulator::Kind k, size_t seed) { return ::qHash(int(k), seed); }

namespace {

constexpr char kCr = 0x0D;

}  // namespace

ControllerSimulator::ControllerSimulator(QObject* parent) : QObject(parent) {
    int master = -1, slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
    // Raw from the start, so nothing is ever echoed back or translated, also while the
    // program has the port closed. The slave stays open here, so the line never hangs up
    // between the program's opens.
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    master_ = master;
    slave_keep_ = slave;
    slave_path_ = QString::fromLocal8Bit(name);
    notifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ControllerSimulator::on_readable);
    since_start_.start();
    out_timer_ = new QTimer(this);
    out_timer_->setSingleShot(true);
    out_timer_->setTimerType(Qt::PreciseTimer);
    connect(out_timer_, &QTimer::timeout, this, &ControllerSimulator::write_due);
}

ControllerSimulator::LineSettings ControllerSimulator::line_settings() const {
    LineSettings s;
    termios t{};
    if (slave_keep_ < 0 || ::tcgetattr(slave_keep_, &t) != 0) return s;
    auto baud = [](speed_t speed) {
        switch (speed) {
        case B9600: return 9600;
        case B19200: return 19200;
        case B38400: return 38400;
        case B57600: return 57600;
        case B115200: return 115200;
        default: return 0;
        }
    };
    s.input_baud = baud(::cfgetispeed(&t));
    s.output_baud = baud(::cfgetospeed(&t));
    switch (t.c_cflag & CSIZE) {
    case CS5: s.data_bits = 5; break;
    case CS6: s.data_bits = 6; break;
    case CS7: s.data_bits = 7; break;
    case CS8: s.data_bits = 8; break;
    }
    s.parity = t.c_cflag & PARENB;
    s.odd_parity = t.c_cflag & PARODD;
    s.parity_check = t.c_iflag & INPCK;
    s.stop_bits = (t.c_cflag & CSTOPB) ? 2 : 1;
    s.rts_cts = t.c_cflag & CRTSCTS;
    s.xon_xoff_out = t.c_iflag & IXON;
    s.xon_xoff_in = t.c_iflag & IXOFF;
    return s;
}

ControllerSimulator::~ControllerSimulator() {
    hang_up();
    if (slave_keep_ >= 0) ::close(slave_keep_);
}

void ControllerSimulator::hang_up() {
    if (out_timer_) out_timer_->stop();
    scheduled_.clear();
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_->deleteLater();  // may be in its own signal
        notifier_ = nullptr;
    }
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

void ControllerSimulator::fault(Kind kind, int nth, Fault f, int delay) {
    planned_[{int(kind), nth}] = {f, delay};
}

void ControllerSimulator::fault_from_now(Kind kind, Fault f, int count, int delay) {
    standing_[kind] = {f, count, delay};
}

void ControllerSimulator::clear_faults() {
    planned_.clear();
    standing_.clear();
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

void ControllerSimulator::on_readable() {
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            bytes_received += n;
            pending_.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    qsizetype cr;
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

    const int nth = ++seen_[frame.kind];
    const Planned* planned = nullptr;
    Planned standing_fault{};
    if (auto it = planned_.find({int(frame.kind), nth}); it != planned_.end()) {
        planned = &it->second;
    } else if (auto s = standing_.find(frame.kind); s != standing_.end() && s->remaining != 0) {
        standing_fault = {s->fault, s->delay};
        planned = &standing_fault;
        if (s->remaining > 0) --s->remaining;
    }
    if (vanish_at_ == std::pair<int, int>{int(frame.kind), nth}) {
        frames.append(frame);
        emit frame_received(frames.size() - 1);
        hang_up();
        return;
    }
    if (planned && planned->fault == Fault::Drop) {
        frames.append(frame);
        emit frame_received(frames.size() - 1);
        return;
    }
    // Line noise: one character changes, so the checksum no longer fits.
    if (planned && planned->fault == Fault::BadChecksum && bytes.size() > 6) bytes[6] = char(bytes[6] ^ 0x01);

    QHash<int, int> kept;
    if (planned && planned->fault == Fault::Unstored && frame.kind == Kind::Write && frame.address >= 0)
        for (int i = 0; i < 16; ++i) kept[frame.address + 2 * i] = memory_.word(frame.address + 2 * i);
    const ControllerMemory::Answer a = memory_.take(bytes);
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) memory_.set_word(it.key(), it.value());
    frame.refused = a.refused;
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
            bytes = QByteArray(std::max<qsizetype>(reply.size(), 2), char(0x55));
            break;
        case Fault::BadChecksum:
        case Fault::Again:
        case Fault::Unstored:
            break;
        case Fault::Late:
            if (clock_) {
                // Counts the clock's timeouts from now; connected after the program's own
                // handler, so the answer comes right after the tick that did not see it.
                auto left = std::make_shared<int>(planned->delay);
                auto* guard = new QObject(this);
                connect(clock_, &QTimer::timeout, guard, [this, reply, kind, left, guard] {
                    if (--*left > 0) return;
                    guard->deleteLater();
                    QObject::disconnect(clock_, nullptr, guard, nullptr);
                    write_now(spoilt(kind, reply));
                });
                return;
            }
            extra_delay = planned->delay;
            break;
        }
    }
    int latency = latency_of_ ? latency_of_(kind, nth) : latency_ms_;
    if (auto k = kind_latency_.constFind(kind); k != kind_latency_.cend() && nth >= k->from) latency = k->ms;
    const qint64 now = since_start_.elapsed();
    const qint64 due = std::max(now + latency + extra_delay, last_answer_due_);
    last_answer_due_ = due;
    if (planned && planned->fault == Fault::Twice) {
        write_at(due, spoilt(kind, reply) + spoilt(kind, reply));
    } else {
        write_at(due, spoilt(kind, bytes));
    }
    if (planned && planned->fault == Fault::Again) write_at(due + planned->delay, spoilt(kind, bytes));
    if (auto d = duplicate_gap_.constFind(kind); d != duplicate_gap_.cend()) write_at(due + *d, spoilt(kind, bytes));
    if (auto n = noise_.constFind(kind); n != noise_.cend()) write_at(due + n->after_ms, n->bytes);
}

QByteArray ControllerSimulator::spoilt(Kind kind, QByteArray bytes) {
    const int nth = ++sent_of_[kind];
    if (kind == Kind::Read && bad_sum_every_ > 0 && nth % bad_sum_every_ == 0 && bytes.size() >= 3)
        bytes[bytes.size() - 2] = char(bytes[bytes.size() - 2] ^ 0x5A);
    const Every every = short_every_.value(kind);
    if (every.k > 0 && nth >= every.first && (nth - every.first) % every.k == 0 && !bytes.isEmpty()) {
        // Over the answers, the lost byte walks through every place of the frame.
        bytes.remove((++shortened_ * 7) % bytes.size(), 1);
    }
    return bytes;
}

void ControllerSimulator::write_at(qint64 due_ms, const QByteArray& bytes) {
    if (due_ms <= since_start_.elapsed() && scheduled_.empty()) {
        write_now(bytes);
        return;
    }
    scheduled_.emplace(due_ms, bytes);
    write_due();
}

void ControllerSimulator::write_due() {
    const qint64 now = since_start_.elapsed();
    while (!scheduled_.empty() && scheduled_.begin()->first <= now) {
        const QByteArray bytes = scheduled_.begin()->second;
        scheduled_.erase(scheduled_.begin());
        write_now(bytes);
    }
    if (!scheduled_.empty()) out_timer_->start(int(scheduled_.begin()->first - now));
}

void ControllerSimulator::write_now(const QByteArray& bytes) {
    if (master_ < 0) return;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done, bytes.size() - done);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    bytes_sent += done;
}
