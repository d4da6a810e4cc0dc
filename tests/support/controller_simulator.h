#pragma once
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>
#include <map>

class QSocketNotifier;
#include <QTimer>

// The controller at the other end of the serial line, on the master side of a
// pseudo-terminal; the program opens the slave side (port_path()) with the real
// QSerialPort. It runs on the test's own event loop, so the exchange stays deterministic.
//
// It answers "CN" with "OC", a read request with a 41-byte reply ("QL", a zero byte, the
// address, the byte count 0x20, 16 words high byte first, a 16-bit sum and CR) from its
// own memory, and a write block with "O1" once the frame's checksum is right (the values
// are then stored). "sp", "ru" and "CS" and every other frame are recorded. Its checks
// are written apart from the program's frame builders, so the two test each other.
class ControllerSimulator : public QObject {
    Q_OBJECT
public:
    enum class Kind { Connect, Read, Write, Stop, Run, EndOfUpload, Unknown };
    enum class Fault {
        Silent,       // the frame is taken (a write is stored) but never answered
        Late,         // the answer comes after a delay: ticks of the clock, else milliseconds
        Twice,        // the answer is sent twice, back to back
        Garbage,      // bytes that are no answer instead of the answer (a write is stored)
        BadChecksum,  // a byte of the frame is spoilt on the line: the checksum refuses it
        Drop,         // the frame is lost on the line: not taken, not answered
    };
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

    // Parameter memory, one 16-bit word per even controller address.
    void set_word(int address, int value);
    int word(int address) const { return memory_.value(address & 0xFFFF, 0); }
    bool written(int address) const { return written_.contains(address & 0xFFFF); }
    // Parameter k (from 1) lives at start + 2 (k - 1).
    void fill(int start_address, int count, const std::function<int(int)>& value_of);
    int parameter(int start_address, int k) const { return word(start_address + 2 * (k - 1)); }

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
    void answer(const QByteArray& reply, const Planned* planned);
    void write_now(const QByteArray& bytes);
    QByteArray read_reply(int address) const;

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
    QHash<int, quint16> memory_;
    QHash<int, bool> written_;
};

size_t qHash(ControllerSimulator::Kind k, size_t seed = 0);
