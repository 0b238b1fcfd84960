#include "platform/ClientSocket.h"

#include <algorithm>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace platform {

ClientSocket::ClientSocket(QObject* parent)
    : QObject(parent), socket_(std::make_unique<QTcpSocket>()) {
    connect(socket_.get(), &QTcpSocket::connected, this, [this] {
        watchForDeadPeer();
        emit onConnect();
    });
    connect(socket_.get(), &QTcpSocket::disconnected, this, &ClientSocket::onDisconnect);
    connect(socket_.get(), &QTcpSocket::readyRead, this, &ClientSocket::onRead);
    connect(socket_.get(), &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError e) { emit onError(static_cast<int>(e)); });
}

ClientSocket::~ClientSocket() {
    socket_->disconnect(this);
    socket_->abort();
}

void ClientSocket::open() {
    if (socket_->state() != QAbstractSocket::UnconnectedState) return;
    const QString target = address_.isEmpty() ? host_ : address_;
    socket_->connectToHost(target, static_cast<quint16>(port_));
}

void ClientSocket::setDeadPeerTimes(int idleSeconds, int intervalSeconds, int count) {
    keepIdle_ = std::max(1, idleSeconds);
    keepInterval_ = std::max(1, intervalSeconds);
    keepCount_ = std::max(1, count);
}

void ClientSocket::watchForDeadPeer() {
    // Without this a mixer that disappears without closing the connection
    // leaves every operation waiting for ever: TCP alone would take hours to
    // notice an idle connection, and many minutes for unacknowledged data.
    const qintptr fd = socket_->socketDescriptor();
    if (fd < 0) return;
    const int on = 1;
    const unsigned userTimeoutMs =
        static_cast<unsigned>(keepIdle_ + keepInterval_ * keepCount_) * 1000u;
    ::setsockopt(int(fd), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPIDLE, &keepIdle_, sizeof keepIdle_);
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPINTVL, &keepInterval_, sizeof keepInterval_);
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPCNT, &keepCount_, sizeof keepCount_);
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof userTimeoutMs);
}

void ClientSocket::close() {
    socket_->abort();
}

bool ClientSocket::active() const {
    return socket_->state() != QAbstractSocket::UnconnectedState;
}

bool ClientSocket::connected() const {
    return socket_->state() == QAbstractSocket::ConnectedState;
}

int ClientSocket::sendBuf(const char* data, int count) {
    if (!connected() || count < 0) return -1;
    const auto n = socket_->write(data, count);
    // Hand the bytes to the system now rather than on the next pass of the
    // event loop: the mixer answers each block before the next one goes.
    socket_->flush();
    return static_cast<int>(n);
}

int ClientSocket::receiveBuf(char* buffer, int count) {
    return static_cast<int>(socket_->read(buffer, count));
}

int ClientSocket::receiveLength() const {
    return static_cast<int>(socket_->bytesAvailable());
}

} // namespace platform
