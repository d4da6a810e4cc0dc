#include "core/model/link_port.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <termios.h>
#endif

SerialLinkPort::SerialLinkPort() {
    connect(&port_, &QSerialPort::readyRead, this, &LinkPort::ready_read);
    connect(&port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if (error == QSerialPort::ResourceError) emit gone();
    });
}

bool SerialLinkPort::open(const QString& device, int baud, QString* problem) {
    port_.setPortName(device);
    device_path_ = QDir::isAbsolutePath(device) ? device : "/dev/" + device;
    port_.setBaudRate(baud);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::EvenParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!port_.open(QIODevice::ReadWrite)) {
        *problem = port_.errorString();
        return false;
    }
    // DTR and RTS held off. A pseudo-terminal has no modem lines and refuses both calls
    // ("Inappropriate ioctl"); that is no failed open.
    port_.setDataTerminalReady(false);
    port_.setRequestToSend(false);
#ifdef Q_OS_UNIX
    // Parity is checked on input too, and a byte that fails it is dropped: a reply that
    // lost a byte is no reply, where a byte read as zero would be a wrong value.
    termios t{};
    if (::tcgetattr(int(port_.handle()), &t) == 0) {
        t.c_iflag |= INPCK | IGNPAR;
        t.c_iflag &= ~PARMRK;
        ::tcsetattr(int(port_.handle()), TCSANOW, &t);
    }
#endif
    port_.clearError();
    return true;
}

LinkPort::Sent SerialLinkPort::write(const QByteArray& frame) {
    port_.clearError();
    const bool written = port_.write(frame) == frame.size();
    port_.flush();
    if (written && port_.error() == QSerialPort::NoError) return Sent::Written;
    return port_.error() == QSerialPort::ResourceError || !QFileInfo::exists(device_path_) ? Sent::Gone : Sent::Failed;
}
