// Shared tables, the link unit's helpers, and both link clients over real
// links: a loopback TCP server and a pseudo-terminal pair.
#include "link/Zelcomm.h"
#include "platform/Waits.h"
#include "protocol/Updatedefine.h"
#include "support/HangGuard.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {
// A copy of this program started by a test opens serial ports as a user
// without the rights to them; its part is named in this variable.
const char* const roleVariable = "TOVARK_LINK_ROLE";
// Names a serial device of this machine the tests may use.
const char* const serialDeviceVariable = "TOVARK_TEST_SERIAL_DEVICE";

struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Tries each port of TOVARK_EXTRA_SERIAL_PORTS twice through the client the
// search and Connect use, writing "opened" or "refused" and the port for
// each try. Run by root, it first becomes the unprivileged user "nobody".
int openPortsWithoutRights(int argc, char** argv) {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
         ::setresuid(65534, 65534, 65534) != 0)) {
        std::perror("dropping privileges");
        return 3;
    }
    QCoreApplication app(argc, argv);
    const QList<QByteArray> ports = qgetenv("TOVARK_EXTRA_SERIAL_PORTS").split(':');
    for (int sweep = 0; sweep < 2; ++sweep) {
        for (const QByteArray& name : ports) {
            platform::SerialPort port;
            ComClient client(&port);
            client.setAddress(QString::fromLocal8Bit(name));
            bool opened = true;
            try {
                client.open();
            } catch (const platform::PortError&) {
                opened = false;
            }
            std::printf("%s %s\n", opened ? "opened" : "refused", name.constData());
        }
    }
    return 0;
}

struct Pty {
    int master = -1;
    int slave = -1;
    QString name;
    Pty() {
        char path[256] = {};
        if (openpty(&master, &slave, path, nullptr, nullptr) == 0)
            name = QString::fromLocal8Bit(path);
    }
    ~Pty() {
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
    }
};
} // namespace

class TestLink : public QObject {
    Q_OBJECT
private slots:
    void presetTypeTables() {
        // Dialog order Scene, DSP Channel, DFX, GEQ to protocol order.
        QCOMPARE(formTypeToProto[DPT_SCENE], 3);
        QCOMPARE(formTypeToProto[DPT_DSP_CHANNEL], 0);
        QCOMPARE(formTypeToProto[DPT_DFX], 2);
        QCOMPARE(formTypeToProto[DPT_GEQ], 1);
        const char* ext[] = {".sDsp", ".sGEQ", ".sDFX", ".sScen"};
        const int len[] = {70, 44, 25, 4569};
        const int slotCounts[] = {48, 48, 104, 24};
        for (int t = 0; t < 4; ++t) {
            QCOMPARE(QByteArray(presetFileExt[t]), QByteArray(ext[t]));
            QCOMPARE(presetFrameLen[t], len[t]);
            QCOMPARE(presetSlotCount[t], slotCounts[t]);
        }
        QCOMPARE(presetFrameLen[PT_SCENE] & 0xFF, 0xD9);
        QCOMPARE(PT_SCENE + 1, int(BB_SCENE)); // scene wire value is the stored scenes' block type
        QCOMPARE(int(BB_CURRENT_SCENE), 5);
        QCOMPARE(frameDeviceId / 100, 0);
        QCOMPARE(frameDeviceId % 100, 1);
        QCOMPARE(QByteArray(firmwareFileIds[FT_MCU]), QByteArray("PM4471203300"));
        QCOMPARE(QByteArray(firmwareFileIds[FT_DSP2]), QByteArray("PE4471203303"));
        const QByteArray probe(reinterpret_cast<const char*>(discoveryProbe.data()), 12);
        QCOMPARE(probe, QByteArray::fromHex("0102000C0000000000 01FFFF"));
        QCOMPARE(makeScratchBuffer(), QByteArray(1048576, '\0'));
    }

