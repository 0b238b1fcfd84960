/*
 * Implements the three discovery paths and the hand-over of the scan port to Connect. In the scan
 * thread, a single-shot timer drives a small state machine: read the port list, start a sweep,
 * then probe one port per step. Bytes read back on the scan port go queued to the owner's thread.
 * The UDP threads broadcast the probe and keep the sender of a long-enough datagram in foundIp_.
 * The owner's IP-search timer then tries each such address once over TCP. Any find sets
 * deviceFound_ and discoveryPaused_, which every path checks before acting.
 */
#include "protocol/Discovery.h"

#include "platform/Waits.h"
#include "protocol/MixerCommands.h"
#include "protocol/Updatedefine.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Replies shorter than this are no device: our own 12-byte probe comes back
// to us as well.
constexpr int MIN_ANSWER_LEN = 13;
// Longer datagrams are cut to this size by recvfrom; only their length and sender are used.
constexpr int DATAGRAM_READ_SIZE = 100;
// Length of a framed probe reply on the search connection; the command sits at byte 8.
constexpr int PROBE_REPLY_LEN = 11;
constexpr int SCAN_READ_SIZE = 1024;
constexpr int SEARCH_READ_SIZE = 8192;
// The receive loop waits this long at most for a datagram, so that it sees
// a stop or a pause promptly.
constexpr int RECEIVE_POLL_MS = 100;
} // namespace

// The scan thread's own objects; created and destroyed in that thread. The
// client is declared after the port it drives, so it goes first.
struct DeviceDiscovery::ScanState {
    // ReadList repeats until some port is listed; after that the steps alternate between
    // SweepStart and Probe.
    enum class Phase { ReadList, SweepStart, Probe };
    std::unique_ptr<platform::SerialPort> port;
    std::unique_ptr<ComClient> client;
    QTimer timer;
    Phase phase = Phase::ReadList;
    QStringList sweep; // the copy of the port list this sweep walks
    // Index of the next port to probe; it counts down, so -1 means the sweep is done.
    qsizetype next = -1;
};

DeviceDiscovery::DeviceDiscovery(QObject* parent) : DeviceDiscovery(DiscoveryConfig{}, parent) {}

// The search client gets the raw socket pointer, so the socket is created first. The
// scanPortAnswered connection is queued, so ComPort1RxChar runs in this object's thread although
// the scan thread emits the signal.
DeviceDiscovery::DeviceDiscovery(const DiscoveryConfig& config, QObject* parent)
    : QObject(parent), config_(config), lister_(&GetSerialPortList),
      searchSocket_(std::make_unique<platform::ClientSocket>()),
      searchClient_(std::make_unique<NetClient>(searchSocket_.get())) {
    ipSearchTimer_.setInterval(config_.ipSearchPeriodMs);
    connect(&ipSearchTimer_, &QTimer::timeout, this, [this] { IPSearchTimerTimer(); });
    connect(searchSocket_.get(), &platform::ClientSocket::onConnect, this,
            [this] { ClientSocket2Connect(); });
    connect(searchSocket_.get(), &platform::ClientSocket::onRead, this,
            [this] { ClientSocket2Read(); });
    connect(searchSocket_.get(), &platform::ClientSocket::onError, this,
            [this](int) { closeSearchSocket(); });
    connect(
        this, &DeviceDiscovery::scanPortAnswered, this,
        [this](const QString& name, int count) { ComPort1RxChar(name, count); },
        Qt::QueuedConnection);
}

DeviceDiscovery::~DeviceDiscovery() {
    stop();
}

void DeviceDiscovery::setPortLister(PortLister lister) {
    // Ignored once started, because the scan thread calls lister_ without a lock. An empty
    // function is ignored too, so lister_ always has a target.
    if (!started_ && lister) lister_ = std::move(lister);
}

QString DeviceDiscovery::foundIp() const {
    std::lock_guard lock(stateMutex_);
    return foundIp_;
}

QStringList DeviceDiscovery::triedIpList() const {
    std::lock_guard lock(stateMutex_);
    return triedIpList_;
}

QStringList DeviceDiscovery::portList() const {
    std::lock_guard lock(stateMutex_);
    return portList_;
}

void DeviceDiscovery::startDiscovery() {
    if (started_) return;
    deviceFound_ = false;

    // serialScanThread is the whole thread body. scanContext_ is moved into that thread, so calls
    // posted to it run there between scan steps.
    scanThread_.reset(QThread::create([this] { serialScanThread(); }));
    scanContext_ = std::make_unique<QObject>();
    scanContext_->moveToThread(scanThread_.get());
    scanThread_->start();

    // Opened before the UDP threads start, since they read udpFd_ unlocked; if it fails, they only
    // idle.
    openDiscoverySocket();
    broadcastThread_ = std::thread([this] { udpBroadcastThread(); });
    receiveThread_ = std::thread([this] { udpReceiveThread(); });
    // started_ is never cleared in this file, so after stop() a new startDiscovery does nothing.
    started_ = true;
}

