#pragma once
// The serial port component: a QSerialPort with the events the program binds
// to (after open, before close, after close, received bytes, error) and a
// synchronous write. A SerialPort must be used only in the thread that
// created it.
#include <QObject>
#include <QSerialPort>
#include <memory>
#include <stdexcept>

namespace platform {

class PortError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SerialPort : public QObject {
    Q_OBJECT
public:
    explicit SerialPort(QObject* parent = nullptr);
    ~SerialPort() override;

    void setPort(const QString& name) { portName_ = name; }
    const QString& port() const { return portName_; }
    void setBaudRate(qint32 baud) { baud_ = baud; }
    qint32 baudRate() const { return baud_; }

    // Opens with the set port name and speed, 8 data bits, no parity, one stop
    // bit, no flow control, DTR and RTS off. Throws PortError when the port
    // cannot be opened.
    void open();
    void close();
    bool connected() const;

    // Writes all bytes and waits until they have left (at most 2 s); returns
    // the count written or -1.
    int write(const char* data, int count);
    int read(char* buffer, int count);
    int bytesWaiting() const;
    // Discards whatever waits in the input and output buffers.
    void clearBuffers();

signals:
    void afterOpen();
    void beforeClose();
    void afterClose();
    void rxChar(int count);
    void error(const QString& text);

private:
    std::unique_ptr<QSerialPort> port_;
    QString portName_;
    qint32 baud_ = 57600;
    bool settingLines_ = false;
};

} // namespace platform
