// Discovery against real sockets and pseudo-terminals. Runs inside a private
// network namespace (tests/netns-run.sh); the emulator cases put the mixer
// emulator into a second namespace joined to ours by a veth pair, since both
// sides bind UDP port 8000.
#include "platform/DebugOutput.h"
#include "protocol/Discovery.h"
#include "support/HangGuard.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

const QByteArray kUdpProbe = QByteArray::fromHex("0102000c000000000001ffff");
const QByteArray kTcpProbe = QByteArray::fromHex("0120030b00010001f90140");
const QByteArray kProbeReply = QByteArray::fromHex("0120030b00010001f90140");

DiscoveryConfig fastConfig() {
    DiscoveryConfig c;
    c.portPauseMs = 50;
    c.sweepPauseMs = 300;
    c.emptyListPauseMs = 300;
    c.broadcastPeriodMs = 100;
    c.ipSearchPeriodMs = 100;
    c.searchOpenWaitMs = 200;
    c.searchReplyTimeoutMs = 600;
    return c;
}

// Same-namespace stand-ins: we bind one UDP port and probe another, so that
// the stand-in can listen where the probes go.
DiscoveryConfig loopbackConfig() {
    DiscoveryConfig c = fastConfig();
    c.udpLocalPort = 18001;
    c.udpProbePort = 18000;
    c.tcpPort = 15000;
    return c;
}

QStringList noSerialPorts() {
    return {};
}

// A mixer stand-in on loopback: answers each UDP probe with answerLen bytes
// and each TCP connection with tcpReply (in two pieces, to test reassembly).
class StandInMixer : public QObject {
public:
    StandInMixer(int answerLen, QByteArray tcpReply)
        : answerLen_(answerLen), tcpReply_(std::move(tcpReply)) {
        QVERIFY(udp_.bind(QHostAddress::AnyIPv4, 18000));
        QVERIFY(server_.listen(QHostAddress::LocalHost, 15000));
        connect(&udp_, &QUdpSocket::readyRead, this, [this] {
            while (udp_.hasPendingDatagrams()) {
                QHostAddress from;
                quint16 port = 0;
                QByteArray d(udp_.pendingDatagramSize(), '\0');
                udp_.readDatagram(d.data(), d.size(), &from, &port);
                datagrams << d;
                if (answerLen_ > 0) udp_.writeDatagram(QByteArray(answerLen_, '\x55'), from, port);
            }
        });
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                ++connections;
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    tcpReceived += s->readAll();
                    if (tcpReceived.size() >= kTcpProbe.size() && !tcpReply_.isEmpty()) {
                        s->write(tcpReply_.left(5));
                        s->flush();
                        s->write(tcpReply_.mid(5));
                    }
                });
            }
        });
    }

    QList<QByteArray> datagrams;
    QByteArray tcpReceived;
    int connections = 0;

private:
    int answerLen_;
    QByteArray tcpReply_;
    QUdpSocket udp_;
    QTcpServer server_;
};

struct Pty {
    int master = -1;
    QString slave;
    Pty() {
        int slaveFd = -1;
        char name[256] = {};
        if (::openpty(&master, &slaveFd, name, nullptr, nullptr) == 0) {
            slave = QString::fromLocal8Bit(name);
            // Only the scan may hold the program's end open.
            ::close(slaveFd);
            ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        }
    }
    ~Pty() {
        if (master >= 0) ::close(master);
    }
    QByteArray readAll() const {
        QByteArray out;
        char b[256];
        for (;;) {
            const ssize_t n = ::read(master, b, sizeof b);
            if (n <= 0) break;
            out.append(b, n);
        }
        return out;
    }
};

// Whether this process holds the file open (after symlinks).
bool processHolds(const QString& path) {
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == target) return true;
    }
    return false;
}

// The emulator as a child process; stopped when this goes.
class Emulator {
public:
    ~Emulator() {
        if (proc.state() != QProcess::NotRunning) {
            proc.terminate();
            if (!proc.waitForFinished(kHangGuardMs)) {
                proc.kill();
                proc.waitForFinished(kHangGuardMs);
            }
        }
    }
    bool startAndWait(const QString& program, const QStringList& args) {
        proc.setProcessChannelMode(QProcess::SeparateChannels);
        proc.start(program, args);
        return proc.waitForStarted(kHangGuardMs);
    }
    bool waitReady() {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kHangGuardMs) {
            if (out.contains("READY")) return true;
            if (proc.state() == QProcess::NotRunning) return false;
            proc.waitForReadyRead(100);
            out += proc.readAllStandardOutput();
        }
        return false;
    }
    // Received bytes of one link and kind, from the JSON log.
    static QList<QByteArray> logged(const QString& logFile, const QString& link,
                                    const QString& kind) {
        QList<QByteArray> result;
        QFile f(logFile);
        if (!f.open(QIODevice::ReadOnly)) return result;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value("link").toString() == link && o.value("kind").toString() == kind)
                result << QByteArray::fromHex(o.value("hex").toString().toLatin1());
        }
        return result;
    }

    QProcess proc;
    QByteArray out;
};