int DeviceDiscovery::openDiscoverySocket() {
    // The UDP threads read the descriptor without a lock: it may change only
    // before they start.
    if (started_) return udpFd_ >= 0 ? 0 : -1;
    // A second call before start keeps the socket already bound.
    if (udpFd_ >= 0) return 0;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(config_.udpLocalPort);
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    // Bound to udpLocalPort on all interfaces; on failure the descriptor is closed and udpFd_
    // stays -1.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    udpFd_ = fd;
    return 0;
}

void DeviceDiscovery::stop() {
    ipSearchTimer_.stop();
    // Pausing first makes the UDP loops and any queued scan step skip their work while the threads
    // wind down.
    discoveryPaused_ = true;
    {
        // The flags are set under stopMutex_, so a pause() cannot check its predicate, miss the
        // notify and then sleep its full time.
        std::lock_guard lock(stopMutex_);
        scanStop_ = true;
        udpStop_ = true;
    }
    stopCv_.notify_all();
    if (scanThread_) {
        // quit ends the scan loop. If stop() came before loop.exec, serialScanThread skips exec,
        // because scanStop_ is already set.
        scanThread_->quit();
        scanThread_->wait();
        scanThread_.reset();
        // QThread::wait() may return on a flag without any lock that race
        // checkers see; this one is the scan thread's last step.
        std::lock_guard lock(releaseMutex_);
    }
    // Destroyed only after the join, so no call posted to it can still be running.
    scanContext_.reset();
    if (broadcastThread_.joinable()) broadcastThread_.join();
    if (receiveThread_.joinable()) receiveThread_.join();
    // Closed only after both UDP threads have joined, since they use the descriptor without a
    // lock.
    if (udpFd_ >= 0) {
        ::close(udpFd_);
        udpFd_ = -1;
    }
    if (searchSocket_) searchSocket_->close();
}

void DeviceDiscovery::pause(int ms, const std::atomic<bool>& flag) {
    // Returns as soon as flag becomes true or ms elapse; stop() notifies under the same mutex.
    std::unique_lock lock(stopMutex_);
    stopCv_.wait_for(lock, std::chrono::milliseconds(ms), [&flag] { return flag.load(); });
}

// ---- Serial scan (scan thread) ----

int DeviceDiscovery::serialScanThread() {
    // Created here, so the port, client and timer belong to the scan thread and their events run
    // in its loop.
    scan_ = std::make_unique<ScanState>();
    ScanState& s = *scan_;
    s.port = std::make_unique<platform::SerialPort>();
    s.client = std::make_unique<ComClient>(s.port.get());
    // The port is the context object, so scanDrain runs in the scan thread.
    connect(s.port.get(), &platform::SerialPort::rxChar, s.port.get(),
            [this](int) { scanDrain(); });
    s.timer.setSingleShot(true);
    connect(&s.timer, &QTimer::timeout, &s.timer, [this] { scanStep(); });
    // A 0 ms shot runs the first scanStep as soon as the loop starts.
    s.timer.start(0);

    QEventLoop loop;
    if (!scanStop_) loop.exec();

    try {
        if (s.client->isConnected()) s.client->close();
    } catch (...) {
    }
    scan_.reset();
    // The last thing this thread does; stop() takes the same lock after the
    // join, which orders all of the above before the object goes away.
    std::lock_guard lock(releaseMutex_);
    // Lets releaseForConnect waiters finish: the thread has closed its port and will take no more
    // requests.
    scanEnded_ = true;
    releaseCv_.notify_all();
    return 0;
}

void DeviceDiscovery::scanSchedule(int ms) {
    // Restarts the single-shot timer, so at most one next step is ever pending.
    scan_->timer.start(ms);
}

