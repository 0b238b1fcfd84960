/*
 * Keeps a process-wide list of class-name and target pairs in registration order;
 * WindowRegistration adds its pair on construction and removes it on destruction, and
 * sendWindowMessage finds the newest pair of a class and calls its target directly.
 */
#include "platform/WindowMessages.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform {
namespace {
struct Entry {
    std::string className;
    MessageTarget* target;
};
std::mutex registryMutex;
std::vector<Entry>& registry()
{
    static std::vector<Entry> entries;
    return entries;
}
} // namespace

WindowRegistration::WindowRegistration(std::string className, MessageTarget* target)
    : className_(std::move(className)), target_(target)
{
    std::lock_guard lock(registryMutex);
    registry().push_back({className_, target_});
}

WindowRegistration::~WindowRegistration()
{
    std::lock_guard lock(registryMutex);
    auto& r = registry();
    // Removal goes by target pointer alone, dropping each entry that points at this target.
    r.erase(std::remove_if(r.begin(), r.end(),
                           [this](const Entry& e) { return e.target == target_; }),
            r.end());
}

bool sendWindowMessage(const std::string& className, unsigned msg, quintptr wParam,
                       qintptr lParam)
{
    MessageTarget* target = nullptr;
    {
        std::lock_guard lock(registryMutex);
        const auto& r = registry();
        // The newest window of the class is the one on top.
        for (auto it = r.rbegin(); it != r.rend(); ++it) {
            if (it->className == className) {
                target = it->target;
                break;
            }
        }
    }
    // Deliver outside the lock: the handler may open or close windows.
    if (!target)
        return false;
    target->windowMessage(msg, wParam, lParam);
    return true;
}

} // namespace platform