// Collects the debugger output (written from the worker threads too).
class DebugLines {
public:
    DebugLines() {
        platform::setDebugSink([this](const QByteArray& t) {
            std::lock_guard lock(mutex_);
            lines_ << t;
        });
    }
    ~DebugLines() { platform::setDebugSink({}); }
    bool contains(const QByteArray& line) {
        std::lock_guard lock(mutex_);
        return lines_.contains(line);
    }

private:
    std::mutex mutex_;
    QList<QByteArray> lines_;
};

const QString kVethScript = QStringLiteral(TOVARK_SOURCE_DIR "/tests/support/netns-veth.sh");

} // namespace

class DiscoveryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void multiNetCardRule_data();
    void multiNetCardRule();
    void udpAnswerLength_data();
    void udpAnswerLength();
    void tcpProbeReply_data();
    void tcpProbeReply();
    void addressProbedOnceUntilRefresh();
    void laterAnswerWinsTriedIgnored();
    void serialScanLastToFirstAndAnyByteFinds();
    void serialAnswerAfterPauseIsNoFind();
    void emulatorOverVeth();
    void emulatorOverPty();
    void tcpConfirmationReplacesSerialFind();
};

void DiscoveryTest::initTestCase() {
    // Broadcasts must never reach a real network.
    if (qEnvironmentVariableIsEmpty("TOVARK_IN_NETNS"))
        QSKIP("discovery runs only inside a private network namespace (tests/netns-run.sh)");
}

void DiscoveryTest::multiNetCardRule_data() {
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<bool>("multi");
    QTest::newRow("second 12 chars") << QStringList{"10.77.0.1", "192.168.1.10"} << true;
    QTest::newRow("second 11 chars") << QStringList{"10.77.0.1", "172.16.0.10"} << true;
    QTest::newRow("second 10 chars") << QStringList{"192.168.1.10", "10.10.10.1"} << false;
    QTest::newRow("second 8 chars") << QStringList{"192.168.1.10", "10.0.0.2"} << false;
    QTest::newRow("one address") << QStringList{"192.168.100.100"} << false;
    QTest::newRow("none") << QStringList{} << false;
}

void DiscoveryTest::multiNetCardRule() {
    QFETCH(QStringList, addresses);
    QFETCH(bool, multi);
    QCOMPARE(DeviceDiscovery::hasMultipleNetCards(addresses), multi);
}

void DiscoveryTest::udpAnswerLength_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("names");
    QTest::newRow("12, like our own probe") << 12 << false;
    QTest::newRow("13") << 13 << true;
    QTest::newRow("longer than the read size") << 300 << true;
}

void DiscoveryTest::udpAnswerLength() {
    QFETCH(int, length);
    QFETCH(bool, names);
    StandInMixer mixer(length, {});
    DebugLines debug;
    DeviceDiscovery d(loopbackConfig());
    d.setPortLister(&noSerialPorts);
    d.startDiscovery();
    QVERIFY(d.udpSocketOpen());

    QTRY_VERIFY_WITH_TIMEOUT(mixer.datagrams.size() >= 3, kHangGuardMs);
    for (const QByteArray& dgram : mixer.datagrams)
        QCOMPARE(dgram, kUdpProbe);
    QVERIFY(debug.contains("ip210 thread send socke now......."));
    if (names) {
        QTRY_COMPARE_WITH_TIMEOUT(d.foundIp(), QStringLiteral("127.0.0.1"), kHangGuardMs);
    } else {
        QTest::qWait(500);
        QCOMPARE(d.foundIp(), QString());
    }
}

void DiscoveryTest::tcpProbeReply_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("found");
    QTest::newRow("probe reply") << kProbeReply << true;
    QTest::newRow("noise first") << QByteArray::fromHex("ff0120ee") + kProbeReply << true;
    QTest::newRow("other command") << QByteArray::fromHex("0120030b00010001180140") << false;
    QTest::newRow("only byte 8 counts") << QByteArray::fromHex("0120030b00010001f9f9f9") << true;
    QTest::newRow("too short") << QByteArray::fromHex("0120030b00010001f901") << false;
}