    void formatPresetNumber_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << "001.";
        QTest::newRow("9") << 9 << "009.";
        QTest::newRow("10") << 10 << "010.";
        QTest::newRow("48") << 48 << "048.";
        QTest::newRow("99") << 99 << "099.";
        QTest::newRow("100") << 100 << "100.";
        QTest::newRow("104") << 104 << "104.";
        QTest::newRow("-1") << -1 << "-1.";
    }
    void formatPresetNumber() {
        QFETCH(int, n);
        QFETCH(QString, text);
        QCOMPARE(FormatPresetNumber(n), text);
    }

    void copyFixedName_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("empty") << "" << QByteArray(16, ' ');
        QTest::newRow("short") << "Vox" << QByteArray("Vox             ");
        QTest::newRow("exact") << "0123456789ABCDEF" << QByteArray("0123456789ABCDEF");
        QTest::newRow("empty-name") << "------empty------" << QByteArray("------empty-----");
        QTest::newRow("zero ends text")
            << QString::fromLatin1("ab\0cd", 5) << QByteArray("ab              ");
        QTest::newRow("latin1") << QString::fromLatin1("\xE9t\xE9")
                                << QByteArray("\xE9t\xE9             ");
    }
    void copyFixedName() {
        QFETCH(QString, text);
        QFETCH(QByteArray, field);
        unsigned char out[17];
        std::memset(out, 0x55, sizeof out);
        QCOMPARE(CopyFixedName(out, text, 16), 16);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(out), 16), field);
        QCOMPARE(out[16], static_cast<unsigned char>(0x55)); // never writes past the field
        QCOMPARE(CopyFixedName(out, text, 0), 0);
    }

    void bytesToStringKeepsZeros() {
        const unsigned char name[16] = {'A', 'B', 0,   'C', ' ', ' ', ' ',  ' ',
                                        ' ', ' ', ' ', ' ', ' ', ' ', 0xE9, ' '};
        const QString s = BytesToString(name, 16);
        QCOMPARE(s.size(), 16);
        QCOMPARE(s.at(2), QChar(0));
        QCOMPARE(s.at(14), QChar(0xE9));
        QCOMPARE(BytesToString(name, 0), QString());
    }

    void waitSecondsCountsDown() {
        std::int64_t now = 0;
        auto old = platform::setTickSource([&now] { return now += 100; });
        QList<int> seen;
        int idles = 0;
        WaitSeconds(
            3,
            [&](int left) {
                if (seen.isEmpty() || seen.back() != left) seen << left;
            },
            [&] { ++idles; });
        platform::setTickSource(old);
        QCOMPARE(seen, QList<int>({3, 2, 1}));
        QVERIFY(idles > 3);
        int calls = 0;
        WaitSeconds(
            0, [&](int) { ++calls; }, [&] { ++calls; });
        WaitSeconds(
            -2, [&](int) { ++calls; }, [&] { ++calls; });
        QCOMPARE(calls, 0);
        QCOMPARE(CheckWinsock(), 0);
    }

    void netClientAddressParsing_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("throws");
        QTest::newRow("dotted") << "192.168.1.20:5000"
                                << "192.168.1.20" << 5000 << false;
        QTest::newRow("no host") << ":5000"
                                 << "" << 5000 << false;
        QTest::newRow("no colon, number") << "5000"
                                          << "" << 5000 << false;
        QTest::newRow("no colon, text") << "10.0.0.1"
                                        << "" << 0 << true;
        QTest::newRow("port text") << "10.0.0.1:abc"
                                   << "10.0.0.1" << 0 << true;
        QTest::newRow("port zero") << "10.0.0.1:0"
                                   << "10.0.0.1" << 0 << true;
        QTest::newRow("port too big") << "10.0.0.1:65536"
                                      << "10.0.0.1" << 0 << true;
    }
    void netClientAddressParsing() {
        QFETCH(QString, address);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(bool, throws);
        platform::ClientSocket socket;
        NetClient client(&socket);
        QCOMPARE(client.kind, 1);
        if (throws) {
            QVERIFY_THROWS_EXCEPTION(EConvertError, client.setAddress(address));
        } else {
            client.setAddress(address);
            QCOMPARE(socket.port(), port);
            QCOMPARE(client.getAddress(), host + ":" + QString::number(port));
        }
        // Host and address are set before the port is converted.
        QCOMPARE(socket.host(), host);
        QCOMPARE(socket.address(), host);
    }

    void netClientConnectsAndWrites() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        platform::ClientSocket socket;
        QSignalSpy connected(&socket, &platform::ClientSocket::onConnect);
        NetClient client(&socket);
        client.setAddress(QStringLiteral("127.0.0.1:%1").arg(server.serverPort()));
        QVERIFY(!client.isConnected());
        client.open();
        // Connecting is not connected: frames written now would be lost.
        QVERIFY(socket.active());
        QVERIFY(!client.isConnected());
        QCOMPARE(client.write("x", 1), -1);
        QVERIFY(connected.wait(kHangGuardMs));
        QVERIFY(client.isConnected());
        QVERIFY(server.hasPendingConnections() || server.waitForNewConnection(kHangGuardMs));
        std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
        const QByteArray frame = QByteArray::fromHex("0120030B0001000118 0440");
        QCOMPARE(client.write(frame.constData(), int(frame.size())), int(frame.size()));
        // The socket sends from the event loop, as in the program.
        QTRY_COMPARE_WITH_TIMEOUT(peer->bytesAvailable(), qint64(frame.size()), kHangGuardMs);
        QCOMPARE(peer->readAll(), frame);

        QSignalSpy readable(&socket, &platform::ClientSocket::onRead);
        peer->write("\x01\x20\x03");
        peer->flush();
        QVERIFY(readable.wait(kHangGuardMs));
        QCOMPARE(client.available(), 3);
        char buf[8];
        QCOMPARE(client.read(buf, 8), 3);

        QSignalSpy dropped(&socket, &platform::ClientSocket::onDisconnect);
        peer->close();
        QVERIFY(dropped.wait(kHangGuardMs));
        QVERIFY(!client.isConnected());
    }

    void netClientReportsRefusedConnection() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const quint16 port = server.serverPort();
        server.close(); // nothing listens there now
        platform::ClientSocket socket;
        QSignalSpy failed(&socket, &platform::ClientSocket::onError);
        NetClient client(&socket);
        client.setAddress(QStringLiteral("127.0.0.1:%1").arg(port));
        client.open();
        QVERIFY(failed.wait(kHangGuardMs));
        QVERIFY(!client.isConnected());
    }

    void comClientOverPseudoTerminal() {
        int master = -1, slave = -1;
        char name[256];
        QCOMPARE(openpty(&master, &slave, name, nullptr, nullptr), 0);
        termios tio{};
        tcgetattr(master, &tio);
        cfmakeraw(&tio);
        tcsetattr(master, TCSANOW, &tio);

        platform::SerialPort port;
        ComClient client(&port);
        QCOMPARE(client.kind, 257);
        client.setAddress(QString::fromLocal8Bit(name));
        QCOMPARE(client.getAddress(), QString::fromLocal8Bit(name));
        QVERIFY(!client.isConnected());
        client.open();
        QVERIFY(client.isConnected());

        const QByteArray frame = QByteArray::fromHex("0120030B00010001F90140");
        QElapsedTimer t;
        t.start();
        QCOMPARE(client.write(frame.constData(), int(frame.size())), int(frame.size()));
        QVERIFY(t.elapsed() >= 10); // the pause after every serial write
        QByteArray got(64, '\0');
        const ssize_t n = ::read(master, got.data(), got.size());
        QCOMPARE(QByteArray(got.constData(), int(n)), frame);

        // Received bytes come through the port's event, never through available().
        QSignalSpy rx(&port, &platform::SerialPort::rxChar);
        QCOMPARE(::write(master, "\x01\x20", 2), ssize_t(2));
        QVERIFY(rx.wait(kHangGuardMs));
        QCOMPARE(client.available(), 0);
        QVERIFY(port.bytesWaiting() > 0);

        client.close();
        QVERIFY(!client.isConnected());
        ::close(master);
        ::close(slave);
    }

    // DTR and RTS are off while the port is open (devices reset on DTR). A
    // pseudo-terminal has no modem lines, so this needs a UART of this
    // machine: only the one TOVARK_TEST_SERIAL_DEVICE names. Another program
    // may hold it (a modem manager, a terminal, a copy of the utility
    // searching); then the test skips.
    void serialPortKeepsDtrAndRtsOff() {
        const QString device = qEnvironmentVariable(serialDeviceVariable);
        if (device.isEmpty()) QSKIP("no serial device named in TOVARK_TEST_SERIAL_DEVICE");
        // Opened first, so that the port's own open finds the lines raised.
        const Fd probe(::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK));
        const int openError = errno;
        if (probe.fd < 0)
            QSKIP(qPrintable(device + ": " + QString::fromLocal8Bit(strerror(openError))));
        platform::SerialPort port;
        port.setPort(device);
        try {
            port.open();
        } catch (const platform::PortError& e) {
            QSKIP(e.what());
        }
        int lines = 0;
        if (::ioctl(probe.fd, TIOCMGET, &lines) != 0) QSKIP("the device has no modem lines");
        QCOMPARE(lines & (TIOCM_DTR | TIOCM_RTS), 0);
        port.close();
    }

    // The device test in a copy of this program: with no device named, and
    // with a named device another program holds, it skips and the copy ends
    // normally.
    void serialDeviceTestSkipsWithoutADevice_data() {
        QTest::addColumn<bool>("named");
        QTest::newRow("none named") << false;
        QTest::newRow("held by another program") << true;
    }
    void serialDeviceTestSkipsWithoutADevice() {
        QFETCH(bool, named);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QString::fromLatin1(serialDeviceVariable));
        Pty pty;
        platform::SerialPort holder;
        if (named) {
            // A device of this machine only when the variable names one;
            // else a pseudo-terminal stands in for it.
            QString device = qEnvironmentVariable(serialDeviceVariable);
            if (device.isEmpty()) device = pty.name;
            QVERIFY(!device.isEmpty());
            holder.setPort(device);
            try {
                holder.open();
            } catch (const platform::PortError&) {
                // Held by some other program already: just as good.
            }
            env.insert(QString::fromLatin1(serialDeviceVariable), device);
        }
        QProcess copy;
        copy.setProcessEnvironment(env);
        copy.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("serialPortKeepsDtrAndRtsOff")});
        QVERIFY2(copy.waitForFinished(kHangGuardMs), "the copy to run the device test");
        const QString out = QString::fromLocal8Bit(copy.readAllStandardOutput());
        QVERIFY2(copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0,
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("SKIP   : TestLink::serialPortKeepsDtrAndRtsOff()")),
                 qPrintable(out));
    }

    // A port the user may not open is named once on standard error, with
    // the group that gives access; other failures say nothing there.
    void deniedPortIsReportedOnce() {
        Pty denied, deniedToo, held, free;
        for (const Pty* p : {&denied, &deniedToo, &held, &free})
            QVERIFY(!p->name.isEmpty());
        QCOMPARE(::chmod(denied.name.toLocal8Bit().constData(), 0600), 0);
        QCOMPARE(::chmod(deniedToo.name.toLocal8Bit().constData(), 0000), 0);
        QCOMPARE(::chmod(held.name.toLocal8Bit().constData(), 0666), 0);
        QCOMPARE(::chmod(free.name.toLocal8Bit().constData(), 0666), 0);
        // Held open here: another program's port, which the serial library
        // refuses as a permission error too.
        platform::SerialPort holder;
        holder.setPort(held.name);
        holder.open();
        const QString missing = QStringLiteral("/nonexistent/tty-tovark");

        QProcess copy;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(roleVariable), QStringLiteral("open-ports"));
        env.insert(QStringLiteral("TOVARK_EXTRA_SERIAL_PORTS"),
                   QStringList{denied.name, held.name, deniedToo.name, missing, free.name}.join(
                       QLatin1Char(':')));
        copy.setProcessEnvironment(env);
        copy.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY2(copy.waitForFinished(kHangGuardMs), "the copy to try every port twice");
        QCOMPARE(copy.exitCode(), 0);
        const QStringList tries =
            QString::fromLocal8Bit(copy.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        const QStringList sweep{"refused " + denied.name, "refused " + held.name,
                                "refused " + deniedToo.name, "refused " + missing,
                                "opened " + free.name};
        QCOMPARE(tries, sweep + sweep);
        const QString text = QStringLiteral(
            "Serial port %1: permission denied; add your user to the 'dialout' group and log "
            "in again to use it.");
        QCOMPARE(
            QString::fromLocal8Bit(copy.readAllStandardError()).split('\n', Qt::SkipEmptyParts),
            QStringList({text.arg(denied.name), text.arg(deniedToo.name)}));
    }

    void comClientOpenFailureThrows() {
        platform::SerialPort port;
        ComClient client(&port);
        client.setAddress("/nonexistent/tty-tovark");
        QVERIFY_THROWS_EXCEPTION(platform::PortError, client.open());
        QVERIFY(!client.isConnected());
    }
};

int main(int argc, char** argv) {
    if (qgetenv(roleVariable) == "open-ports") return openPortsWithoutRights(argc, argv);
    QCoreApplication app(argc, argv);
    TestLink test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_link.moc"
