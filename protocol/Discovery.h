#pragma once
// Finding the mixer before the user connects: a serial scan that sends the
// identify probe on every listed port, a UDP broadcast with a receive loop
// that notes who answered, and the IP search that confirms such an address
// with the identify probe over TCP. The first find pauses all of it; Refresh
// starts it again.
//
// Threads: the serial scan runs in a thread of its own with its own serial
// port; the broadcast and the receive loop run in two more. Everything else
// (the finds, the IP search, Refresh) runs in the thread that owns the object.
// The threads share only atomics and lock-guarded lists with it, and are
// stopped and joined by stop() or the destructor.
#include "link/Zelcomm.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QThread;

// Ports, address and timings of the search. The defaults are the product's;
// tests shorten the pauses and move the ports.
struct DiscoveryConfig {
    quint16 udpLocalPort = 8000;              // the discovery socket is bound here
    quint16 udpProbePort = 8000;              // ... and broadcasts the probe to this port
    std::uint32_t probeAddress = 0xFFFFFFFFu; // 255.255.255.255, host byte order
    quint16 tcpPort = 5000;                   // the mixer's TCP port

    int portPauseMs = 100;        // between two ports of a sweep
    int sweepPauseMs = 3000;      // after each sweep, and each pass while paused
    int emptyListPauseMs = 3500;  // between two readings of an empty port list
    int broadcastPeriodMs = 1000; // between two broadcasts
    int receivePauseMs = 10;      // after each pass of the receive loop
    int ipSearchPeriodMs = 1000;  // IP-search timer
    int searchOpenWaitMs = 2000;  // no IP-search step this soon after opening the search socket
    // A search connection that is up but has not confirmed by then is dropped
    // so that a newer address gets its turn.
    int searchReplyTimeoutMs = 5000;
    // The conversion tool takes any byte on the search connection as the
    // mixer's answer, without reading it; the utility waits for the probe reply.
    bool anyReplyConfirms = false;
};

class DeviceDiscovery : public QObject {
    Q_OBJECT
public:
    enum LinkKind { SerialLink = 0, TcpLink = 1 };
    // Lists the serial ports to probe; called from the scan thread and from
    // Refresh, so it must be thread-safe.
    using PortLister = std::function<QStringList()>;

    explicit DeviceDiscovery(QObject* parent = nullptr);
    explicit DeviceDiscovery(const DiscoveryConfig& config, QObject* parent = nullptr);
    ~DeviceDiscovery() override;

    DeviceDiscovery(const DeviceDiscovery&) = delete;
    DeviceDiscovery& operator=(const DeviceDiscovery&) = delete;

    const DiscoveryConfig& config() const { return config_; }
    // Default: GetSerialPortList. Set before startDiscovery.
    void setPortLister(PortLister lister);
    // The window's link socket: while nothing is found, each IP-search tick
    // closes it if it is connected. Not owned.
    void setLinkSocket(platform::ClientSocket* socket) { linkSocket_ = socket; }

    // Starts the serial scan, opens the UDP socket and starts the broadcast
    // and receive threads. Runs once; later calls do nothing.
    void startDiscovery();
    // 0 when the UDP socket is bound with broadcast allowed, -1 otherwise
    // (the UDP threads then idle).
    int openDiscoverySocket();
    // Stops the IP search, sets the stop flags, joins the threads, closes the
    // scan port, the UDP socket and the search socket. Idempotent.
    void stop();

    // The IP-search timer (the window enables it when it is first shown).
    void setIpSearchEnabled(bool on);
    bool ipSearchEnabled() const { return ipSearchTimer_.isActive(); }

    // Refresh's discovery part: forget the find and the tried addresses,
    // re-read the serial ports, resume the search (unless resume is false:
    // Disconnect starts afresh but stays paused); the label becomes empty.
    void refresh(bool resume = true);

    void setDiscoveryPaused(bool paused) { discoveryPaused_ = paused; }
    bool discoveryPaused() const { return discoveryPaused_; }

