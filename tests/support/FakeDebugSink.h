#pragma once
// Captures the debug output for as long as it lives.
#include "platform/DebugOutput.h"

#include <QByteArray>
#include <QList>
#include <mutex>

class FakeDebugSink {
public:
    FakeDebugSink();
    ~FakeDebugSink();
    FakeDebugSink(const FakeDebugSink&) = delete;
    FakeDebugSink& operator=(const FakeDebugSink&) = delete;

    QList<QByteArray> lines() const;
    void clear();

private:
    mutable std::mutex mutex_;
    QList<QByteArray> lines_;
    platform::DebugSink previous_;
};
