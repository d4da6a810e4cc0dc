#pragma once
// How the controller simulator's bytes travel: over a pseudo-terminal in real time, which
// the program opens with its real QSerialPort, or over a port of the link's own on
// simulated time (a SimClock), which a test hands to KelLink.
#include "core/model/link_port.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;
class QTimer;
class SimClock;

// The settings of the line as the program set them, read from the terminal itself.
struct LineSettings {
    int input_baud = 0;  // in baud, 0 when unknown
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

class ControllerTransport {
public:
    virtual ~ControllerTransport() = default;
    virtual bool ok() const = 0;
    virtual qint64 now_ms() const = 0;
    // The bytes reach the program at due_ms (at once if that has passed); bytes due at the
    // same time keep their order.
    virtual void send_at(qint64 due_ms, const QByteArray& bytes) = 0;
    // The line is gone (an adapter pulled): nothing more goes either way, and the
    // program's port finds out as a real one would.
    virtual void hang_up() = 0;
    // The device the program opens (a pseudo-terminal), or the port it is given.
    virtual QString port_path() const { return {}; }
    virtual LinkPort* port() { return nullptr; }
    virtual LineSettings line_settings() const { return {}; }

    std::function<void(const QByteArray&)> received;  // what the program sent, as it came
    std::function<void(qint64)> written;              // bytes that reached the program
    // Bytes that would reach the program at a time for which this holds are lost.
    std::function<bool(qint64)> silent;
};

// The master side of a pseudo-terminal, on the event loop in real time.
class PtyTransport : public QObject, public ControllerTransport {
public:
    PtyTransport();
    ~PtyTransport() override;
    bool ok() const override { return master_ >= 0; }
    qint64 now_ms() const override;
    void send_at(qint64 due_ms, const QByteArray& bytes) override;
    void hang_up() override;
    QString port_path() const override { return slave_path_; }
    LineSettings line_settings() const override;

private:
    void on_readable();
    void write_due();
    void write_now(const QByteArray& bytes);

    int master_ = -1;
    int slave_keep_ = -1;
    QString slave_path_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* out_timer_ = nullptr;
    std::multimap<qint64, QByteArray> scheduled_;
    QElapsedTimer since_start_;
};

// A port of the link on simulated time: a frame the program writes reaches the simulator
// at the same millisecond, after whatever is already due then; its answers come when the
// simulator says.
class SimTransport : public ControllerTransport {
public:
    explicit SimTransport(SimClock& clock);
    bool ok() const override { return true; }
    qint64 now_ms() const override;
    void send_at(qint64 due_ms, const QByteArray& bytes) override;
    void hang_up() override;
    LinkPort* port() override { return &port_; }

private:
    class Port : public LinkPort {
    public:
        explicit Port(SimTransport& line) : line_(line) {}
        bool open(const QString& device, int baud, QString* problem) override;
        void close() override;
        bool is_open() const override { return open_; }
        Sent write(const QByteArray& frame) override;
        QString error_text() const override { return error_; }
        QByteArray read_all() override;
        void deliver(const QByteArray& bytes);
        void vanish();

    private:
        SimTransport& line_;
        bool open_ = false;
        bool gone_ = false;
        QByteArray input_;
        QString error_;
    };
    // Runs what later, unless this line is gone by then.
    void later(qint64 ms, std::function<void()> what);

    SimClock& clock_;
    Port port_{*this};
    bool hung_up_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
