#pragma once
// The mixer session: everything the program does with the mixer that needs no
// window. It owns the link (serial port or TCP socket and the client over
// it), cuts received bytes into frames, acts on each reply, and keeps the
// stores the frames come from and go to: the firmware images, the backup
// image and the loaded preset. Windows call its operations and learn of
// outcomes through notifications (to the dialogs) and the signals below (to
// the main window).
#include "firmware/FirmwareImages.h"
#include "link/Zelcomm.h"
#include "platform/ClientSocket.h"
#include "platform/SerialPort.h"
#include "presets/BackupImage.h"
#include "presets/PresetFile.h"
#include "presets/XCoreData.h"
#include "protocol/MixerCommands.h"
#include "protocol/RecvFramer.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <vector>

// What the conversion tool does differently on the same link.
struct SessionVariant {
    // Length of the scene records in backup packets: 4612, or 4312 from an
    // old firmware.
    int sceneBackupLength = RecvFramer::SCENE_BACKUP_SIZE;
    // Turns old scene records into new ones before a backup file is written;
    // none: the scenes are stored as they come.
    SceneConverter convertScene = nullptr;
    // The backup file written and read (header, extension, filter); none: the
    // utility's ".ept".
    const BackupFileFormat* fileFormat = nullptr;
    // A TCP link that comes up asks for the firmware version instead of the
    // preset-name lists.
    bool versionQueryOnTcpLink = false;
    // Writes "receive cmd XX" after every frame completed by its length byte.
    bool logShortFrames = false;
};

class MixerSession : public QObject {
    Q_OBJECT
public:
    static constexpr int LINK_SERIAL = 0;
    static constexpr int LINK_TCP = 1;
    // The mixer's TCP port.
    static constexpr int MIXER_TCP_PORT = 5000;

    explicit MixerSession(TData& data, SessionVariant variant = {}, QObject* parent = nullptr);
    ~MixerSession() override;

    TData& data() { return data_; }

    // ---- link ----------------------------------------------------------
    // Opens a link: a serial port by its device path, or TCP to "host:port".
    // Returns false (with the reason) when the link could not even be
    // started; the client is then gone again and linkDown() was emitted.
    bool openLink(int linkType, const QString& address, QString* error = nullptr);
    // Closes and deletes the link client; a backup, restore, preset transfer
    // or firmware update that was running ends as failed.
    void closeLink();
    // Takes over a client that needs no port or socket of this session (one
    // that records what is written, for tests and fuzzing) as the link.
    void adoptClient(std::unique_ptr<Client> client);
    // Closes every port and socket of the session.
    void closeAllPorts();
    bool isLinkConnected() const;
    Client* client() const { return client_.get(); }
    int linkType() const { return linkType_; }
    void setLinkType(int linkType);
    // Empties the receive buffer and the serial port's buffers.
    void clearReceive();
    platform::SerialPort& serialPort() { return m_port; }
    platform::ClientSocket& socket() { return ClientSocket1; }
    RecvFramer& framer() { return framer_; }

    // ---- commands (the stores are this session's) ----------------------
    void sendSavePresetName(int type, int index, int target);
    void sendDeletePreset(int type, int index);
    void sendUploadPreset(int type, int index);
    void sendListRequest(int type);
    void sendLoadPreset(int type, int target);
    void sendBackupRequest(Client* client);
    void sendRestoreScene(Client* client, int i);
    void sendRestoreDspChannel(Client* client, int i);
    void sendRestoreDfx(Client* client, int i);
    void sendRestoreGeq(Client* client);
    void sendCurrentScene(Client* client);
    void sendDspRead(int dsp);
    void sendPrepareUpdate();
    void sendUpdateBegin(int target);
    void sendFirmwareBlock(int block, int target);
    void sendLcdBlock(int block, int image);
    MixerCommands& commands() { return commands_; }

    // ---- firmware version ------------------------------------------------
    // Asks the mixer for its firmware version byte (the answer is not waited for).
    void sendVersionQuery();
    // The version byte of the last answer on this link; 0: none yet. Forgotten
    // whenever a link opens or closes, so one mixer is never judged by the
    // answer of another.
    std::uint8_t mcuVer() const { return mcuVer_; }
    // Below 0x40 (also 0: callers test for 0 first).
    bool isOldFirmware() const { return mcuVer_ < OLD_FIRMWARE_BELOW; }
    void resetFirmwareVersion() { mcuVer_ = 0; }
    static constexpr std::uint8_t OLD_FIRMWARE_BELOW = 0x40;

    // ---- receive -----------------------------------------------------
    void recvFrameByte(std::uint8_t b) { framer_.recvFrameByte(b); }
    void dispatchFrame(const QByteArray& frame);

