#include "platform/ClientSocket.h"

namespace platform {

ClientSocket::ClientSocket(QObject* parent) : QObject(parent), socket_(std::make_unique<QTcpSocket>())
{
    connect(socket_.get(), &QTcpSocket::connected, this, &ClientSocket::onConnect);
    connect(socket_.get(), &QTcpSocket::disconnected, this, &ClientSocket::onDisconnect);
    connect(socket_.get(), &QTcpSocket::readyRead, this, &ClientSocket::onRead);
    connect(socket_.get(), &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError e) { emit onError(static_cast<int>(e)); });
}

ClientSocket::~ClientSocket()
{
    socket_->disconnect(this);
    socket_->abort();
}

void ClientSocket::open()
{
    if (socket_->state() != QAbstractSocket::UnconnectedState)
        return;
    const QString target = address_.isEmpty() ? host_ : address_;
    socket_->connectToHost(target, static_cast<quint16>(port_));
}

void ClientSocket::close()
{
    socket_->abort();
}

bool ClientSocket::active() const
{
    return socket_->state() != QAbstractSocket::UnconnectedState;
}

bool ClientSocket::connected() const
{
    return socket_->state() == QAbstractSocket::ConnectedState;
}

int ClientSocket::sendBuf(const char* data, int count)
{
    if (!connected() || count < 0)
        return -1;
    return static_cast<int>(socket_->write(data, count));
}

int ClientSocket::receiveBuf(char* buffer, int count)
{
    return static_cast<int>(socket_->read(buffer, count));
}

int ClientSocket::receiveLength() const
{
    return static_cast<int>(socket_->bytesAvailable());
}

} // namespace platform
