#pragma once
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

#include "core/model/link_clock.h"
#include "tests/support/controller_transport.h"
#include "tests/support/line/controller_memory.h"

class SimClock;

// The controller at the other end of the serial line. In real time it sits on the master
// side of a pseudo-terminal, and the program opens the slave side (port_path()) with the
// real QSerialPort, on the test's own event loop. On simulated time it answers on a port
// (port()) that the test hands to KelLink, and the test runs the clock: then every run
// gives the same frames at the same milliseconds.
//
// The controller behind it (ControllerMemory) answers "CN", read requests and write
// blocks; every frame is recorded, and the faults below change what the line makes of
// the answers, the same on either line.
class ControllerSimulator : public QObject {
    Q_OBJECT
public:
    using Kind = ControllerMemory::Kind;
    enum class Fault {
        Silent,       // the frame is taken (a write is stored) but never answered
        Late,         // the answer comes after a delay: ticks of the clock, else milliseconds
        Twice,        // the answer is sent twice, back to back
        Garbage,      // bytes that are no answer instead of the answer (a write is stored)
        BadChecksum,  // a byte of the frame is spoilt on the line: the checksum refuses it
        Drop,         // the frame is lost on the line: not taken, not answered
        Again,        // the answer comes a second time, delay milliseconds after the first
        Unstored,     // a write is acknowledged but not stored (a parameter the controller keeps)
    };
    using HeaderBytes = ControllerMemory::HeaderBytes;
    struct Frame {
        Kind kind = Kind::Unknown;
        QByteArray bytes;  // as received, without the CR
        int address = -1;  // of a read or write
        bool refused = false;
        bool answered = false;
        qint64 at = 0;  // when it arrived, in ms of the line's clock
    };

    // On a pseudo-terminal, in real time.
    explicit ControllerSimulator(QObject* parent = nullptr);
    // On simulated time.
    explicit ControllerSimulator(SimClock& clock, QObject* parent = nullptr);
    ~ControllerSimulator() override;

    bool ok() const { return line_->ok(); }
    QString port_path() const { return line_->port_path(); }  // on a pseudo-terminal
    LinkPort* port() { return line_->port(); }                // on simulated time

    // The fault for the nth frame of a kind, counted from 1 over the simulator's life.
    void fault(Kind kind, int nth, Fault f, int delay = 2);
    // The fault for every frame of a kind from now on (count frames, or all when < 0).
    void fault_from_now(Kind kind, Fault f, int count = -1, int delay = 2);
    // The same from the first frame of a kind at that address on: faults that follow the
    // blocks, however often each block is asked for.
    void fault_from_address(Kind kind, int address, Fault f, int count = -1, int delay = 2) {
        from_address_[kind] = {address, {f, count, delay}};
    }
    // The fault for the nth frame of a kind at that address (from 1), however many frames
    // went to other addresses before it.
    void fault_at_address(Kind kind, int address, int nth, Fault f, int delay = 2) {
        planned_at_address_[{int(kind), address, nth}] = {f, delay};
    }
    void clear_faults();
    // Late answers wait for this many timeouts of the clock (the link's timer) instead
    // of milliseconds, so "after the next tick" means exactly that.
    void set_clock(LinkTimer* clock) { clock_ = clock; }
    // The line is gone and every later write of the program fails.
    void hang_up();
    // The line carries nothing from now on for ms (a cable moved): frames sent on it are
    // lost before the controller takes them, and so is every answer that would arrive
    // meanwhile, also one already on its way.
    void go_silent(int ms) {
        silence_from_ = line_->now_ms();
        silence_to_ = silence_from_ + ms;
    }
    bool silent_at(qint64 ms) const { return ms >= silence_from_ && ms < silence_to_; }
    qint64 silence_began() const { return silence_from_; }  // -1: never
    // The port disappears (an adapter pulled) when the nth frame of a kind arrives: that
    // frame is taken and never answered.
    void vanish_at(Kind kind, int nth) { vanish_at_ = {int(kind), nth}; }

