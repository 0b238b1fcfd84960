/*
 * Adapts a serial port and a client socket to the one client interface, forwarding each call to
 * the port or socket given to the constructor. It also holds small helpers: a busy wait with a
 * countdown, debug output, preset-number text and fixed-width Latin-1 fields.
 */
#include "link/Zelcomm.h"

#include "platform/DebugOutput.h"
#include "platform/SerialPortList.h"
#include "platform/Waits.h"
#include "platform/WindowMessages.h"

#include <cstring>

ComClient::ComClient(platform::SerialPort* port) : port_(port)
{
    kind = 257;
}

void ComClient::setAddress(const QString& address)
{
    port_->setPort(address);
}

QString ComClient::getAddress() const
{
    return port_->port();
}

void ComClient::open()
{
    port_->open();
}

void ComClient::close()
{
    port_->close();
}

int ComClient::write(const char* data, int count)
{
    int n = port_->write(data, count);
    // Every serial write returns only after a further 10 ms, whatever its count.
    platform::sleepMs(10);
    return n;
}

int ComClient::read(char* buffer, int count)
{
    return port_->read(buffer, count);
}

bool ComClient::isConnected() const
{
    return port_->connected();
}

int ComClient::available() const
{
    return 0; // received bytes come through the port's events, never through here
}

NetClient::NetClient(platform::ClientSocket* socket) : socket_(socket)
{
    kind = 1;
}

void NetClient::setAddress(const QString& address)
{
    const qsizetype colon = address.indexOf(u':');
    const QString host = colon > 0 ? address.left(colon) : QString();
    // "mixer:5000" gives host "mixer" and port text "5000"; ":5000" and "5000" both give an empty
    // host.
    const QString portText = colon >= 0 ? address.mid(colon + 1) : address;
    socket_->setHost(host);
    socket_->setAddress(host);
    bool ok = false;
    const int port = portText.trimmed().toInt(&ok, 10);
    // The host is already set when a bad port throws, and the old port stays.
    if (!ok || port < 1 || port > 65535)
        throw EConvertError("'" + portText.toStdString() + "' is not a valid integer value");
    socket_->setPort(port);
}

QString NetClient::getAddress() const
{
    // An address set without a host reads back as ":5000".
    return socket_->host() + u':' + QString::number(socket_->port());
}

void NetClient::open()
{
    socket_->open();
}

void NetClient::close()
{
    socket_->close();
}

int NetClient::write(const char* data, int count)
{
    return socket_->sendBuf(data, count);
}

int NetClient::read(char* buffer, int count)
{
    return socket_->receiveBuf(buffer, count);
}

bool NetClient::isConnected() const
{
    return socket_->connected();
}

int NetClient::available() const
{
    return socket_->receiveLength();
}

void WaitSeconds(int seconds, const std::function<void(int)>& countdown,
                 const std::function<void()>& idle)
{
    const std::int64_t start = platform::tickMs();
    const std::int64_t total = static_cast<std::int64_t>(seconds) * 1000;
    for (;;) {
        // The loop never sleeps; it calls idle and then countdown on every pass. For 3 seconds
        // with 1500 ms passed it calls countdown(2). A count of zero or below returns at once.
        const std::int64_t passed = platform::tickMs() - start;
        if (passed >= total)
            break;
        const int elapsed = static_cast<int>(passed / 1000);
        if (idle)
            idle();
        if (countdown)
            countdown(seconds - elapsed);
    }
}

int CheckWinsock()
{
    return 0;
}

void DebugPrint(const QByteArray& text)
{
    platform::debugOutput(text);
}

void DebugPrintInt(const QByteArray& text, int n)
{
    DebugPrint(text + "  " + QByteArray::number(n));
}

QString FormatPresetNumber(int n)
{
    // Pads to three digits with a dot: 7 gives "007.", 42 gives "042.", 123 gives "123.", -3 gives
    // "-3.".
    if (n >= 0 && n <= 9)
        return QStringLiteral("00%1.").arg(n);
    if (n >= 10 && n <= 99)
        return QStringLiteral("0%1.").arg(n);
    return QStringLiteral("%1.").arg(n);
}

QStringList GetSerialPortList()
{
    return platform::serialPortList();
}

void NotifyWindow(const char* className, unsigned msg, quintptr wParam, qintptr lParam)
{
    platform::sendWindowMessage(className, msg, wParam, lParam);
}

int CopyFixedName(unsigned char* field, const QString& text, int width)
{
    if (width < 1)
        return 0;
    std::memset(field, 0, static_cast<size_t>(width));
    const QByteArray latin = text.toLatin1();
    const qsizetype zero = latin.indexOf('\0');
    const qsizetype len = zero >= 0 ? zero : latin.size();
    // The text is cut at its first zero character and at width; the rest is filled with spaces,
    // not zeros. "AB" in width 4 gives 'A','B',' ',' ', with no terminator.
    for (int i = 0; i < width; ++i)
        field[i] = i < len ? static_cast<unsigned char>(latin[i]) : 0x20;
    return width;
}

QString BytesToString(const unsigned char* bytes, int n)
{
    if (n <= 0)
        return QString();
    // Each byte becomes one character, zeros included.
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes), n);
}