    // Called by Connect before it opens its own link: pauses the search,
    // stops the IP search, closes the search socket and waits (at most
    // timeoutMs) until the scan thread has closed its serial port, so that
    // the two never use one port at the same time. Returns false only when
    // the scan thread did not answer in time.
    bool releaseForConnect(int timeoutMs = 5000);
    // The same without waiting: released runs in this object's thread once
    // the scan thread has closed its serial port (at once when no scan runs).
    void releaseForConnectLater(std::function<void()> released);
    // Drops the search connection (also the error handling of either socket).
    void closeSearchSocket();

    // True when the second address is longer than 10 characters.
    static bool hasMultipleNetCards(const QStringList& addresses);
    // The same over this computer's IPv4 addresses (loopback left out);
    // false on any failure.
    static bool hasMultipleNetCards();

    QStringList deviceList() const { return deviceList_; }
    int linkType() const { return linkType_; }
    bool deviceFound() const { return deviceFound_; }
    QString foundIp() const;
    QStringList triedIpList() const;
    QStringList portList() const;
    bool udpSocketOpen() const { return udpFd_ >= 0; }
    const QByteArray& probeFrame() const { return probeFrame_; }

    // Event handlers, on the owner's thread.
    // Bytes arrived on the scan port while it was open on portName.
    void ComPort1RxChar(const QString& portName, int count);
    void IPSearchTimerTimer();
    void ClientSocket2Connect();
    void ClientSocket2Read();
    // Framer of the probe replies; an 11-byte reply with command 0xF9 confirms
    // the address the search socket is connected to.
    void probeReplyByte(unsigned char byte);
    // The search connection's peer is the mixer: record it, stop searching.
    void confirmSearchPeer();
    // Records a find; a name already listed changes nothing.
    void addDevice(const QString& name, int kind);

signals:
    // A device answered: name is a serial port or a dotted IPv4 address.
    void deviceDiscovered(const QString& name, int kind);
    // The text the window shows as the found device ("" after Refresh).
    void ipLabelChanged(const QString& text);
    // From the scan thread; delivered queued to ComPort1RxChar.
    void scanPortAnswered(const QString& portName, int count);

private:
    struct ScanState;

    int serialScanThread();
    int udpBroadcastThread();
    int udpReceiveThread();
    // Scan thread only.
    void scanStep();
    void scanProbePort(const QString& name);
    void scanSchedule(int ms);
    void scanClosePort();
    void scanDrain();
    // Sleeps ms, or less when flag is set by stop().
    void pause(int ms, const std::atomic<bool>& flag);

    DiscoveryConfig config_;
    PortLister lister_;

    // Shared with the threads.
    std::atomic<bool> discoveryPaused_{false};
    std::atomic<bool> scanStop_{false};
    std::atomic<bool> udpStop_{false};
    mutable std::mutex stateMutex_; // foundIp_, triedIpList_, portList_
    QString foundIp_;
    QStringList triedIpList_;
    QStringList portList_;
    std::mutex stopMutex_;
    std::condition_variable stopCv_;
    int udpFd_ = -1; // set before the UDP threads start, closed after they end

    // Hand-over of the scan port for Connect.
    std::mutex releaseMutex_;
    std::condition_variable releaseCv_;
    std::uint64_t releaseRequested_ = 0;
    std::uint64_t releaseDone_ = 0;
    bool scanEnded_ = false;

    std::unique_ptr<QThread> scanThread_;
    std::unique_ptr<QObject> scanContext_; // lives in the scan thread; receives its calls
    std::unique_ptr<ScanState> scan_;      // created and destroyed in the scan thread
    std::thread broadcastThread_;
    std::thread receiveThread_;
    bool started_ = false;

    // Owner's thread only.
    std::atomic<bool> deviceFound_{false};
    QStringList deviceList_;
    int linkType_ = SerialLink;
    QByteArray probeFrame_;
    QTimer ipSearchTimer_;
    std::unique_ptr<platform::ClientSocket> searchSocket_;
    std::unique_ptr<NetClient> searchClient_;
    QPointer<platform::ClientSocket> linkSocket_;
    std::int64_t searchOpenedAt_ = -1;
};
