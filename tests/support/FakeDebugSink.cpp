/*
 * Swaps in a capturing debug sink on construction and puts the previous sink back on destruction;
 * a mutex guards the captured lines between appends and reads.
 */
#include "support/FakeDebugSink.h"

FakeDebugSink::FakeDebugSink() {
    previous_ = platform::setDebugSink([this](const QByteArray& text) {
        std::lock_guard lock(mutex_);
        lines_.append(text);
    });
}

FakeDebugSink::~FakeDebugSink() {
    platform::setDebugSink(std::move(previous_));
}

QList<QByteArray> FakeDebugSink::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void FakeDebugSink::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}
