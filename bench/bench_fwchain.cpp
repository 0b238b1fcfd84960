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
// The emulator and the peer listen on 127.0.0.1 on ports of their own, so
// this runs on the host as well as in a private network namespace.
#include "core/MixerSession.h"
#include "firmware/FirmwareImages.h"
#include "platform/WindowMessages.h"
#include "protocol/Notifications.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#ifndef TOVARK_EMULATOR
#error "TOVARK_EMULATOR must name the emulator script"
#endif

namespace {

constexpr int TCP_PORT = 15917;
constexpr int PEER_PORT = 15918;
constexpr int TCP_BLOCKS = 1024; // target 1 (KEY)
constexpr int PTY_BLOCKS = 40;   // target 2 (DSP1)
constexpr int REPEATS = 3;
constexpr double LINK_WAITS_MS = 110.0;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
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
        addr.sin_port = htons(PEER_PORT);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) ||
            ::listen(listener_, 4))
            return false;
        thread_ = std::thread([this] { run(); });
        return true;
    }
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

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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

    Emulator emu;
    const QString pty = lib.filePath("pty");
    if (!emu.start({"--bind", "127.0.0.1", "--tcp-port", QString::number(TCP_PORT), "--udp-port",
                    "0", "--pty", pty})) {
        std::fprintf(stderr, "the emulator did not start\n");
        return 1;
    }

    TData data;
    ResultCatcher catcher;

    // ---- TCP: the session's chain beside the plain sender, interleaved.
    std::vector<double> chain, plain;
    {
        MixerSession session(data);
        session.setFirmwareImages(loadFirmwareImages(lib.path()));
        bool up = false;
        QObject::connect(&session, &MixerSession::linkUp, [&] { up = true; });
        session.openLink(MixerSession::LINK_TCP, QStringLiteral("127.0.0.1:%1").arg(TCP_PORT));
        if (!waitUntil([&] { return up; }, 5000)) {
            std::fprintf(stderr, "no TCP link\n");
            return 1;
        }
        waitUntil([] { return false; }, 500); // let the name lists of the link-up pass
        for (int r = 0; r < REPEATS; ++r) {
            const double c = runChain(session, catcher, 1);
            const double p = runStopAndWait(tcpImage, 1, TCP_BLOCKS, TCP_PORT);
            if (c < 0 || p < 0) {
                std::fprintf(stderr, "a TCP run failed (chain %.3f, plain %.3f)\n", c, p);
                return 1;
            }
            chain.push_back(TCP_BLOCKS / c);
            plain.push_back(TCP_BLOCKS / p);
        }
        session.closeLink();
    }
    const double chainRate = median(chain), plainRate = median(plain);
    std::printf("TCP loopback, 1 target of %d blocks (1 MiB), median of %d runs:\n", TCP_BLOCKS,
                REPEATS);
    std::printf("  session chain       %8.1f blocks/s  (%.2f ms/block)\n", chainRate,
                1000.0 / chainRate);
    std::printf("  stop-and-wait       %8.1f blocks/s  (%.2f ms/block)\n", plainRate,
                1000.0 / plainRate);
    std::printf("  chain / plain       %8.3f\n", chainRate / plainRate);

    // ---- TCP against the C++ acknowledging peer: the senders' own costs.
    {
        AckPeer peer;
        if (!peer.start()) {
            std::fprintf(stderr, "the acknowledging peer did not start\n");
            return 1;
        }
        std::vector<double> fastChain, fastPlain;
        MixerSession session(data);
        session.setFirmwareImages(loadFirmwareImages(lib.path()));
        bool up = false;
        QObject::connect(&session, &MixerSession::linkUp, [&] { up = true; });
        session.openLink(MixerSession::LINK_TCP, QStringLiteral("127.0.0.1:%1").arg(PEER_PORT));
        if (!waitUntil([&] { return up; }, 5000)) {
            std::fprintf(stderr, "no TCP link to the peer\n");
            return 1;
        }
        for (int r = 0; r < REPEATS; ++r) {
            const double c = runChain(session, catcher, 1);
            session.closeLink(); // the peer serves one connection at a time
            const double p = runStopAndWait(tcpImage, 1, TCP_BLOCKS, PEER_PORT);
            up = false;
            session.openLink(MixerSession::LINK_TCP, QStringLiteral("127.0.0.1:%1").arg(PEER_PORT));
            if (c < 0 || p < 0 || !waitUntil([&] { return up; }, 5000)) {
                std::fprintf(stderr, "a peer run failed (chain %.3f, plain %.3f)\n", c, p);
                return 1;
            }
            fastChain.push_back(TCP_BLOCKS / c);
            fastPlain.push_back(TCP_BLOCKS / p);
        }
        session.closeLink();
        const double fc = median(fastChain), fp = median(fastPlain);
        std::printf("TCP loopback against the C++ acknowledging peer, median of %d runs:\n",
                    REPEATS);
        std::printf("  session chain       %8.1f blocks/s  (%.3f ms/block)\n", fc, 1000.0 / fc);
        std::printf("  stop-and-wait       %8.1f blocks/s  (%.3f ms/block)\n", fp, 1000.0 / fp);
        std::printf("  chain / plain       %8.3f  (goal: at least 0.9)\n", fc / fp);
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
