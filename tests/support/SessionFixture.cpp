/*
 * Helpers for end-to-end session tests. A recorder keeps every window message sent to a class name
 * and filters the notify values and firmware results. openEmulatorLink starts the emulator for TCP
 * or a pseudo-terminal, then opens the session and waits for linkUp. The file and frame helpers
 * read and filter test data.
 */
#include "support/SessionFixture.h"
#include "support/HangGuard.h"

#include <QDebug>
#include <QFile>
#include <QSignalSpy>

NotifyRecorder::NotifyRecorder(const char* className) : reg_(className, this) {}

void NotifyRecorder::windowMessage(unsigned msg, quintptr w, qintptr l) {
    got.push_back({msg, signedWParam(w), l});
}

QList<qintptr> NotifyRecorder::values(int code) const {
    QList<qintptr> out;
    for (const Message& m : got) {
        // values(c) collects the wParam of each WM_MIXER_NOTIFY whose lParam is c, in arrival
        // order.
        if (m.msg == WM_MIXER_NOTIFY && m.l == code) out << m.w;
    }
    return out;
}

QList<QPair<qintptr, qintptr>> NotifyRecorder::results() const {
    QList<QPair<qintptr, qintptr>> out;
    for (const Message& m : got) {
        // For WM_FIRMWARE_RESULT the pair is (wParam, lParam), matching the target and result
        // order of notifyFirmwareResult.
        if (m.msg == WM_FIRMWARE_RESULT) out << qMakePair(m.w, m.l);
    }
    return out;
}

bool openEmulatorLink(MixerSession& session, MixerEmulator& emu, const QString& link,
                      const QStringList& extra) {
    QStringList args = extra;
    const QString pty = emu.path("pty");
    // For TCP the emulator binds to loopback and UDP is given port 0; otherwise TCP and UDP are
    // both given port 0 and the link is a pty at a path inside the emulator's folder.
    if (link == QLatin1String("tcp"))
        args << "--bind"
             << "127.0.0.1"
             << "--udp-port"
             << "0";
    else
        args << "--tcp-port"
             << "0"
             << "--udp-port"
             << "0"
             << "--pty" << pty;
    if (!emu.start(args)) {
        // The emulator's standard error goes to the test log, so a failed start shows its reason.
        qWarning() << emu.errors();
        return false;
    }
    // The spy exists before openLink, so a linkUp emitted during that call is still counted.
    QSignalSpy up(&session, &MixerSession::linkUp);
    const bool started = link == QLatin1String("tcp")
                             ? session.openLink(MixerSession::LINK_TCP, "127.0.0.1:5000")
                             : session.openLink(MixerSession::LINK_SERIAL, pty);
    // The wait runs only when linkUp has not fired yet, and for at most the hang bound.
    return started && (up.count() > 0 || up.wait(kHangGuardMs));
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // An unreadable file gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // Fails on an open error or a short write.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

int frameCode(const QByteArray& frame) {
    // Byte 8 comes right after the 8-byte header, so at least 9 bytes are needed.
    return frame.size() > 8 ? static_cast<unsigned char>(frame[8]) : -1;
}

QList<QByteArray> withCode(const QList<QByteArray>& frames, int code) {
    QList<QByteArray> out;
    for (const QByteArray& f : frames) {
        if (frameCode(f) == code) out << f;
    }
    return out;
}
