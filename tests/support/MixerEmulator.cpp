/*
 * Runs the emulator script under python3 as a child process, logging to a JSON-lines file in its
 * own temporary folder, and parses that log for assertions. start must succeed before log or
 * frames see anything, and stop runs from the destructor. run is a separate one-shot call with no
 * log. log rereads the whole file on each call, so it returns everything written so far.
 */
#include "MixerEmulator.h"
#include "support/HangGuard.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#ifndef TOVARK_EMULATOR
#error "TOVARK_EMULATOR must name the emulator script"
#endif

MixerEmulator::MixerEmulator() = default;

MixerEmulator::~MixerEmulator() {
    // Stops the child, so an emulator never outlives its owner.
    stop();
}

bool MixerEmulator::start(const QStringList& args) {
    // Separate channels keep standard error out of the READY scan and leave it for errors().
    proc_.setProcessChannelMode(QProcess::SeparateChannels);
    proc_.start(QStringLiteral("python3"), QStringList{QStringLiteral(TOVARK_EMULATOR)} + args +
                                               QStringList{QStringLiteral("--log"), logPath()});
    if (!proc_.waitForStarted(kHangGuardMs)) return false;
    QElapsedTimer t;
    t.start();
    QByteArray out;
    // Output piles up across reads, so READY is found even when it arrives split over two chunks;
    // a child that has exited ends the wait at once.
    while (t.elapsed() < kHangGuardMs) {
        if (proc_.state() == QProcess::NotRunning) return false;
        proc_.waitForReadyRead(100);
        out += proc_.readAllStandardOutput();
        if (out.contains("READY")) return true;
    }
    return false;
}

void MixerEmulator::stop() {
    if (proc_.state() == QProcess::NotRunning) return;
    proc_.terminate();
    // The child is killed only when termination does not finish within the bound.
    if (!proc_.waitForFinished(kHangGuardMs)) {
        proc_.kill();
        proc_.waitForFinished(kHangGuardMs);
    }
}

bool MixerEmulator::run(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("python3"), QStringList{QStringLiteral(TOVARK_EMULATOR)} + args);
    // Success needs a normal exit with code 0 within the bound; a crash, a non-zero code or a
    // timeout gives false.
    return p.waitForFinished(kHangGuardMs) && p.exitStatus() == QProcess::NormalExit &&
           p.exitCode() == 0;
}

QList<MixerEmulator::Entry> MixerEmulator::log() const {
    QList<Entry> entries;
    QFile f(logPath());
    // With no log file, as when the emulator never started, the result is empty.
    if (!f.open(QIODevice::ReadOnly)) return entries;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // Blank lines, such as the one after the last newline, are skipped; a line that is not a
        // JSON object yields an entry with empty fields.
        if (line.trimmed().isEmpty()) continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        entries.push_back({o.value("link").toString(), o.value("kind").toString(),
                           QByteArray::fromHex(o.value("hex").toString().toLatin1())});
    }
    return entries;
}

QList<QByteArray> MixerEmulator::frames(const QString& link, const QString& kind) const {
    QList<QByteArray> out;
    for (const Entry& e : log()) {
        // An empty link matches entries of every link.
        if ((link.isEmpty() || e.link == link) && e.kind == kind) out << e.bytes;
    }
    return out;
}

QString MixerEmulator::errors() const {
    // Reading drains the process buffer, hence the const_cast; a second call returns only what
    // arrived since the first.
    return QString::fromLocal8Bit(const_cast<QProcess&>(proc_).readAllStandardError());
}
