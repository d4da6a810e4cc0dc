#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>
#include <map>

class QSocketNotifier;
#include <QTimer>

#include "tests/support/line/controller_memory.h"

// The controller at the other end of the serial line, on the master side of a
// pseudo-terminal; the program opens the slave side (port_path()) with the real
// QSerialPort. It runs on the test's own event loop, so the exchange stays deterministic.
//
// The controller behind it (ControllerMemory) answers "CN", read requests and write
// blocks; every frame is recorded, and the faults below change what the line makes of
// the answers.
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
        QByteArray bytes;   // as received, without the CR
        int address = -1;   // of a read or write
        bool refused = false;
        bool answered = false;
    };

    explicit ControllerSimulator(QObject* parent = nullptr);
    ~ControllerSimulator() override;

    bool ok() const { return master_ >= 0; }
    QString port_path() const { return slave_path_; }

    // The fault for the nth frame of a kind, counted from 1 over the simulator's life.
    void fault(Kind kind, int nth, Fault f, int delay = 2);
    // The fault for every frame of a kind from now on (count frames, or all when < 0).
    void fault_from_now(Kind kind, Fault f, int count = -1, int delay = 2);
    void clear_faults();
    // Late answers wait for this many timeouts of the clock (the link's timer) instead
    // of milliseconds, so "after the next tick" means exactly that.
    void set_clock(QTimer* clock) { clock_ = clock; }
    // Closes the master side: the line is gone and every later write of the program fails.
    void hang_up();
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
    }
    // The settings of the line as the program set them, read from the terminal itself.
    struct LineSettings {
        int input_baud = 0;   // in baud, 0 when unknown
        int output_baud = 0;
        int data_bits = 0;
        bool parity = false;
        bool odd_parity = false;
        bool parity_check = false;
        int stop_bits = 0;
        bool rts_cts = false;
        bool xon_xoff_out = false;
        bool xon_xoff_in = false;
    };
    LineSettings line_settings() const;

    // Parameter memory, one 16-bit word per even controller address.
    void set_word(int address, int value) { memory_.set_word(address, value); }
    int word(int address) const { return memory_.word(address); }
    bool written(int address) const { return memory_.written(address); }
    // Parameter k (from 1) lives at start + 2 (k - 1).
    void fill(int start_address, int count, const std::function<int(int)>& value_of) {
        memory_.fill(start_address, count, value_of);
    }
    int parameter(int start_address, int k) const { return memory_.parameter(start_address, k); }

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
    void on_readable();
    void handle(QByteArray bytes);
    void answer(const QByteArray& reply, const Planned* planned, Kind kind, int nth);
    void write_now(const QByteArray& bytes);
    // Writes bytes at a time on the monotonic clock; equal times keep their order.
    void write_at(qint64 due_ms, const QByteArray& bytes);
    void write_due();
    // What the line makes of an answer of a kind as it goes out.
    QByteArray spoilt(Kind kind, QByteArray bytes);

    int master_ = -1;
    int slave_keep_ = -1;
    QString slave_path_;
    QSocketNotifier* notifier_ = nullptr;
    QByteArray pending_;
    QPointer<QTimer> clock_;
    QHash<Kind, int> seen_;
    std::map<std::pair<int, int>, Planned> planned_;  // (kind, nth) -> fault
    struct Standing {
        Fault fault;
        int remaining;
        int delay;
    };
    QHash<Kind, Standing> standing_;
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
    QElapsedTimer since_start_;
    qint64 last_answer_due_ = 0;
    std::multimap<qint64, QByteArray> scheduled_;
    QTimer* out_timer_ = nullptr;
};

size_t qHash(ControllerSimulator::Kind k, size_t seed = 0);