void DeviceDiscovery::scanStep() {
    using Phase = ScanState::Phase;
    ScanState& s = *scan_;
    // A step that runs after stop() ends the event loop itself.
    if (scanStop_) {
        QThread::currentThread()->quit();
        return;
    }
    switch (s.phase) {
    case Phase::ReadList: {
        // lister_ runs unlocked; only the store into portList_ is guarded.
        const QStringList ports = lister_();
        {
            std::lock_guard lock(stateMutex_);
            portList_ = ports;
        }
        // Retried every emptyListPauseMs while the phase stays ReadList. Nothing here returns to
        // ReadList later, so after that only refresh changes the list.
        if (ports.isEmpty()) {
            scanSchedule(config_.emptyListPauseMs);
            return;
        }
        s.phase = Phase::SweepStart;
        [[fallthrough]];
    }
    case Phase::SweepStart:
        // While paused, each pass closes the port and waits sweepPauseMs (3000 ms by default).
        if (discoveryPaused_) {
            scanClosePort();
            scanSchedule(config_.sweepPauseMs);
            return;
        }
        {
            // A copy: Refresh may replace the list while we walk it.
            std::lock_guard lock(stateMutex_);
            s.sweep = portList_;
        }
        // For ports [A, B, C], next becomes 2: C, B and A are probed portPauseMs apart, then next
        // is -1 and a new sweep starts after sweepPauseMs.
        s.next = s.sweep.size() - 1;
        s.phase = Phase::Probe;
        [[fallthrough]];
    case Phase::Probe:
        if (s.next < 0) {
            s.phase = Phase::SweepStart;
            scanSchedule(config_.sweepPauseMs);
            return;
        }
        if (discoveryPaused_) {
            // Found or connecting: leave the ports alone from here on.
            scanClosePort();
            s.phase = Phase::SweepStart;
            scanSchedule(config_.sweepPauseMs);
            return;
        }
        // Post-decrement: probes index next, then moves one port toward the front.
        scanProbePort(s.sweep.at(s.next--));
        // The port stays open for portPauseMs, so an answer can reach scanDrain before the next
        // probe closes it.
        scanSchedule(config_.portPauseMs);
        return;
    }
}

void DeviceDiscovery::scanProbePort(const QString& name) {
    ComClient& client = *scan_->client;
    // A port that cannot be opened is simply skipped.
    try {
        // Closes the port left open by the previous probe before reusing the client.
        if (client.isConnected()) client.close();
        client.setAddress(name);
        client.open();
        if (client.isConnected()) MixerCommands::sendProbe(&client);
    } catch (...) {
    }
}

void DeviceDiscovery::scanClosePort() {
    // Returns at once when no ScanState exists.
    if (!scan_) return;
    try {
        if (scan_->client->isConnected()) scan_->client->close();
    } catch (...) {
    }
}

void DeviceDiscovery::scanDrain() {
    platform::SerialPort& port = *scan_->port;
    char buffer[SCAN_READ_SIZE];
    int total = 0;
    // Reads until nothing waits; the bytes are thrown away, and only their count is passed on.
    while (port.bytesWaiting() > 0) {
        const int n = port.read(buffer, SCAN_READ_SIZE);
        if (n <= 0) break;
        total += n;
    }
    if (total > 0) emit scanPortAnswered(port.port(), total);
}

bool DeviceDiscovery::releaseForConnect(int timeoutMs) {
    discoveryPaused_ = true;
    ipSearchTimer_.stop();
    closeSearchSocket();
    // With no scan thread, no port is open, so there is nothing to wait for.
    if (!scanThread_ || !scanContext_) return true;

    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(releaseMutex_);
        if (scanEnded_) return true;
        // Each request gets a higher ticket, and any later completion also covers it. For example,
        // requests 1 and 2 are both satisfied once releaseDone_ reaches 2.
        ticket = ++releaseRequested_;
    }
    // Queued to scanContext_, so the port closes in the scan thread between steps, never in the
    // middle of a probe.
    QMetaObject::invokeMethod(
        scanContext_.get(),
        [this, ticket] {
            scanClosePort();
            {
                std::lock_guard lock(releaseMutex_);
                // releaseDone_ only grows, so an older completion cannot undo a newer one.
                if (ticket > releaseDone_) releaseDone_ = ticket;
            }
            releaseCv_.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(releaseMutex_);
    // wait_for returns the predicate's value: false only on timeout, and true also when the thread
    // ended, which closed the port.
    return releaseCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [this, ticket] { return releaseDone_ >= ticket || scanEnded_; });
}