    // How the line behaves for every answer from now on, on top of the faults above. A
    // controller answers its frames in the order they came: an answer never overtakes
    // the one before it, so late answers to frames sent in quick succession queue up.
    // Every answer leaves this many milliseconds after its frame arrived.
    void set_latency(int ms) { latency_ms_ = ms; }
    // The latency per frame (kind, nth of that kind), in place of the fixed one.
    void set_latency_of(std::function<int(Kind, int)> ms) { latency_of_ = std::move(ms); }
    // Frames of a kind from the nth of that kind on answer ms late, in place of the
    // latency above: a controller that answers "CN" at once and its reads late, or that
    // becomes slow in the middle of a transfer.
    void set_latency_from(Kind kind, int nth, int ms) { kind_latency_[kind] = {nth, ms}; }
    // Every answer to frames of a kind comes again gap_ms later (0: back to back).
    void set_duplicates(Kind kind, int gap_ms) { duplicate_gap_[kind] = gap_ms; }
    // After every answer to frames of a kind, noise bytes follow after_ms later.
    void set_noise_after(Kind kind, const QByteArray& noise, int after_ms) { noise_[kind] = {noise, after_ms}; }
    // Every kth answer of a kind that goes out (copies count too), from the first on,
    // loses one byte on the line, as even parity leaves it when it drops a spoilt byte;
    // which byte changes from answer to answer (k 0: none).
    void set_short_every(Kind kind, int k, int first = 0) { short_every_[kind] = {k, first > 0 ? first : k}; }
    // Every kth read reply that goes out carries a spoilt sum (0: none).
    void set_bad_sum_every(int k) { bad_sum_every_ = k; }
    void set_header_bytes(HeaderBytes h) { memory_.set_header_bytes(h); }
    void clear_line() {
        latency_ms_ = 0;
        latency_of_ = nullptr;
        kind_latency_.clear();
        duplicate_gap_.clear();
        noise_.clear();
        short_every_.clear();
        bad_sum_every_ = 0;
        silence_from_ = silence_to_ = -1;
    }
    // The settings of the line as the program set them, read from the terminal itself
    // (on a pseudo-terminal).
    using LineSettings = ::LineSettings;
    LineSettings line_settings() const { return line_->line_settings(); }

    // Parameter memory, one 16-bit word per even controller address.
    void set_word(int address, int value) { memory_.set_word(address, value); }
    int word(int address) const { return memory_.word(address); }
    bool written(int address) const { return memory_.written(address); }
    // Parameter k (from 1) lives at start + 2 (k - 1).
    void fill(int start_address, int count, const std::function<int(int)>& value_of) {
        memory_.fill(start_address, count, value_of);
    }
    int parameter(int start_address, int k) const { return memory_.parameter(start_address, k); }
    // The controller protects: "sp" stops it, "ru" starts it again.
    bool running() const { return memory_.running(); }

    QVector<Frame> frames;
    int count(Kind kind) const;
    QVector<int> addresses(Kind kind) const;
    // The kinds of all frames in order, for tests of order ("sp" before the first block).
    QVector<Kind> kinds() const;
    qint64 bytes_received = 0;
    qint64 bytes_sent = 0;

signals:
    void frame_received(int index);

private:
    struct Planned {
        Fault fault;
        int delay;
    };
    void attach();
    void on_received(const QByteArray& bytes);
    void handle(QByteArray bytes);
    void answer(const QByteArray& reply, const Planned* planned, Kind kind, int nth);
    // What the line makes of an answer of a kind as it goes out.
    QByteArray spoilt(Kind kind, QByteArray bytes);

    std::unique_ptr<ControllerTransport> line_;
    QByteArray pending_;
    QPointer<LinkTimer> clock_;
    QHash<Kind, int> seen_;
    std::map<std::pair<int, int>, Planned> planned_;                   // (kind, nth) -> fault
    std::map<std::tuple<int, int, int>, Planned> planned_at_address_;  // (kind, address, nth)
    QHash<std::pair<int, int>, int> seen_at_address_;                  // (kind, address) -> frames
    qint64 silence_from_ = -1, silence_to_ = -1;
    struct Standing {
        Fault fault;
        int remaining;
        int delay;
    };
    QHash<Kind, Standing> standing_;
    struct FromAddress {
        int address;
        Standing standing;
    };
    QHash<Kind, FromAddress> from_address_;  // until that address comes
    ControllerMemory memory_;
    std::pair<int, int> vanish_at_{-1, -1};
    int latency_ms_ = 0;
    std::function<int(Kind, int)> latency_of_;
    struct KindLatency {
        int from = 1, ms = 0;
    };
    QHash<Kind, KindLatency> kind_latency_;
    QHash<Kind, int> duplicate_gap_;
    struct Noise {
        QByteArray bytes;
        int after_ms;
    };
    QHash<Kind, Noise> noise_;
    struct Every {
        int k = 0, first = 0;
    };
    QHash<Kind, Every> short_every_;
    QHash<Kind, int> sent_of_;  // answers of a kind that went out
    int shortened_ = 0;
    int bad_sum_every_ = 0;
    qint64 last_answer_due_ = 0;
};

size_t qHash(ControllerSimulator::Kind k, size_t seed = 0);
