#pragma once
// Window messages by class name: a sender names the class of the top-level
// window it wants ("TFirmwareWindow", ...) and the message is delivered
// synchronously to the most recently registered window of that class. Windows
// (and test stand-ins) register for as long as they exist.
#include <QtGlobal>
#include <string>

namespace platform {

class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual void windowMessage(unsigned msg, quintptr wParam, qintptr lParam) = 0;
};

// RAII registration of a message target under a class name.
class WindowRegistration {
public:
    WindowRegistration(std::string className, MessageTarget* target);
    ~WindowRegistration();
    WindowRegistration(const WindowRegistration&) = delete;
    WindowRegistration& operator=(const WindowRegistration&) = delete;

private:
    std::string className_;
    MessageTarget* target_;
};

// Sends the message to the window of that class; returns false (and does
// nothing) when no such window exists.
bool sendWindowMessage(const std::string& className, unsigned msg, quintptr wParam,
                       qintptr lParam);

} // namespace platform
