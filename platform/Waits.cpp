/*
 * Provides the pauses and the millisecond clock, each of which a test may replace through a hook
 * kept in a function-local static; one mutex guards both hooks.
 */
#include "platform/Waits.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace platform {
namespace {
std::mutex hookMutex;
WaitHook& waitHook()
{
    static WaitHook h;
    return h;
}
TickSource& tickSource()
{
    static TickSource t;
    return t;
}
} // namespace

void sleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void wait(int ms)
{
    // The hook is copied under the lock and called after it is released, so a hook that itself
    // calls setWaitHook or tickMs does not block on the mutex.
    WaitHook hook;
    {
        std::lock_guard lock(hookMutex);
        hook = waitHook();
    }
    if (hook)
        hook(ms);
    else
        sleepMs(ms);
}

WaitHook setWaitHook(WaitHook hook)
{
    std::lock_guard lock(hookMutex);
    // The previous hook is returned so a test can put it back when done.
    WaitHook old = std::move(waitHook());
    waitHook() = std::move(hook);
    return old;
}

std::int64_t tickMs()
{
    TickSource source;
    {
        std::lock_guard lock(hookMutex);
        source = tickSource();
    }
    if (source)
        return source();
    using namespace std::chrono;
    // steady_clock never runs backwards, so the difference of two ticks is a valid duration.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TickSource setTickSource(TickSource source)
{
    std::lock_guard lock(hookMutex);
    TickSource old = std::move(tickSource());
    tickSource() = std::move(source);
    return old;
}

} // namespace platform
