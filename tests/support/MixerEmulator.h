#pragma once
// Runs the mixer emulator (tests/emulator/mixer-emulator) as a child process
// for end-to-end tests, and reads what it logged.
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class MixerEmulator {
public:
    struct Entry {
        QString link; // "tcp", "serial", "udp"
        QString kind; // "frame", "raw", "end-of-image", "garbage", "event"
        QByteArray bytes;
    };

    MixerEmulator();
    ~MixerEmulator();

    // Starts the emulator with these options plus --log; waits for READY.
    bool start(const QStringList& args);
    void stop();
    // Runs the emulator once to write a file (--expect-backup etc.).
    static bool run(const QStringList& args);

    QString dir() const { return dir_.path(); }
    QString logPath() const { return dir_.filePath("emulator-log.jsonl"); }
    // A fresh path inside the emulator's folder (for --pty links, dumps...).
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Everything logged so far, optionally only of one link and kind.
    QList<Entry> log() const;
    QList<QByteArray> frames(const QString& link = QString(),
                             const QString& kind = QStringLiteral("frame")) const;
    QString errors() const;

private:
    QTemporaryDir dir_;
    QProcess proc_;
};
