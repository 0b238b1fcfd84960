#pragma once
// The link to the mixer: the abstract client with its serial and TCP
// implementations, and the small helpers the rest of the program shares.
#include "platform/ClientSocket.h"
#include "platform/SerialPort.h"
#include "platform/StrConvert.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

class Client {
public:
    Client() = default;
    virtual ~Client() = default;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    virtual void setAddress(const QString& address) = 0;
    virtual QString getAddress() const = 0;
    virtual void open() = 0;
    virtual void close() = 0;
    virtual int write(const char* data, int count) = 0;
    virtual int read(char* buffer, int count) = 0;
    virtual bool isConnected() const = 0;
    virtual int available() const = 0;

    int kind = 0;
};

// A link over a serial port. The port belongs to its owner and outlives the
// client.
class ComClient : public Client {
public:
    explicit ComClient(platform::SerialPort* port);

    void setAddress(const QString& address) override;
    QString getAddress() const override;
    // Throws platform::PortError when the port cannot be opened.
    void open() override;
    void close() override;
    // Writes synchronously, then pauses 10 ms so the mixer keeps up.
    int write(const char* data, int count) override;
    int read(char* buffer, int count) override;
    bool isConnected() const override;
    int available() const override;

private:
    platform::SerialPort* port_;
};

// A link over TCP; the address is "host:port". The socket belongs to its
// owner and outlives the client.
class NetClient : public Client {
public:
    explicit NetClient(platform::ClientSocket* socket);

    // Throws EConvertError when the port is not a number in 1-65535 (host and
    // address are already set then).
    void setAddress(const QString& address) override;
    QString getAddress() const override;
    void open() override;
    void close() override;
    int write(const char* data, int count) override;
    int read(char* buffer, int count) override;
    // True only once the connection is established.
    bool isConnected() const override;
    int available() const override;

private:
    platform::ClientSocket* socket_;
};

// Runs for `seconds`, calling idle() and then countdown(remaining seconds)
// pass after pass; nothing runs for 0 or less.
void WaitSeconds(int seconds, const std::function<void(int)>& countdown,
                 const std::function<void()>& idle);
// There is no socket library to start here; always 0.
int CheckWinsock();
void DebugPrint(const QByteArray& text);
void DebugPrintInt(const QByteArray& text, int n);
// "001." .. "009.", "010." .. "099.", then "100." and plain "-1.".
QString FormatPresetNumber(int n);
QStringList GetSerialPortList();
void NotifyWindow(const char* className, unsigned msg, quintptr wParam, qintptr lParam);
// Fills a fixed field of width bytes with the Latin-1 text up to its first
// zero character, padded with spaces, never zero-terminated; returns width
// (0 when width is below 1).
int CopyFixedName(unsigned char* field, const QString& text, int width);
// A text of exactly n Latin-1 characters, zero bytes kept.
QString BytesToString(const unsigned char* bytes, int n);