void DiscoveryTest::tcpProbeReply() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, found);
    StandInMixer mixer(20, reply);
    DeviceDiscovery d(loopbackConfig());
    d.setPortLister(&noSerialPorts);
    QSignalSpy foundSpy(&d, &DeviceDiscovery::deviceDiscovered);
    QSignalSpy labelSpy(&d, &DeviceDiscovery::ipLabelChanged);
    d.startDiscovery();
    d.setIpSearchEnabled(true);

    QTRY_COMPARE_WITH_TIMEOUT(mixer.connections, 1, kHangGuardMs);
    QTRY_COMPARE_WITH_TIMEOUT(mixer.tcpReceived, kTcpProbe, kHangGuardMs);
    if (!found) {
        QTest::qWait(400);
        QCOMPARE(foundSpy.count(), 0);
        QVERIFY(!d.deviceFound());
        QVERIFY(!d.discoveryPaused());
        QCOMPARE(d.triedIpList(), QStringList{"127.0.0.1"});
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(foundSpy.count(), 1, kHangGuardMs);
    QCOMPARE(foundSpy.at(0).at(0).toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(foundSpy.at(0).at(1).toInt(), 1);
    QCOMPARE(labelSpy.last().at(0).toString(), QStringLiteral("127.0.0.1"));
    QVERIFY(d.deviceFound());
    QVERIFY(d.discoveryPaused());
    QVERIFY(!d.ipSearchEnabled());
    QCOMPARE(d.deviceList(), QStringList{"127.0.0.1"});
    QCOMPARE(d.linkType(), 1);

    // Paused: no more broadcasts.
    QTest::qWait(150);
    const auto sent = mixer.datagrams.size();
    QTest::qWait(400);
    QCOMPARE(mixer.datagrams.size(), sent);
}

void DiscoveryTest::addressProbedOnceUntilRefresh() {
    // A stand-in that connects but never confirms.
    StandInMixer mixer(20, QByteArray::fromHex("0120030b00010001180140"));
    DeviceDiscovery d(loopbackConfig());
    d.setPortLister(&noSerialPorts);
    QSignalSpy labelSpy(&d, &DeviceDiscovery::ipLabelChanged);
    d.startDiscovery();
    d.setIpSearchEnabled(true);

    QTRY_COMPARE_WITH_TIMEOUT(mixer.connections, 1, kHangGuardMs);
    // Broadcast answers keep coming, but the address is not tried again.
    QTest::qWait(1500);
    QCOMPARE(mixer.connections, 1);
    QCOMPARE(d.triedIpList(), QStringList{"127.0.0.1"});

    d.refresh();
    QCOMPARE(labelSpy.last().at(0).toString(), QString());
    QVERIFY(d.triedIpList().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(mixer.connections, 2, kHangGuardMs);
}

void DiscoveryTest::laterAnswerWinsTriedIgnored() {
    DeviceDiscovery d(loopbackConfig());
    d.setPortLister(&noSerialPorts);
    QTcpServer server; // accepts, never answers
    QVERIFY(server.listen(QHostAddress::AnyIPv4, 15000));
    QUdpSocket a;
    QUdpSocket b;
    QVERIFY(a.bind(QHostAddress("127.0.0.2"), 0));
    QVERIFY(b.bind(QHostAddress("127.0.0.3"), 0));
    const auto answer = [](QUdpSocket& s) {
        s.writeDatagram(QByteArray(20, '\x33'), QHostAddress::LocalHost, 18001);
    };
    d.startDiscovery();

    answer(a);
    QTRY_COMPARE_WITH_TIMEOUT(d.foundIp(), QStringLiteral("127.0.0.2"), kHangGuardMs);
    answer(b);
    QTRY_COMPARE_WITH_TIMEOUT(d.foundIp(), QStringLiteral("127.0.0.3"), kHangGuardMs);

    d.setIpSearchEnabled(true);
    QTRY_COMPARE_WITH_TIMEOUT(d.triedIpList(), QStringList{"127.0.0.3"}, kHangGuardMs);
    answer(a);
    QTRY_COMPARE_WITH_TIMEOUT(d.triedIpList(), (QStringList{"127.0.0.3", "127.0.0.2"}),
                              kHangGuardMs);
    // An address already tried no longer replaces the last one heard.
    answer(b);
    QTest::qWait(300);
    QCOMPARE(d.foundIp(), QStringLiteral("127.0.0.2"));
}

void DiscoveryTest::serialScanLastToFirstAndAnyByteFinds() {
    Pty first;
    Pty last;
    QVERIFY(first.master >= 0 && last.master >= 0);
    const QStringList ports{first.slave, last.slave};

    DiscoveryConfig c = loopbackConfig();
    c.portPauseMs = 150;
    c.sweepPauseMs = 1500;
    DeviceDiscovery d(c);
    d.setPortLister([ports] { return ports; });
    QSignalSpy foundSpy(&d, &DeviceDiscovery::deviceDiscovered);
    d.startDiscovery();

    QByteArray fromFirst;
    QByteArray fromLast;
    QTRY_VERIFY_WITH_TIMEOUT((fromLast += last.readAll()).size() >= kTcpProbe.size(), kHangGuardMs);
    // The last listed port is probed first.
    QCOMPARE((fromFirst += first.readAll()), QByteArray());
    QCOMPARE(fromLast, kTcpProbe);
    QTRY_VERIFY_WITH_TIMEOUT((fromFirst += first.readAll()).size() >= kTcpProbe.size(),
                             kHangGuardMs);
    QCOMPARE(fromFirst, kTcpProbe);
    QCOMPARE(d.portList(), ports);

    // Any byte on a probed port is a find, noise included.
    QCOMPARE(::write(first.master, "\x7f", 1), 1);
    QTRY_COMPARE_WITH_TIMEOUT(foundSpy.count(), 1, kHangGuardMs);
    QCOMPARE(foundSpy.at(0).at(0).toString(), first.slave);
    QCOMPARE(foundSpy.at(0).at(1).toInt(), 0);
    QCOMPARE(d.deviceList(), QStringList{first.slave});
    QCOMPARE(d.linkType(), 0);
    QVERIFY(d.discoveryPaused());

    // Connect takes the port: the scan lets go of it and stays off it.
    QVERIFY(d.releaseForConnect());
    QVERIFY(!processHolds(first.slave));
    QVERIFY(!processHolds(last.slave));
    QTest::qWait(1000);
    QCOMPARE(first.readAll() + last.readAll(), QByteArray());
    QCOMPARE(foundSpy.count(), 1);

    // Refresh: searching again, found again.
    d.refresh();
    QVERIFY(!d.deviceFound());
    QVERIFY(d.deviceList().isEmpty());
    fromLast.clear();
    QTRY_VERIFY_WITH_TIMEOUT((fromLast += last.readAll()).size() >= kTcpProbe.size(), kHangGuardMs);
    QCOMPARE(::write(last.master, "ok", 2), 2);
    QTRY_COMPARE_WITH_TIMEOUT(foundSpy.count(), 2, kHangGuardMs);
    QCOMPARE(foundSpy.at(1).at(0).toString(), last.slave);
}

// The search is paused (Connect, Disconnect) while a probe is out: its answer
// comes from a mixer the user has let go of, and is no find.
void DiscoveryTest::serialAnswerAfterPauseIsNoFind() {
    Pty port;
    QVERIFY(port.master >= 0);
    DiscoveryConfig c = loopbackConfig();
    // The scan stays on the port well after its probe.
    c.portPauseMs = 3000;
    c.sweepPauseMs = 3000;
    DeviceDiscovery d(c);
    d.setPortLister([name = port.slave] { return QStringList{name}; });
    QSignalSpy foundSpy(&d, &DeviceDiscovery::deviceDiscovered);
    // Delivered after the discovery's own handling of the same answer.
    int answers = 0;
    connect(&d, &DeviceDiscovery::scanPortAnswered, &d, [&answers] { ++answers; });
    d.startDiscovery();

    QByteArray probe;
    QTRY_VERIFY_WITH_TIMEOUT((probe += port.readAll()).size() >= kTcpProbe.size(), kHangGuardMs);
    d.setDiscoveryPaused(true);
    QCOMPARE(::write(port.master, "ok", 2), 2);
    QTRY_VERIFY2_WITH_TIMEOUT(answers > 0, "the scan to read the answer", kHangGuardMs);
    QCOMPARE(foundSpy.count(), 0);
    QVERIFY(d.deviceList().isEmpty());
    QVERIFY(!d.deviceFound());
}

void DiscoveryTest::emulatorOverVeth() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString log = dir.filePath("emulator.log");
    Emulator emu;
    QVERIFY(emu.startAndWait(kVethScript, {"peer", QStringLiteral(TOVARK_EMULATOR), "--log", log}));
    // The script waits for the peer to have a network namespace of its own.
    const int rc = QProcess::execute(kVethScript, {"link", QString::number(emu.proc.processId())});
    if (rc == 3)
        QSKIP(
            "cannot create network namespaces or veth pairs here (needs root or user namespaces)");
    QCOMPARE(rc, 0);
    QVERIFY2(emu.waitReady(), emu.proc.readAllStandardError().constData());

    DiscoveryConfig c = fastConfig(); // the product's ports: 8000 both ways, 5000
    DeviceDiscovery d(c);
    d.setPortLister(&noSerialPorts);
    QSignalSpy foundSpy(&d, &DeviceDiscovery::deviceDiscovered);
    QSignalSpy labelSpy(&d, &DeviceDiscovery::ipLabelChanged);
    d.startDiscovery();
    QVERIFY(d.udpSocketOpen());
    d.setIpSearchEnabled(true);

    QTRY_COMPARE_WITH_TIMEOUT(foundSpy.count(), 1, kHangGuardMs);
    QCOMPARE(foundSpy.at(0).at(0).toString(), QStringLiteral("10.77.0.2"));
    QCOMPARE(foundSpy.at(0).at(1).toInt(), 1);
    QCOMPARE(d.deviceList(), QStringList{"10.77.0.2"});
    QCOMPARE(d.linkType(), 1);
    // Our own broadcast comes back to us too, and is not taken for a device.
    QCOMPARE(d.triedIpList(), QStringList{"10.77.0.2"});

    const QList<QByteArray> udp = Emulator::logged(log, "udp", "raw");
    QVERIFY(!udp.isEmpty());
    for (const QByteArray& dgram : udp)
        QCOMPARE(dgram, kUdpProbe);
    QTRY_COMPARE_WITH_TIMEOUT(Emulator::logged(log, "tcp", "frame"), QList<QByteArray>{kTcpProbe},
                              kHangGuardMs);

    d.refresh();
    QCOMPARE(labelSpy.last().at(0).toString(), QString());
    QVERIFY(d.deviceList().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(foundSpy.count(), 2, kHangGuardMs);
    QCOMPARE(d.deviceList(), QStringList{"10.77.0.2"});
    QCOMPARE(Emulator::logged(log, "tcp", "frame").size(), 2);

    // The host's own address list: one address, then a second long one.
    QVERIFY(!DeviceDiscovery::hasMultipleNetCards());
    QCOMPARE(QProcess::execute("ip", {"addr", "add", "192.168.1.10/32", "dev", "vthost"}), 0);
    QVERIFY(DeviceDiscovery::hasMultipleNetCards());
}

void DiscoveryTest::emulatorOverPty() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath("mixer-tty");
    const QString log = dir.filePath("emulator.log");
    Emulator emu;
    QVERIFY(emu.startAndWait(QStringLiteral(TOVARK_EMULATOR),
                             {"--tcp-port", "0", "--udp-port", "0", "--pty", link, "--log", log}));
    QVERIFY2(emu.waitReady(), emu.proc.readAllStandardError().constData());

    qputenv("TOVARK_EXTRA_SERIAL_PORTS", link.toLocal8Bit());
    DiscoveryConfig c = loopbackConfig();
    DeviceDiscovery d(c);
    // The real list, but none of this machine's own serial ports.
    const QString mine = dir.path();
    d.setPortLister([mine] {
        QStringList ports;
        for (const QString& p : GetSerialPortList())
            if (p.startsWith(mine)) ports << p;
        return ports;
    });
    QSignalSpy foundSpy(&d, &DeviceDiscovery::deviceDiscovered);
    d.startDiscovery();

    QTRY_COMPARE_WITH_TIMEOUT(foundSpy.count(), 1, kHangGuardMs);
    QCOMPARE(foundSpy.at(0).at(0).toString(), link);
    QCOMPARE(foundSpy.at(0).at(1).toInt(), 0);
    QCOMPARE(d.deviceList(), QStringList{link});
    QCOMPARE(d.linkType(), 0);
    QVERIFY(Emulator::logged(log, "serial", "frame").contains(kTcpProbe));
    qunsetenv("TOVARK_EXTRA_SERIAL_PORTS");
}

void DiscoveryTest::tcpConfirmationReplacesSerialFind() {
    // One emulator on a pseudo-terminal and on TCP. A relay in front of its
    // TCP port holds the search connection's probe, so the order is fixed:
    // the search connection is up, then the serial scan finds the mixer,
    // then the TCP reply arrives and must replace the serial find.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath("mixer-tty");
    const QString log = dir.filePath("emulator.log");
    Emulator emu;
    QVERIFY(
        emu.startAndWait(QStringLiteral(TOVARK_EMULATOR), {"--tcp-port", "15001", "--udp-port",
                                                           "18000", "--pty", link, "--log", log}));
    QVERIFY2(emu.waitReady(), emu.proc.readAllStandardError().constData());

    QTcpServer relay;
    QVERIFY(relay.listen(QHostAddress::LocalHost, 15000));
    QPointer<QTcpSocket> searchSide;
    QByteArray heldProbe;
    QTcpSocket emulatorSide;
    connect(&relay, &QTcpServer::newConnection, &relay, [&] {
        while (QTcpSocket* s = relay.nextPendingConnection()) {
            searchSide = s;
            connect(s, &QTcpSocket::readyRead, s, [&heldProbe, s] { heldProbe += s->readAll(); });
        }
    });
    connect(&emulatorSide, &QTcpSocket::readyRead, &emulatorSide, [&] {
        if (searchSide) searchSide->write(emulatorSide.readAll());
    });

    DiscoveryConfig c = loopbackConfig();
    // The held connection must not be dropped as silent, not even within the
    // wait for its close below.
    c.searchReplyTimeoutMs = 10 * kHangGuardMs;
    // Straight to the emulator: after the veth case the limited broadcast
    // may leave through the veth and never reach loopback.
    c.probeAddress = 0x7F000001u;
    DeviceDiscovery d(c);
    // The serial port appears only once the search connection is waiting.
    auto portShown = std::make_shared<std::atomic<bool>>(false);
    d.setPortLister([portShown, link] { return *portShown ? QStringList{link} : QStringList{}; });
    QSignalSpy foundSpy(&d, &DeviceDiscovery::deviceDiscovered);
    QSignalSpy labelSpy(&d, &DeviceDiscovery::ipLabelChanged);
    d.startDiscovery();
    d.setIpSearchEnabled(true);

    QTRY_COMPARE_WITH_TIMEOUT(heldProbe, kTcpProbe, kHangGuardMs);
    QVERIFY(!d.deviceFound());

    *portShown = true;
    QTRY_COMPARE_WITH_TIMEOUT(foundSpy.count(), 1, kHangGuardMs);
    QCOMPARE(foundSpy.at(0).at(0).toString(), link);
    QCOMPARE(foundSpy.at(0).at(1).toInt(), int(DeviceDiscovery::SerialLink));
    QCOMPARE(d.deviceList(), QStringList{link});
    QCOMPARE(d.linkType(), int(DeviceDiscovery::SerialLink));
    QVERIFY(d.discoveryPaused());
    QVERIFY(searchSide && searchSide->state() == QAbstractSocket::ConnectedState);

    // Now the mixer's TCP reply: it replaces the serial find.
    emulatorSide.connectToHost(QHostAddress::LocalHost, 15001);
    QVERIFY(emulatorSide.waitForConnected(kHangGuardMs));
    emulatorSide.write(heldProbe);
    QTRY_COMPARE_WITH_TIMEOUT(foundSpy.count(), 2, kHangGuardMs);
    QCOMPARE(foundSpy.at(1).at(0).toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(foundSpy.at(1).at(1).toInt(), int(DeviceDiscovery::TcpLink));
    QCOMPARE(d.deviceList(), QStringList{"127.0.0.1"});
    QCOMPARE(d.linkType(), int(DeviceDiscovery::TcpLink));
    QCOMPARE(labelSpy.last().at(0).toString(), QStringLiteral("127.0.0.1"));
    QVERIFY(d.deviceFound());
    QVERIFY(d.discoveryPaused());
    QVERIFY(!d.ipSearchEnabled());
    // The search connection is closed once the reply has confirmed it.
    QTRY_VERIFY_WITH_TIMEOUT(!searchSide || searchSide->state() != QAbstractSocket::ConnectedState,
                             kHangGuardMs);
    QVERIFY(Emulator::logged(log, "serial", "frame").contains(kTcpProbe));
    QCOMPARE(Emulator::logged(log, "tcp", "frame"), QList<QByteArray>{kTcpProbe});
}

QTEST_GUILESS_MAIN(DiscoveryTest)
#include "tst_discovery_net.moc"
