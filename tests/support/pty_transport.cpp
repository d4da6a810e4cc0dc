/*
 * Gives the controller simulator a pseudo-terminal line: the program opens the slave path as its
 * port, and the simulator reads and writes the master end. Incoming bytes arrive through a socket
 * notifier and are handed whole to received. Outgoing bytes go out at once or wait in scheduled_,
 * ordered by due time, until a single-shot precise timer runs write_due. Times are milliseconds
 * since construction, and hang_up closes the master and drops pending output while the slave stays
 * open until destruction.
 */
#include "tests/support/controller_transport.h"

#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>

PtyTransport::PtyTransport() {
    int master = -1, slave = -1;
    char name[256] = {};
    // If openpty fails, the constructor returns before any member is set, so no notifier or timer
    // is created.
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
    connect(notifier_, &QSocketNotifier::activated, this, &PtyTransport::on_readable);
    since_start_.start();
    out_timer_ = new QTimer(this);
    out_timer_->setSingleShot(true);
    out_timer_->setTimerType(Qt::PreciseTimer);
    connect(out_timer_, &QTimer::timeout, this, &PtyTransport::write_due);
}

PtyTransport::~PtyTransport() {
    hang_up();
    if (slave_keep_ >= 0) ::close(slave_keep_);
}

qint64 PtyTransport::now_ms() const { return since_start_.elapsed(); }

// The settings are read back from the slave as the program configured it. A speed other than the
// five listed yields 0 baud.
LineSettings PtyTransport::line_settings() const {
    LineSettings s;
    termios t{};
    if (slave_keep_ < 0 || ::tcgetattr(slave_keep_, &t) != 0) return s;
    auto baud = [](speed_t speed) {
        switch (speed) {
        case B9600:
            return 9600;
        case B19200:
            return 19200;
        case B38400:
            return 38400;
        case B57600:
            return 57600;
        case B115200:
            return 115200;
        default:
            return 0;
        }
    };
    s.input_baud = baud(::cfgetispeed(&t));
    s.output_baud = baud(::cfgetospeed(&t));
    switch (t.c_cflag & CSIZE) {
    case CS5:
        s.data_bits = 5;
        break;
    case CS6:
        s.data_bits = 6;
        break;
    case CS7:
        s.data_bits = 7;
        break;
    case CS8:
        s.data_bits = 8;
        break;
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

void PtyTransport::hang_up() {
    if (out_timer_) out_timer_->stop();
    scheduled_.clear();
    if (notifier_) {
        notifier_->setEnabled(false);
        // Disabling the notifier before the master is closed keeps it from firing on a closed
        // descriptor.
        notifier_->deleteLater();  // may be in its own signal
        notifier_ = nullptr;
    }
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

void PtyTransport::on_readable() {
    char buffer[512];
    QByteArray bytes;
    for (;;) {
        // The loop reads until read returns 0 or fails without EINTR, which includes EAGAIN on an
        // empty line. The bytes are then passed on in one received call.
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    if (!bytes.isEmpty() && received) received(bytes);
}

void PtyTransport::send_at(qint64 due_ms, const QByteArray& bytes) {
    // Bytes go straight out only when due and nothing is waiting, so they never overtake earlier
    // scheduled writes. With one write queued at 100 ms and now at 150, send_at(120) queues and
    // write_due then writes 100 before 120.
    if (due_ms <= since_start_.elapsed() && scheduled_.empty()) {
        write_now(bytes);
        return;
    }
    // The multimap keeps writes with equal due times in the order they were scheduled.
    scheduled_.emplace(due_ms, bytes);
    write_due();
}

void PtyTransport::write_due() {
    const qint64 now = since_start_.elapsed();
    while (!scheduled_.empty() && scheduled_.begin()->first <= now) {
        const QByteArray bytes = scheduled_.begin()->second;
        scheduled_.erase(scheduled_.begin());
        write_now(bytes);
    }
    // The timer is set for the earliest remaining write; its due time is later than now, so the
    // delay is positive.
    if (!scheduled_.empty()) out_timer_->start(int(scheduled_.begin()->first - now));
}

void PtyTransport::write_now(const QByteArray& bytes) {
    // silent is asked at the moment of writing, so it can drop output for a span of time.
    if (master_ < 0 || (silent && silent(since_start_.elapsed()))) return;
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
    // written receives the byte count actually written, which is less than the size when write
    // stops early.
    if (written) written(done);
}
