#pragma once
// Waits. sleepMs always sleeps (short pauses the link timing depends on);
// wait() is for the program's long user-visible waits and can be replaced
// by tests so they need not sleep. tickMs is a monotonic millisecond counter.
#include <cstdint>
#include <functional>

namespace platform {

void sleepMs(int ms);

using WaitHook = std::function<void(int ms)>;
void wait(int ms);
WaitHook setWaitHook(WaitHook hook);

using TickSource = std::function<std::int64_t()>;
std::int64_t tickMs();
TickSource setTickSource(TickSource source);

} // namespace platform
