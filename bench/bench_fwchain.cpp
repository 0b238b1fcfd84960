// Firmware update throughput: one target of 1024 blocks (1 MiB) sent by the
// session's acknowledgement chain over loopback TCP to the mixer emulator,
// beside a minimal stop-and-wait sender (write a 1040-byte block, read the
// 15-byte acknowledgement) against the same emulator in the same run. Then,
// over a pseudo-terminal, the time per block beyond the link's own waits
// (100 ms before each block, 10 ms after each write).
//
// The Python emulator limits both senders, so the TCP comparison runs a second
// time against a fast acknowledging peer written here in C++ (it answers each
// begin and block at once, with the emulator's frames): that ratio shows what
// the session's chain itself costs.
//
// The emulator and the peer listen on 127.0.0.1 on free ports taken at start,
// so this runs on the host as well as in a private network namespace, and
// two runs at once do not meet.
//
// The session is driven as the program drives it: the thread sleeps in the
// event loop until the socket or a timer has something. Each figure is the
// median of several samples, each sample long enough (about a second against
// the C++ peer) that the scheduler's noise is small beside it; the spread of
// the samples is printed with it.
#include "core/MixerSession.h"
#include "firmware/FirmwareImages.h"
#include "platform/WindowMessages.h"
#include "protocol/Notifications.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#ifndef TOVARK_EMULATOR
#error "TOVARK_EMULATOR must name the emulator script"
#endif

namespace {

constexpr int TCP_BLOCKS = 1024; // target 1 (KEY)
constexpr int PTY_BLOCKS = 40;   // target 2 (DSP1)
constexpr int SAMPLES = 7;
// A sample repeats the target until it has lasted this long.
constexpr double SAMPLE_SECONDS = 1.0;
constexpr double LINK_WAITS_MS = 110.0;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Sleeps in the event loop until done() holds: each pass handles what has
// arrived and blocks until more does, as QApplication::exec() does. The
// timer only ends the wait at the deadline.
bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        // Armed again should it have fired a moment before the deadline.
        if (!wake.isActive()) wake.start(int(std::max<qint64>(1, deadline.remainingTime())));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A port on 127.0.0.1 that nothing listens on now (for the emulator, which
// is told its port).
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0;
    if (fd >= 0) ::close(fd);
    return ok ? ntohs(addr.sin_port) : -1;
}

// The emulator as a child process; ready once it prints READY.
class Emulator {
public:
    bool start(const QStringList& args) {
        proc_.start(QStringLiteral("python3"), QStringList{QStringLiteral(TOVARK_EMULATOR)} + args);
        if (!proc_.waitForStarted(5000)) return false;
        QByteArray out;
        QDeadlineTimer deadline(15000);
        while (!out.contains("READY")) {
            if (deadline.hasExpired() || proc_.state() == QProcess::NotRunning) return false;
            proc_.waitForReadyRead(100);
            out += proc_.readAllStandardOutput();
        }
        return true;
    }
    ~Emulator() {
        proc_.terminate();
        if (!proc_.waitForFinished(5000)) proc_.kill();
        proc_.waitForFinished(2000);
    }

private:
    QProcess proc_;
};

// Catches the firmware results the session sends to the firmware window.
class ResultCatcher : public platform::MessageTarget {
public:
    ResultCatcher() : reg_(FIRMWARE_WINDOW_CLASS, this) {}
    void windowMessage(unsigned msg, quintptr wParam, qintptr lParam) override {
        if (msg == WM_FIRMWARE_RESULT) {
            target = int(wParam);
            result = int(lParam);
        }
    }
    int target = -1;
    int result = -1;

private:
    platform::WindowRegistration reg_;
};

QByteArray imageBytes(int size, int seed) {
    QByteArray b(size, 0);
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 31 + seed * 7 + i / 1000) & 0xFF);
    return b;
}

bool writeLib(const QString& dir) {
    const int sizes[4] = {1024, TCP_BLOCKS * 1024, PTY_BLOCKS * 1024, 1024};
    for (int t = 0; t < 4; ++t) {
        QFile f(dir + "/" + firmwareFileIds[t]);
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write(imageBytes(sizes[t], t) + QByteArray(2, '\0'));
    }
    return true;
}

// One target through the session's chain; seconds from begin to done, or -1.
double runChain(MixerSession& session, ResultCatcher& catcher, int target) {
    catcher.target = catcher.result = -1;
    session.curTarget = target;
    session.setFirmwareUpdateRunning(true);
    const auto t0 = Clock::now();
    session.sendUpdateBegin(target);
    const bool ok = waitUntil([&] { return catcher.result >= 0; }, 600000);
    const double s = secondsSince(t0);
    session.setFirmwareUpdateRunning(false);
    return ok && catcher.result == FW_RESULT_DONE ? s : -1;
}

bool readExactly(int fd, char* buffer, int n) {
    int got = 0;
    while (got < n) {
        const ssize_t r = ::recv(fd, buffer + got, size_t(n - got), 0);
        if (r <= 0) return false;
        got += int(r);
    }
    return true;
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t w = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), 0);
        if (w <= 0) return false;
        sent += w;
    }
    return true;
}

