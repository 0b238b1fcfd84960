// Receive framer throughput on the two busiest streams (the 30 backup packets
// and a run of firmware block acknowledgements), fed as whole pieces and one
// byte at a time, beside a plain memcpy of the same bytes in the same run.
#include "protocol/RecvFramer.h"

#include <QByteArray>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Builds a frame of length bytes all set to fill: an 8-byte head whose fourth byte is the low byte
// of length, then code at 8, type at 9, packet at 10 and 0x40 last. length must be at least 11;
// for 4612 (0x1204) the head keeps only 0x04.
QByteArray frame(unsigned char code, int length, unsigned char type, int packet, char fill) {
    QByteArray f(length, fill);
    const char head[] = {0x01, 0x20, 0x03, static_cast<char>(length & 0xFF),
                         0x00, 0x01, 0x00, 0x01};
    std::memcpy(f.data(), head, sizeof head);
    f[8] = static_cast<char>(code);
    f[9] = static_cast<char>(type);
    f[10] = static_cast<char>(packet);
    f[length - 1] = 0x40;
    return f;
}

// Twenty-four packets of 4612 bytes and six smaller ones make the 30 frames that main tells
// measure() to expect.
QByteArray backupStream() {
    QByteArray s;
    for (int p = 1; p <= 24; ++p)
        s += frame(0x2F, 4612, 4, p, 0x22);
    s += frame(0x2F, 2892, 1, 25, 0x22) + frame(0x2F, 2892, 1, 26, 0x22);
    s += frame(0x2F, 2300, 3, 27, 0x22) + frame(0x2F, 2300, 3, 28, 0x22);
    s += frame(0x2F, 3276, 2, 29, 0x22) + frame(0x2F, 4612, 5, 30, 0x22);
    return s;
}

// Acknowledgements of a whole 1024-block image: target 1, next block b,
// status 0.
QByteArray ackStream() {
    QByteArray s;
    for (int b = 1; b <= 1024; ++b) {
        QByteArray f = frame(0xF1, 15, 1, 0, 0x00);
        // Bytes 10-11 replace the packet byte with the block number, big-endian: block 258 gives
        // 0x01, 0x02.
        f[10] = static_cast<char>(b >> 8);
        f[11] = static_cast<char>(b & 0xFF);
        s += f;
    }
    return s;
}

double seconds(const std::function<void()>& run, int repeats) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i)
        run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void measure(const char* name, const QByteArray& stream, int expectedFrames) {
    const double totalBytes = 64.0 * 1024 * 1024;
    // Repeats bring each run near 64 MiB of input: a 1 MiB stream repeats 64 times, and any larger
    // stream runs at least once.
    const int repeats = std::max(1, static_cast<int>(totalBytes / stream.size()));
    const double bytes = double(stream.size()) * repeats;

    long frames = 0;
    RecvFramer framer([&](const QByteArray&) { ++frames; });

    const double whole = seconds([&] { framer.feed(stream); }, repeats);
    const long wholeFrames = frames;
    // The same framer serves both runs; the counter is reset so that each count covers its own
    // run.
    frames = 0;
    const double perByte = seconds(
        [&] {
            for (char c : stream)
                framer.recvFrameByte(static_cast<std::uint8_t>(c));
        },
        repeats);
    const long perByteFrames = frames;

    std::vector<char> dst(static_cast<size_t>(stream.size()));
    // Reading the copy into a volatile keeps the compiler from dropping the memcpy as unused.
    volatile char sink = 0;
    const double copy = seconds(
        [&] {
            std::memcpy(dst.data(), stream.constData(), dst.size());
            sink = sink + dst[dst.size() / 2];
        },
        repeats);

    const auto mbps = [&](double s) { return bytes / s / 1e6; };
    // The line is marked when either framer run did not see expectedFrames on every pass.
    std::printf("%s: %lld bytes x %d, %d frames per pass%s\n", name,
                static_cast<long long>(stream.size()), repeats, expectedFrames,
                (wholeFrames == long(expectedFrames) * repeats &&
                 perByteFrames == long(expectedFrames) * repeats)
                    ? ""
                    : "  (FRAME COUNT WRONG)");
    std::printf("  framer, whole pieces : %10.1f MB/s\n", mbps(whole));
    std::printf("  framer, byte by byte : %10.1f MB/s\n", mbps(perByte));
    std::printf("  memcpy               : %10.1f MB/s\n", mbps(copy));
    // A ratio above 1 means the framer took longer than memcpy over the same bytes.
    std::printf("  framer time / memcpy time: %.1f (whole pieces), %.1f (byte by byte)\n",
                whole / copy, perByte / copy);
}

} // namespace

int main() {
    measure("backup stream (30 packets)", backupStream(), 30);
    measure("firmware acknowledgements", ackStream(), 1024);
    return 0;
}
