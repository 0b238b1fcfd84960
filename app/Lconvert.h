#pragma once
// Small free helpers: finding and ending processes by executable name,
// trimming the program's memory, and bytes <-> hexadecimal text.
#include <QByteArray>
#include <QString>
#include <functional>
#include <sys/types.h>
#include <vector>

struct ProcessEntry {
    pid_t pid = 0;
    QString exeName; // file name part of the executable
};

// Processes of the calling user in ascending process id, with the file name
// of their executable (from /proc/PID/exe, else the first word of the
// command line). Entries whose name cannot be learnt are left out.
std::vector<ProcessEntry> processSnapshot();

// Upper-cases ASCII a-z only, as the name comparison does.
QString asciiUpper(const QString& s);

// How EndProcess ends a process; tests replace the defaults so that they
// never end the test runner.
struct ProcessOps {
    pid_t selfPid = 0;                                   // 0: getpid()
    std::function<void(pid_t)> terminate;                // empty: SIGKILL, failures ignored
    std::function<void()> exitSelf;                      // empty: leave the process with code 0
    std::function<std::vector<ProcessEntry>()> snapshot; // empty: processSnapshot()
};

// Sends SIGKILL; a process that cannot be signalled is passed over.
void terminateProcess(pid_t pid);

// Ends every process whose executable name matches (ASCII case-insensitive),
// walking the list in ascending process id. Reaching our own entry ends this
// process: entries after it are left running. With an injected exitSelf that
// returns, EndProcess returns right after calling it.
void EndProcess(const QString& exeName, const ProcessOps& ops = {});
// Ends the calling process at once with code 0, its buffered output written
// out, and touches no other process. This is how both programs end when
// their main window closes: another copy of the program may be in the middle
// of a firmware update or a restore for another mixer, and ending it there
// would leave that mixer half-written.
[[noreturn]] void EndThisProcess();
// True when a process of that executable name runs.
bool FindProcess(const QString& exeName);

// Gives freed heap memory back to the system, then handles pending events.
void ClearMemory();

// "abc" -> "61 62 63": upper-case pairs joined by single blanks.
QString StrToHexStr(const QByteArray& bytes);
// Skips non-hex characters; two hex digits make a byte, a lone digit is its
// own value; reading goes on two characters further. "0x41" -> 00 41.
QByteArray HexStrToStr(const QString& hex);
