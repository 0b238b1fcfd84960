/*
 * Lists the calling user's processes by executable name from /proc and uses that list to find or
 * end processes by name. It also returns freed heap memory and converts between bytes and
 * hexadecimal text.
 */
#include "app/Lconvert.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The executable's file name; a replaced or removed binary reads "... (deleted)".
QString exeNameOf(const QString& procDir) {
    // The exe link names the binary; for a replaced or removed binary the suffix is cut so the
    // name still matches.
    const QString target = QFile::symLinkTarget(procDir + QStringLiteral("/exe"));
    if (!target.isEmpty()) {
        QString name = QFileInfo(target).fileName();
        const QString deleted = QStringLiteral(" (deleted)");
        if (name.endsWith(deleted)) name.chop(deleted.size());
        return name;
    }
    // Used when the exe link cannot be read: the first NUL-terminated word of at most 4096 bytes
    // of the command line.
    QFile cmd(procDir + QStringLiteral("/cmdline"));
    if (!cmd.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = cmd.read(4096);
    // With no NUL in what was read, the whole read counts as the first word.
    const QByteArray argv0 = all.left(all.indexOf('\0') < 0 ? all.size() : all.indexOf('\0'));
    if (argv0.isEmpty()) return {};
    return QFileInfo(QFile::decodeName(argv0)).fileName();
}

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    // Any other character gives -1, which HexStrToStr treats as a separator.
    return -1;
}
} // namespace

std::vector<ProcessEntry> processSnapshot() {
    std::vector<ProcessEntry> list;
    // A process counts as the caller's when its /proc directory is owned by the effective user id.
    const uid_t me = geteuid();
    const QStringList dirs =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& d : dirs) {
        bool numeric = false;
        const long pid = d.toLong(&numeric);
        // Non-numeric entries such as self are skipped.
        if (!numeric || pid <= 0) continue;
        const QString procDir = QStringLiteral("/proc/") + d;
        struct stat st {};
        if (::stat(QFile::encodeName(procDir).constData(), &st) != 0 || st.st_uid != me) continue;
        QString name = exeNameOf(procDir);
        if (name.isEmpty()) continue;
        list.push_back({pid_t(pid), std::move(name)});
    }
    // Directory names sort as text ("10" before "9"), so the list is sorted by numeric process id.
    std::sort(list.begin(), list.end(),
              [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
    return list;
}

QString asciiUpper(const QString& s) {
    QString out = s;
    for (QChar& c : out) {
        if (c.unicode() >= u'a' && c.unicode() <= u'z') c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return out;
}

void terminateProcess(pid_t pid) {
    if (pid > 0) ::kill(pid, SIGKILL);
}

void EndProcess(const QString& exeName, const ProcessOps& ops) {
    // A selfPid of 0 means the real process id.
    const pid_t self = ops.selfPid > 0 ? ops.selfPid : ::getpid();
    const QString wanted = asciiUpper(exeName);
    const std::vector<ProcessEntry> list = ops.snapshot ? ops.snapshot() : processSnapshot();
    for (const ProcessEntry& p : list) {
        if (asciiUpper(p.exeName) != wanted) continue;
        // Reaching the own entry stops the walk, so matching processes with higher ids are not
        // ended.
        if (p.pid == self) {
            if (!ops.exitSelf) EndThisProcess();
            ops.exitSelf();
            return;
        }
        if (ops.terminate)
            ops.terminate(p.pid);
        else
            terminateProcess(p.pid);
    }
}

void EndThisProcess() {
    // _exit runs no exit handlers or destructors, so the C streams are flushed first.
    std::fflush(nullptr);
    ::_exit(0);
}

bool FindProcess(const QString& exeName) {
    const QString wanted = asciiUpper(exeName);
    const std::vector<ProcessEntry> list = processSnapshot();
    return std::any_of(list.begin(), list.end(),
                       [&](const ProcessEntry& p) { return asciiUpper(p.exeName) == wanted; });
}

void ClearMemory() {
    ::malloc_trim(0);
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

QString StrToHexStr(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QByteArray HexStrToStr(const QString& hex) {
    QByteArray out;
    const qsizetype n = hex.size();
    qsizetype i = 0;
    while (i < n) {
        // Non-hex characters are skipped only before the first digit of a pair.
        while (i < n && hexValue(hex[i]) < 0)
            ++i;
        if (i >= n) break;
        const int hi = hexValue(hex[i]);
        const int lo = i + 1 < n ? hexValue(hex[i + 1]) : -1;
        // Example: "A 5" gives 0A from the A and the blank, then 05 from the lone 5.
        out.append(char(lo >= 0 ? hi * 16 + lo : hi));
        // The position moves two characters even when the second one is not a digit, so that
        // character is passed over.
        i += 2;
    }
    return out;
}
