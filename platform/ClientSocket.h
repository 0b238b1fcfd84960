#pragma once
// The TCP client socket component: host, address and port, an asynchronous
// open, and the events connect, disconnect, read and error.
#include <QObject>
#include <QTcpSocket>
#include <memory>

namespace platform {

class ClientSocket : public QObject {
    Q_OBJECT
public:
    explicit ClientSocket(QObject* parent = nullptr);
    ~ClientSocket() override;

    void setHost(const QString& h) { host_ = h; }
    const QString& host() const { return host_; }
    void setAddress(const QString& a) { address_ = a; }
    const QString& address() const { return address_; }
    void setPort(int p) { port_ = p; }
    int port() const { return port_; }

    // Starts connecting to the address (or the host when the address is
    // empty); completion is reported by onConnect, failure by onError.
    void open();
    void close();
    // Connecting or connected.
    bool active() const;
    // The connection is established.
    bool connected() const;

    // How soon a peer that has gone silently (switched off, cable pulled) is
    // noticed: keep-alive probes after idleSeconds of quiet, every
    // intervalSeconds, count of them unanswered; data left unacknowledged as
    // long fails too. A peer that answers, however slowly, is never cut off.
    // Default: about 15 seconds. Applies from the next connection on.
    void setDeadPeerTimes(int idleSeconds, int intervalSeconds, int count);

    int sendBuf(const char* data, int count);
    int receiveBuf(char* buffer, int count);
    int receiveLength() const;

signals:
    void onConnect();
    void onDisconnect();
    void onRead();
    void onError(int code);

private:
    void watchForDeadPeer();

    std::unique_ptr<QTcpSocket> socket_;
    int keepIdle_ = 5;
    int keepInterval_ = 2;
    int keepCount_ = 5;
    QString host_;
    QString address_;
    int port_ = 0;
};

} // namespace platform