// A mixer that acknowledges at once: for a begin (F0/FA, 15 bytes) the ready
// reply, for a block (F1/FB, 1040 bytes) the acknowledgement asking for the
// next one; other frames (the link-up's list requests) get no answer. One
// connection at a time, in a thread of its own.
class AckPeer {
public:
    bool start() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = 0; // a free port, read back below
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) ||
            ::listen(listener_, 4) ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length))
            return false;
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { run(); });
        return true;
    }
    int port() const { return port_; }
    ~AckPeer() {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }

private:
    void run() {
        while (!stop_) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            serve(fd);
            ::close(fd);
        }
    }
    static void serve(int fd) {
        char frame[1040];
        while (readExactly(fd, frame, 9)) {
            const auto code = static_cast<unsigned char>(frame[8]);
            const int length = code == 0xF1 || code == 0xFB ? 1040
                               : code == 0xF0 || code == 0xFA
                                   ? 15
                                   : static_cast<unsigned char>(frame[3]);
            if (length < 9 || !readExactly(fd, frame + 9, length - 9)) return;
            if (length != 15 && length != 1040) continue;
            // 9 target, 10-11 next block wanted, 12 status 0, 13 image 0.
            int next = 0;
            if (length == 1040)
                next = ((static_cast<unsigned char>(frame[10]) << 8) |
                        static_cast<unsigned char>(frame[11])) +
                       1;
            const char reply[15] = {0x01,
                                    0x20,
                                    0x03,
                                    0x0F,
                                    0x00,
                                    0x01,
                                    0x00,
                                    0x01,
                                    char(code),
                                    frame[9],
                                    char(next >> 8),
                                    char(next & 0xFF),
                                    0x00,
                                    0x00,
                                    0x40};
            if (::send(fd, reply, sizeof reply, 0) != ssize_t(sizeof reply)) return;
        }
    }

    int listener_ = -1;
    int port_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The same target by the plainest sender: begin, then block, ack, block, ack.
double runStopAndWait(const QByteArray& image, int target, int blocks, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    char reply[15];
    QByteArray begin = QByteArray::fromHex("0120030F00010001F0000000010140");
    begin[9] = char(target);
    begin[10] = char(blocks >> 8);
    begin[11] = char(blocks & 0xFF);
    const auto t0 = Clock::now();
    bool ok = writeAll(fd, begin) && readExactly(fd, reply, 15) && reply[12] == 0;
    QByteArray block(1040, 0);
    const QByteArray head = QByteArray::fromHex("0120031000010001F1");
    std::copy(head.begin(), head.end(), block.begin());
    block[9] = char(target);
    block[1039] = 0x40;
    for (int b = 0; ok && b < blocks; ++b) {
        block[10] = char(b >> 8);
        block[11] = char(b & 0xFF);
        std::copy_n(image.constData() + b * 1024, 1024, block.begin() + 12);
        ok = writeAll(fd, block) && readExactly(fd, reply, 15) && reply[12] == 0;
    }
    const double s = secondsSince(t0);
    ::close(fd);
    return ok ? s : -1;
}

struct Spread {
    double median, low, high;
};

Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

// Seconds for `repeats` runs of `once` (each returning its seconds, or -1
// when it failed), or -1.
double timeRepeated(const std::function<double()>& once, int repeats) {
    const auto t0 = Clock::now();
    for (int i = 0; i < repeats; ++i)
        if (once() < 0) return -1;
    return secondsSince(t0);
}

