#pragma once
// A link client that records what is written to it, for tests.
#include "link/Zelcomm.h"

#include <QByteArray>
#include <QList>

class FakeClient : public Client {
public:
    explicit FakeClient(bool connected = true) : connected(connected) {}

    void setAddress(const QString& a) override { address = a; }
    QString getAddress() const override { return address; }
    void open() override { connected = true; }
    void close() override { connected = false; }
    int write(const char* data, int count) override;
    int read(char*, int) override { return 0; }
    bool isConnected() const override { return connected; }
    int available() const override { return 0; }

    // Everything written, in order, concatenated.
    QByteArray allBytes() const;

    bool connected;
    QString address;
    // One entry per write call.
    QList<QByteArray> writes;
};
