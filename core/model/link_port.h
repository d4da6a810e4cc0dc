#pragma once
#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

// The serial line as the link uses it: opened at the controller's settings, written a
// frame at a time, read as the bytes come. The program's is a QSerialPort; the tests give
// the link a port of their simulated line.
class LinkPort : public QObject {
    Q_OBJECT
public:
    enum class Sent { Written, Failed, Gone };  // Gone: the device went away

    // The device (a name under /dev, or an absolute path) at baud, 8 data bits, even
    // parity checked on input, one stop bit, no flow control, DTR and RTS off. False, with
    // the reason in problem, when it does not open.
    virtual bool open(const QString& device, int baud, QString* problem) = 0;
    virtual void close() = 0;
    virtual bool is_open() const = 0;
    // The frame goes out at once, so a failure is known here and not at some later event.
    virtual Sent write(const QByteArray& frame) = 0;
    virtual QString error_text() const = 0;  // of the last write that failed
    virtual QByteArray read_all() = 0;

signals:
    void ready_read();
    // The device went away (a pulled adapter, a closed terminal); emitted from within the
    // port, so whoever ends the connection should do so after the signal has returned.
    void gone();
};

class SerialLinkPort : public LinkPort {
    Q_OBJECT
public:
    SerialLinkPort();
    bool open(const QString& device, int baud, QString* problem) override;
    void close() override { port_.close(); }
    bool is_open() const override { return port_.isOpen(); }
    Sent write(const QByteArray& frame) override;
    QString error_text() const override { return port_.errorString(); }
    QByteArray read_all() override { return port_.readAll(); }

private:
    QSerialPort port_;
    QString device_path_;  // the device the port was opened on
};