// Samples of the chain and the plain sender, taken in turn so that a slower
// spell of the machine falls on both. `between` runs untimed after each
// sample (the peer serves one connection at a time). False when a run failed.
bool compare(const char* title, const std::function<double()>& chainOnce,
             const std::function<double()>& plainOnce, const std::function<bool()>& between) {
    // One run of each first (warming up) sets how many runs make a sample.
    const double c0 = chainOnce();
    const bool betweenOk = between();
    const double p0 = plainOnce();
    if (c0 < 0 || p0 < 0 || !betweenOk || !between()) return false;
    const int repeats = std::max(1, int(std::ceil(SAMPLE_SECONDS / std::min(c0, p0))));
    std::vector<double> chain, plain, ratio;
    for (int i = 0; i < SAMPLES; ++i) {
        const double c = timeRepeated(chainOnce, repeats);
        if (c < 0 || !between()) return false;
        const double p = timeRepeated(plainOnce, repeats);
        if (p < 0 || !between()) return false;
        chain.push_back(repeats * TCP_BLOCKS / c);
        plain.push_back(repeats * TCP_BLOCKS / p);
        ratio.push_back(chain.back() / plain.back());
    }
    const Spread c = spread(chain), p = spread(plain), r = spread(ratio);
    std::printf("%s, 1 target of %d blocks (1 MiB) x %d per sample, median of %d samples:\n", title,
                TCP_BLOCKS, repeats, SAMPLES);
    std::printf("  session chain       %8.1f blocks/s  (%.3f ms/block; samples %.1f-%.1f)\n",
                c.median, 1000.0 / c.median, c.low, c.high);
    std::printf("  stop-and-wait       %8.1f blocks/s  (%.3f ms/block; samples %.1f-%.1f)\n",
                p.median, 1000.0 / p.median, p.low, p.high);
    std::printf("  chain / plain       %8.3f  (samples %.3f-%.3f; goal: at least 0.9)\n", r.median,
                r.low, r.high);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir lib;
    if (!lib.isValid() || !writeLib(lib.path())) {
        std::fprintf(stderr, "cannot write the firmware files\n");
        return 1;
    }
    const std::unique_ptr<FirmwareImages> loaded = loadFirmwareImages(lib.path());
    const QByteArray tcpImage(reinterpret_cast<const char*>(loaded->image(1)), TCP_BLOCKS * 1024);

    // The emulator is told its port: another program may take a free one
    // between the look and the bind, so a failed start tries another.
    std::unique_ptr<Emulator> emu;
    int emuPort = -1;
    const QString pty = lib.filePath("pty");
    for (int attempt = 0; attempt < 3 && emuPort < 0; ++attempt) {
        const int port = freePort();
        emu = std::make_unique<Emulator>();
        if (port > 0 && emu->start({"--bind", "127.0.0.1", "--tcp-port", QString::number(port),
                                    "--udp-port", "0", "--pty", pty}))
            emuPort = port;
    }
    if (emuPort < 0) {
        std::fprintf(stderr, "the emulator did not start\n");
        return 1;
    }

    TData data;
    ResultCatcher catcher;

    // ---- TCP: the session's chain beside the plain sender, in turn.
    {
        MixerSession session(data);
        session.setFirmwareImages(loadFirmwareImages(lib.path()));
        bool up = false;
        QObject::connect(&session, &MixerSession::linkUp, [&] { up = true; });
        session.openLink(MixerSession::LINK_TCP, QStringLiteral("127.0.0.1:%1").arg(emuPort));
        if (!waitUntil([&] { return up; }, 5000)) {
            std::fprintf(stderr, "no TCP link\n");
            return 1;
        }
        waitUntil([] { return false; }, 500); // let the name lists of the link-up pass
        if (!compare(
                "TCP loopback against the emulator", [&] { return runChain(session, catcher, 1); },
                [&] { return runStopAndWait(tcpImage, 1, TCP_BLOCKS, emuPort); },
                [] { return true; })) {
            std::fprintf(stderr, "a TCP run against the emulator failed\n");
            return 1;
        }
        session.closeLink();
    }

    // ---- TCP against the C++ acknowledging peer: the senders' own costs.
    {
        AckPeer peer;
        if (!peer.start()) {
            std::fprintf(stderr, "the acknowledging peer did not start\n");
            return 1;
        }
        const QString address = QStringLiteral("127.0.0.1:%1").arg(peer.port());
        MixerSession session(data);
        session.setFirmwareImages(loadFirmwareImages(lib.path()));
        bool up = false;
        QObject::connect(&session, &MixerSession::linkUp, [&] { up = true; });
        // The peer serves one connection at a time: the session's link is
        // up for its own runs only.
        bool linked = false;
        const auto relink = [&] {
            if (linked) {
                session.closeLink();
                linked = false;
                return true;
            }
            up = false;
            session.openLink(MixerSession::LINK_TCP, address);
            linked = waitUntil([&] { return up; }, 5000);
            return linked;
        };
        if (!relink() ||
            !compare(
                "TCP loopback against the C++ acknowledging peer",
                [&] { return runChain(session, catcher, 1); },
                [&] { return runStopAndWait(tcpImage, 1, TCP_BLOCKS, peer.port()); }, relink)) {
            std::fprintf(stderr, "a run against the peer failed\n");
            return 1;
        }
        if (linked) session.closeLink();
    }

    // ---- Pseudo-terminal: the real 100 ms block pause and 10 ms write pause.
    {
        MixerSession session(data);
        session.setFirmwareImages(loadFirmwareImages(lib.path()));
        bool up = false;
        QObject::connect(&session, &MixerSession::linkUp, [&] { up = true; });
        session.openLink(MixerSession::LINK_SERIAL, pty);
        if (!waitUntil([&] { return up; }, 5000)) {
            std::fprintf(stderr, "no serial link\n");
            return 1;
        }
        waitUntil([] { return false; }, 1500);
        const double s = runChain(session, catcher, 2);
        if (s < 0) {
            std::fprintf(stderr, "the serial run failed\n");
            return 1;
        }
        const double perBlock = s * 1000.0 / PTY_BLOCKS;
        std::printf("Pseudo-terminal, 1 target of %d blocks:\n", PTY_BLOCKS);
        std::printf("  per block           %8.2f ms\n", perBlock);
        std::printf("  beyond the waits    %8.2f ms  (waits: %.0f ms)\n", perBlock - LINK_WAITS_MS,
                    LINK_WAITS_MS);
        session.closeLink();
    }
    return 0;
}
