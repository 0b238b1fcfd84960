/*
 * Sends debugger output to the installed sink when there is one, otherwise to standard error when
 * TOVARK_DEBUG is set; both paths and setDebugSink share one mutex.
 */
#include "platform/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {
namespace {
std::mutex sinkMutex;
DebugSink& currentSink()
{
    static DebugSink sink;
    return sink;
}
} // namespace

void debugOutput(const QByteArray& text)
{
    std::lock_guard lock(sinkMutex);
    // The sink runs with the lock held, so it must not call debugOutput or setDebugSink itself.
    if (currentSink()) {
        currentSink()(text);
        return;
    }
    // Read on the first call without a sink only; later changes to the variable are not seen.
    static const bool toStderr = std::getenv("TOVARK_DEBUG") != nullptr;
    if (toStderr) {
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
        std::fputc('\n', stderr);
    }
}

DebugSink setDebugSink(DebugSink sink)
{
    std::lock_guard lock(sinkMutex);
    DebugSink old = std::move(currentSink());
    currentSink() = std::move(sink);
    return old;
}

} // namespace platform