void DeviceDiscovery::releaseForConnectLater(std::function<void()> released) {
    discoveryPaused_ = true;
    ipSearchTimer_.stop();
    closeSearchSocket();
    {
        std::lock_guard lock(releaseMutex_);
        // Checked under releaseMutex_, because the scan thread writes scanEnded_ under it.
        if (!scanThread_ || !scanContext_ || scanEnded_) {
            // Queued even here, so released always runs later and never inside this call.
            QMetaObject::invokeMethod(this, std::move(released), Qt::QueuedConnection);
            return;
        }
    }
    // The scan thread is joined before this object goes, and a call posted
    // back to an object that has gone meanwhile is dropped by Qt.
    QMetaObject::invokeMethod(
        scanContext_.get(),
        [this, released = std::move(released)]() mutable {
            scanClosePort();
            QMetaObject::invokeMethod(this, std::move(released), Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void DeviceDiscovery::ComPort1RxChar(const QString& portName, int count) {
    // An answer that arrives once the search is paused (after a Disconnect,
    // say) comes from a probe sent before: no find.
    if (count < 1 || deviceFound_ || discoveryPaused_) return;
    deviceList_.clear();
    addDevice(portName, SerialLink);
    // The first answer wins; later ones are dropped by the deviceFound_ check above.
    discoveryPaused_ = true;
    deviceFound_ = true;
    emit deviceDiscovered(portName, SerialLink);
}

// ---- UDP (broadcast and receive threads) ----

int DeviceDiscovery::udpBroadcastThread() {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(config_.udpProbePort);
    // probeAddress is kept in host order and converted here.
    to.sin_addr.s_addr = htonl(config_.probeAddress);
    while (!udpStop_) {
        // While paused, the broadcast is skipped, but the loop keeps its period so it can resume.
        if (!discoveryPaused_ && udpFd_ >= 0) {
            ::sendto(udpFd_, discoveryProbe.data(), discoveryProbe.size(), MSG_NOSIGNAL,
                     reinterpret_cast<const sockaddr*>(&to), sizeof to);
            DebugPrint("ip210 thread send socke now.......");
        }
        // Ends early when stop() sets udpStop_.
        pause(config_.broadcastPeriodMs, udpStop_);
    }
    return 0;
}

int DeviceDiscovery::udpReceiveThread() {
    while (!udpStop_) {
        if (!discoveryPaused_ && udpFd_ >= 0) {
            pollfd p{udpFd_, POLLIN, 0};
            // poll waits at most RECEIVE_POLL_MS, and MSG_DONTWAIT keeps recvfrom from blocking
            // after it.
            if (::poll(&p, 1, RECEIVE_POLL_MS) > 0 && (p.revents & POLLIN)) {
                char buffer[DATAGRAM_READ_SIZE];
                sockaddr_in from{};
                socklen_t fromLen = sizeof from;
                const ssize_t n = ::recvfrom(udpFd_, buffer, sizeof buffer, MSG_DONTWAIT,
                                             reinterpret_cast<sockaddr*>(&from), &fromLen);
                // A 12-byte datagram is dropped; one of 13 bytes or more counts as an answer.
                if (n >= MIN_ANSWER_LEN && from.sin_family == AF_INET) {
                    const QString ip =
                        QHostAddress(ntohl(from.sin_addr.s_addr)).toString().trimmed();
                    std::lock_guard lock(stateMutex_);
                    // The newest untried sender replaces foundIp_. An address already tried is
                    // ignored until refresh clears triedIpList_.
                    if (!ip.isEmpty() && !triedIpList_.contains(ip)) foundIp_ = ip;
                }
            }
        }
        pause(config_.receivePauseMs, udpStop_);
    }
    return 0;
}

// ---- IP search (owner's thread) ----

void DeviceDiscovery::setIpSearchEnabled(bool on) {
    if (on)
        ipSearchTimer_.start(config_.ipSearchPeriodMs);
    else
        ipSearchTimer_.stop();
}

void DeviceDiscovery::IPSearchTimerTimer() {
    try {
        // While nothing is found, the window's link socket is closed at every tick.
        if (!deviceFound_ && linkSocket_ && linkSocket_->connected()) linkSocket_->close();

        const std::int64_t now = platform::tickMs();
        // Suppose the socket opened at 10000 ms. At 11500, sinceOpen is 1500, under 2000, so the
        // tick returns. At 16000, sinceOpen is 6000, so a silent connection is closed and a new
        // address can be tried.
        const std::int64_t sinceOpen = searchOpenedAt_ < 0 ? -1 : now - searchOpenedAt_;
        // Give a fresh connection its time before doing anything else.
        if (sinceOpen >= 0 && sinceOpen < config_.searchOpenWaitMs) return;
        if (discoveryPaused_) return;
        if (searchClient_->isConnected()) {
            if (sinceOpen >= 0 && sinceOpen < config_.searchReplyTimeoutMs) return;
            searchClient_->close(); // up but silent: not a mixer
        }

        QString address;
        {
            std::lock_guard lock(stateMutex_);
            address = foundIp_.trimmed();
            // The address is marked tried before the connect, so each one gets a single attempt
            // until refresh.
            if (address.size() <= 1 || triedIpList_.contains(foundIp_)) return;
            triedIpList_.append(foundIp_);
        }

        // Also drop a connect still in progress, or the new address would
        // never be tried.
        if (searchSocket_->active()) searchSocket_->close();
        probeFrame_.clear();
        // Connects to the address on tcpPort, 5000 by default.
        searchClient_->setAddress(address + u':' + QString::number(config_.tcpPort));
        searchClient_->open();
        // Starts both wait windows measured in the lines above.
        searchOpenedAt_ = now;
        if (config_.anyReplyConfirms) DebugPrint("ip searchTimer will connect now....");
    } catch (...) {
    }
}

void DeviceDiscovery::closeSearchSocket() {
    if (searchSocket_) searchSocket_->close();
}

void DeviceDiscovery::ClientSocket2Connect() {
    // The probe goes out as soon as the TCP connect completes; the reply is handled in
    // ClientSocket2Read.
    MixerCommands::sendProbe(searchClient_.get());
}

void DeviceDiscovery::ClientSocket2Read() {
    if (config_.anyReplyConfirms) {
        // In this mode any pending byte confirms; the bytes are left unread.
        if (deviceFound_ || searchSocket_->receiveLength() <= 0) return;
        confirmSearchPeer();
        return;
    }
    char buffer[SEARCH_READ_SIZE];
    while (searchSocket_->receiveLength() > 0) {
        const int n = searchSocket_->receiveBuf(buffer, SEARCH_READ_SIZE);
        if (n <= 0) return;
        for (int i = 0; i < n; ++i) {
            probeReplyByte(static_cast<unsigned char>(buffer[i]));
            // Confirmed: the socket is closed and the rest is of no use.
            if (!searchSocket_->active()) return;
        }
    }
}

void DeviceDiscovery::probeReplyByte(unsigned char byte) {
    const qsizetype have = probeFrame_.size();
    // The first three bytes must match fixed values. A mismatch drops both the partial frame and
    // the byte that broke it.
    if ((have == 0 && byte != 0x01) || (have == 1 && byte != 0x20) || (have == 2 && byte != 0x03)) {
        probeFrame_.clear();
        return;
    }
    probeFrame_.append(static_cast<char>(byte));
    // At 11 bytes, byte 8 is compared with CMD_PROBE; the frame is cleared either way, so the next
    // reply starts fresh.
    if (probeFrame_.size() < PROBE_REPLY_LEN) return;
    const auto command = static_cast<unsigned char>(probeFrame_.at(8));
    probeFrame_.clear();
    if (command != CMD_PROBE) return;
    confirmSearchPeer();
}

void DeviceDiscovery::confirmSearchPeer() {
    // The address is taken before the search client is closed below.
    const QString address = searchSocket_->address();
    ipSearchTimer_.stop();
    deviceFound_ = true;
    discoveryPaused_ = true;
    deviceList_.clear();
    addDevice(address, TcpLink);
    searchClient_->close();
    emit deviceDiscovered(address, TcpLink);
}

void DeviceDiscovery::addDevice(const QString& name, int kind) {
    if (deviceList_.contains(name)) return;
    // Any kind other than TcpLink is recorded as serial.
    linkType_ = kind == TcpLink ? TcpLink : SerialLink;
    deviceList_.append(name);
    emit ipLabelChanged(name);
}

void DeviceDiscovery::refresh(bool resume) {
    try {
        deviceFound_ = false;
        ipSearchTimer_.start(config_.ipSearchPeriodMs);
        // Never resumed for a moment only: the scan thread may start a sweep
        // in that moment and find the mixer the user just let go of.
        discoveryPaused_ = !resume;
        deviceList_.clear();
        {
            std::lock_guard lock(stateMutex_);
            triedIpList_.clear();
            // A sweep that starts between these two locked blocks sees an empty list and waits one
            // sweepPauseMs.
            portList_.clear();
        }
        probeFrame_.clear();
        emit ipLabelChanged(QString());
        // lister_ runs outside the lock; only the store is guarded.
        const QStringList ports = lister_();
        std::lock_guard lock(stateMutex_);
        portList_ = ports;
    } catch (...) {
    }
}

bool DeviceDiscovery::hasMultipleNetCards(const QStringList& addresses) {
    return addresses.size() >= 2 && addresses.at(1).size() > 10;
}

bool DeviceDiscovery::hasMultipleNetCards() {
    QStringList addresses;
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        // Only non-loopback IPv4 addresses count, in the order allAddresses gives them.
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            addresses << a.toString();
    }
    return hasMultipleNetCards(addresses);
}
