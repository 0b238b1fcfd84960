#include "platform/SerialPort.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>
#include <unistd.h>

namespace platform {

namespace {
// The user may not open the device itself. Qt also reports a port locked by
// another program as a permission error; that one is no matter of groups.
bool deniedToUser(const QString& portName) {
    const QString path =
        portName.startsWith(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName;
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) != 0 && errno == EACCES;
}

// Ports are tried over and over (the search sweeps them every few seconds,
// in a thread of its own), so the user hears of each denied port once per run.
void reportDenied(const QString& portName) {
    static std::mutex lock;
    static std::set<QString> reported;
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (!reported.insert(portName).second) return;
    }
    std::fprintf(stderr,
                 "Serial port %s: permission denied; add your user to the 'dialout' group "
                 "and log in again to use it.\n",
                 QFile::encodeName(portName).constData());
    std::fflush(stderr);
}
} // namespace

SerialPort::SerialPort(QObject* parent) : QObject(parent), port_(std::make_unique<QSerialPort>()) {
    connect(port_.get(), &QSerialPort::readyRead, this,
            [this] { emit rxChar(static_cast<int>(port_->bytesAvailable())); });
    connect(port_.get(), &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        if (e == QSerialPort::NoError || settingLines_) return;
        emit error(port_->errorString());
        // The device is gone (unplugged, or the other end of a pseudo-terminal
        // closed): close it so the owner hears of it as a closed port. Not from
        // inside the port's own signal.
        if (e == QSerialPort::ResourceError || e == QSerialPort::ReadError)
            QMetaObject::invokeMethod(
                this, [this] { close(); }, Qt::QueuedConnection);
    });
}

SerialPort::~SerialPort() {
    // No events from a port that is going away.
    port_->disconnect(this);
    if (port_->isOpen()) port_->close();
}

void SerialPort::open() {
    if (port_->isOpen()) return;
    port_->setPortName(portName_);
    if (!port_->open(QIODevice::ReadWrite)) {
        if (port_->error() == QSerialPort::PermissionError && deniedToUser(portName_))
            reportDenied(portName_);
        throw PortError("Cannot open " + portName_.toStdString() + ": " +
                        port_->errorString().toStdString());
    }
    port_->setBaudRate(baud_);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    // DTR and RTS stay off: the link uses neither, and devices that reset
    // on DTR must not restart each time a port is opened. A device without
    // modem lines (a pseudo-terminal) refuses this; that is no error here.
    settingLines_ = true;
    port_->setDataTerminalReady(false);
    port_->setRequestToSend(false);
    settingLines_ = false;
    port_->clearError();
    emit afterOpen();
}

void SerialPort::close() {
    if (!port_->isOpen()) return;
    emit beforeClose();
    port_->close();
    emit afterClose();
}

bool SerialPort::connected() const {
    return port_->isOpen();
}

int SerialPort::write(const char* data, int count) {
    if (!port_->isOpen() || count < 0) return -1;
    qint64 n = port_->write(data, count);
    if (n < 0) return -1;
    while (port_->bytesToWrite() > 0) {
        if (!port_->waitForBytesWritten(2000)) break;
    }
    return static_cast<int>(n);
}

int SerialPort::read(char* buffer, int count) {
    if (!port_->isOpen()) return -1;
    return static_cast<int>(port_->read(buffer, count));
}

int SerialPort::bytesWaiting() const {
    return port_->isOpen() ? static_cast<int>(port_->bytesAvailable()) : 0;
}

void SerialPort::clearBuffers() {
    if (!port_->isOpen()) return;
    port_->clear();
    port_->readAll();
}

} // namespace platform
