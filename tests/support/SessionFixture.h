#pragma once
// Pieces the end-to-end tests of the session and its windows share: a
// stand-in that records the notifications sent to a dialog's class name, the
// start of a link to the emulator, and small file and frame helpers.
#include "core/MixerSession.h"
#include "platform/WindowMessages.h"
#include "protocol/Notifications.h"
#include "support/MixerEmulator.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <vector>

// Registers under a dialog's class name and records every window message.
class NotifyRecorder : public platform::MessageTarget {
public:
    struct Message {
        unsigned msg;
        qintptr w;
        qintptr l;
        bool operator==(const Message&) const = default;
    };

    explicit NotifyRecorder(const char* className);
    void windowMessage(unsigned msg, quintptr w, qintptr l) override;

    // The values notified with one WM_MIXER_NOTIFY code, in order.
    QList<qintptr> values(int code) const;
    // The WM_FIRMWARE_RESULT messages as (target, result), in order.
    QList<QPair<qintptr, qintptr>> results() const;

    std::vector<Message> got;

private:
    platform::WindowRegistration reg_;
};

// Starts the emulator for a link ("tcp": 127.0.0.1:5000, "serial": a
// pseudo-terminal of its own) with the extra options and opens the session
// on it. True once the link is up.
bool openEmulatorLink(MixerSession& session, MixerEmulator& emu, const QString& link,
                      const QStringList& extra);

QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);
// The command byte of a frame, -1 for a frame too short to have one.
int frameCode(const QByteArray& frame);
QList<QByteArray> withCode(const QList<QByteArray>& frames, int code);