    // ---- single presets ------------------------------------------------
    void savePresetFile(int type, const QByteArray& frame);
    bool loadPresetFile(int type);
    const PresetBuffer& presetBuffer() const { return presetBuffer_; }

    // ---- whole-memory backup and restore ---------------------------------
    // Starts a backup to data().backupPath.
    void memExptBtnClick();
    // Starts a restore from a file the user chooses; true when it started.
    bool memImptBtnClick();
    bool loadBackupFile();
    void writeBackupFile();
    BackupImage& backupImage() { return backup_; }
    const BackupFileFormat& backupFileFormat() const;
    bool restoreRunning() const { return restoreRunning_; }
    // The dialog of the transfers has closed: a running backup, restore or
    // single-preset transfer ends as failed, silently.
    void endTransfers();

    // ---- firmware --------------------------------------------------------
    // Takes over a completely loaded set of images in one step.
    void setFirmwareImages(std::unique_ptr<FirmwareImages> images);
    const FirmwareImages& firmwareImages() const { return *firmware_; }
    // The target the firmware window is updating, and whether an update runs
    // (a link lost during it fails the current target). The session answers
    // the mixer's ready replies and acknowledgements only while an update
    // runs; once it has ended no further block goes out, and a new update
    // may only start then.
    int curTarget = 0;
    void setFirmwareUpdateRunning(bool running);
    bool firmwareUpdateRunning() const { return firmwareRunning_; }

    // ---- DSP image read --------------------------------------------------
    // Where the read image is saved ("DSP<n>.bin" in this folder).
    void setProgramFolder(const QString& folder) { programFolder_ = folder; }
    // Starts a read of DSP 0 or 1 unless one runs.
    void DSPbtn1Click(int selectedIndex);
    void tmrcheckerTimer();
    void startDspWatchdog();
    void stopDspWatchdog();
    void saveDspImage(int d, const QByteArray& bytes);
    int dspWatchdogCount = 0;
    std::uint8_t dspReady = 1;
    const QByteArray& dspData() const { return dspData_; }
    QTimer& dspWatchdogTimer() { return tmrchecker; }

signals:
    // The link is up (serial port open, TCP connected).
    void linkUp();
    // The link is gone: dropped, closed, failed to open or a socket error. The
    // client has been deleted already.
    void linkDown();
    // The DSP read's progress bar: set to a packet number, or one step on.
    void dspProgress(int position);
    void dspProgressStep();
    // The last LCD block went out; Connect may be offered again.
    void lcdImageDone();

private:
    struct RunningTransfers {
        bool backup = false;
        bool restore = false;
        int presetTransfer = 0;
        int presetType = 0;
        bool firmware = false;
        int firmwareTarget = 0;
    };
    // Clears the running flags and returns what was running.
    RunningTransfers takeRunningTransfers();
    void reportTransfersFailed(const RunningTransfers& ended, bool linkLost);
    void endReplacedRun();
    void dropLink();
    void onLinkUp();
    void onLinkLost();
    void readSerial();
    void readSocket();
    FirmwareSource firmwareSource() const;
    void handleNameList(const QByteArray& frame);
    void handleBackupPacket(const QByteArray& frame);
    void handleRestoreAck(const QByteArray& frame);
    void handlePreset(const QByteArray& frame);
    void handlePresetLoaded(const QByteArray& frame);
    void handleUpdateReady(const QByteArray& frame);
    void handleBlockAck(const QByteArray& frame);
    void handleDspData(const QByteArray& frame);
    void handleVersion(const QByteArray& frame);

    TData& data_;
    SessionVariant variant_;
    platform::SerialPort m_port;
    platform::ClientSocket ClientSocket1;
    std::unique_ptr<Client> client_;
    int linkType_ = LINK_SERIAL;
    bool linkUpSeen_ = false;
    RecvFramer framer_;
    MixerCommands commands_;
    std::unique_ptr<FirmwareImages> firmware_;
    BackupImage backup_;
    PresetBuffer presetBuffer_;
    bool restoreRunning_ = false;
    bool firmwareRunning_ = false;
    std::uint8_t mcuVer_ = 0;
    // The target whose blocks are flowing (-1: none) and the block number
    // its next acknowledgement must ask for.
    int streamTarget_ = -1;
    int nextBlock_ = 0;
    // A single-preset request whose answer is awaited: 0 none, 1 upload, 2 load.
    int presetTransfer_ = 0;
    int presetTransferType_ = 0;
    // The image of the running DSP read, and how often each of its packets
    // arrived (0, 1, or 2 for more than once).
    QByteArray dspData_;
    std::vector<std::uint8_t> dspArrivals_;
    QTimer tmrchecker;
    QString programFolder_;
};
