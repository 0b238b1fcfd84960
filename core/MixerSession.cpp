#include "core/MixerSession.h"

#include "platform/Dialogs.h"
#include "presets/PresetFileSupport.h"
#include "protocol/Notifications.h"

#include <QDir>
#include <algorithm>
#include <cstring>

namespace {
constexpr int RECEIVE_BUFFER_SIZE = 8192;
constexpr int DSP_WATCHDOG_TICKS = 4;
constexpr int DSP_LAST_PACKET = 321;
constexpr int DSP_PACKET_DATA = 256;

int byteAt(const QByteArray& frame, int i) {
    return static_cast<unsigned char>(frame.at(i));
}

template <typename Blocks> QByteArrayView viewOf(const Blocks& blocks) {
    return QByteArrayView(reinterpret_cast<const char*>(&blocks), sizeof(blocks));
}
} // namespace

MixerSession::MixerSession(TData& data, SessionVariant variant, QObject* parent)
    : QObject(parent), data_(data), variant_(variant),
      firmware_(std::make_unique<FirmwareImages>()) {
    m_port.setBaudRate(57600);
    connect(&m_port, &platform::SerialPort::afterOpen, this, [this] {
        if (client_ && linkType_ == LINK_SERIAL) onLinkUp();
    });
    connect(&m_port, &platform::SerialPort::afterClose, this, [this] {
        if (linkType_ == LINK_SERIAL) onLinkLost();
    });
    connect(&m_port, &platform::SerialPort::rxChar, this, &MixerSession::readSerial);

    connect(&ClientSocket1, &platform::ClientSocket::onConnect, this, [this] {
        if (client_ && linkType_ == LINK_TCP) onLinkUp();
    });
    connect(&ClientSocket1, &platform::ClientSocket::onDisconnect, this, [this] {
        if (linkType_ == LINK_TCP) {
            DebugPrint("socket is disconnect now");
            onLinkLost();
        }
    });
    connect(&ClientSocket1, &platform::ClientSocket::onError, this, [this](int) {
        if (linkType_ == LINK_TCP) onLinkLost();
    });
    connect(&ClientSocket1, &platform::ClientSocket::onRead, this, &MixerSession::readSocket);

    framer_.setSceneBackupLength(variant_.sceneBackupLength);
    framer_.setLogShortFrames(variant_.logShortFrames);
    if (variant_.convertScene) backup_.setSceneConverter(variant_.convertScene);
    framer_.setFrameHandler([this](const QByteArray& frame) { dispatchFrame(frame); });
    framer_.setDspFrameHook([this] { dspWatchdogCount = 0; });
    commands_.setLcdImageEndHandler([this] { emit lcdImageDone(); });

    tmrchecker.setInterval(1000);
    connect(&tmrchecker, &QTimer::timeout, this, &MixerSession::tmrcheckerTimer);
}

MixerSession::~MixerSession() {
    // No link events while the members go away.
    m_port.disconnect(this);
    ClientSocket1.disconnect(this);
    commands_.setClient(nullptr);
    client_.reset();
}

// ---------------------------------------------------------------- link

bool MixerSession::openLink(int linkType, const QString& address, QString* error) {
    closeLink();
    setLinkType(linkType);
    framer_.clear();
    mcuVer_ = 0;
    try {
        if (linkType == LINK_SERIAL)
            client_ = std::make_unique<ComClient>(&m_port);
        else
            client_ = std::make_unique<NetClient>(&ClientSocket1);
        commands_.setClient(client_.get());
        client_->setAddress(address);
        client_->open();
    } catch (const std::exception& e) {
        if (error) *error = QString::fromLocal8Bit(e.what());
        // A link that cannot be opened leaves nothing behind, so the user can
        // simply try again.
        onLinkLost();
        return false;
    }
    return true;
}

void MixerSession::closeLink() {
    dropLink();
}

void MixerSession::dropLink() {
    if (!client_) return;
    // The client is detached and its port or socket closed before anything
    // that can run a nested event loop (the messages that end a transfer):
    // a handler inside that loop may end the link again and must find it gone.
    std::unique_ptr<Client> old = std::move(client_);
    commands_.setClient(nullptr);
    if (old->isConnected()) old->close();
    // Also gives up a TCP connection that is still being made.
    if (linkType_ == LINK_TCP)
        ClientSocket1.close();
    else
        m_port.close();
    old.reset();
    framer_.clear();
    mcuVer_ = 0;
    const RunningTransfers ended = takeRunningTransfers();
    emit linkDown();
    reportTransfersFailed(ended, true);
}

void MixerSession::adoptClient(std::unique_ptr<Client> client) {
    closeLink();
    framer_.clear();
    mcuVer_ = 0;
    client_ = std::move(client);
    commands_.setClient(client_.get());
}

void MixerSession::closeAllPorts() {
    closeLink();
    m_port.close();
    ClientSocket1.close();
}

bool MixerSession::isLinkConnected() const {
    return client_ && client_->isConnected();
}

void MixerSession::setLinkType(int linkType) {
    linkType_ = linkType;
    commands_.setLinkType(linkType);
}

void MixerSession::clearReceive() {
    framer_.clear();
    m_port.clearBuffers();
}

void MixerSession::onLinkUp() {
    framer_.clear();
    mcuVer_ = 0;
    emit linkUp();
    if (variant_.versionQueryOnTcpLink && linkType_ == LINK_TCP)
        sendVersionQuery();
    else
        sendListRequest(PT_DSP_CHANNEL);
}

void MixerSession::onLinkLost() {
    dropLink();
}

MixerSession::RunningTransfers MixerSession::takeRunningTransfers() {
    RunningTransfers r;
    r.backup = backup_.backupRunning();
    if (r.backup) backup_.stopBackup();
    r.restore = std::exchange(restoreRunning_, false);
    r.presetTransfer = std::exchange(presetTransfer_, 0);
    r.presetType = presetTransferType_;
    r.firmware = firmwareRunning_;
    r.firmwareTarget = curTarget;
    streamTarget_ = -1;
    return r;
}

void MixerSession::reportTransfersFailed(const RunningTransfers& ended, bool linkLost) {
    // Whatever waited for the mixer will never hear from it now: end it as
    // failed so that no dialog waits forever. Every flag has been cleared
    // already, so whatever happens in the boxes' event loops starts afresh.
    if (ended.backup) {
        data_.statusMode = -1;
        if (linkLost)
            platform::dialogs().message(
                QStringLiteral("The link to the mixer was lost: the backup is incomplete and no "
                               "file was written."));
        notifyTransferState(1);
    }
    if (ended.restore) {
        data_.statusMode = -1;
        if (linkLost)
            platform::dialogs().message(
                QStringLiteral("The link to the mixer was lost: the restore did not finish."));
        notifyTransferState(1);
    }
    if (ended.presetTransfer == 1) {
        data_.statusMode = -1;
        notifyPresetReceived();
    } else if (ended.presetTransfer == 2) {
        data_.statusMode = -1;
        notifyPresetLoaded(ended.presetType);
    }
    if (ended.firmware && linkLost) notifyFirmwareResult(ended.firmwareTarget, FW_RESULT_FAILED);
}

void MixerSession::endTransfers() {
    // The dialog that waited for them has gone: the mixer's later answers
    // must not count, and nothing is reported to a window that is not there.
    RunningTransfers ended = takeRunningTransfers();
    ended.firmware = false;
    if (ended.backup || ended.restore || ended.presetTransfer != 0) data_.statusMode = -1;
}

void MixerSession::readSerial() {
    // Bytes that arrive while a frame is being handled raise no new event,
    // so read until nothing waits.
    char buffer[RECEIVE_BUFFER_SIZE];
    while (client_ && linkType_ == LINK_SERIAL && m_port.bytesWaiting() > 0) {
        const int n = m_port.read(buffer, RECEIVE_BUFFER_SIZE);
        if (n <= 0) break;
        framer_.feed(buffer, n);
    }
}

void MixerSession::readSocket() {
    char buffer[RECEIVE_BUFFER_SIZE];
    while (client_ && linkType_ == LINK_TCP && ClientSocket1.receiveLength() > 0) {
        const int n = ClientSocket1.receiveBuf(buffer, RECEIVE_BUFFER_SIZE);
        if (n <= 0) break;
        framer_.feed(buffer, n);
    }
}

// ---------------------------------------------------------------- commands

FirmwareSource MixerSession::firmwareSource() const {
    FirmwareSource source;
    for (int t = 0; t < FIRMWARE_FILE_COUNT; ++t)
        source.images[t] =
            QByteArrayView(reinterpret_cast<const char*>(firmware_->image(t)), FIRMWARE_IMAGE_SIZE);
    for (int t = 0; t < 5; ++t)
        source.blockCount[t] = firmware_->blockCount()[t];
    return source;
}

void MixerSession::sendSavePresetName(int type, int index, int target) {
    commands_.sendSavePresetName(type, index, target, data_.presetName(type, index));
}

void MixerSession::sendDeletePreset(int type, int index) {
    commands_.sendDeletePreset(type, index);
}

void MixerSession::sendUploadPreset(int type, int index) {
    if (MixerCommands::canSend(client_.get())) presetTransfer_ = 1;
    commands_.sendUploadPreset(type, index);
}

void MixerSession::sendListRequest(int type) {
    commands_.sendListRequest(type);
}

void MixerSession::sendLoadPreset(int type, int target) {
    if (MixerCommands::canSend(client_.get()) && presetBuffer_.type() == type) {
        presetTransfer_ = 2;
        presetTransferType_ = type;
    }
    commands_.sendLoadPreset(type, target, presetBuffer_.frame(), presetBuffer_.type());
}

void MixerSession::sendBackupRequest(Client* client) {
    MixerCommands::sendBackupRequest(client);
}

void MixerSession::sendRestoreScene(Client* client, int i) {
    MixerCommands::sendRestoreScene(client, i, viewOf(backup_.image().sceneBlocks));
}

void MixerSession::sendRestoreDspChannel(Client* client, int i) {
    MixerCommands::sendRestoreDspChannel(client, i, viewOf(backup_.image().dspChannelBlocks));
}

void MixerSession::sendRestoreDfx(Client* client, int i) {
    MixerCommands::sendRestoreDfx(client, i, viewOf(backup_.image().dfxBlocks));
}

void MixerSession::sendRestoreGeq(Client* client) {
    MixerCommands::sendRestoreGeq(client, viewOf(backup_.image().geqBlock));
}

void MixerSession::sendCurrentScene(Client* client) {
    MixerCommands::sendCurrentScene(client, viewOf(backup_.image().currentSceneBlock));
}

void MixerSession::sendVersionQuery() {
    commands_.sendVersionQuery();
}

void MixerSession::sendDspRead(int dsp) {
    commands_.sendDspRead(dsp);
}

void MixerSession::sendPrepareUpdate() {
    commands_.sendPrepareUpdate();
}

void MixerSession::sendUpdateBegin(int target) {
    commands_.sendUpdateBegin(target, firmwareSource().blockCount);
}

void MixerSession::sendFirmwareBlock(int block, int target) {
    commands_.sendFirmwareBlock(block, target, firmwareSource());
}

void MixerSession::sendLcdBlock(int block, int image) {
    const QByteArray bytes = firmware_->lcdBlock(image, block);
    commands_.sendLcdBlock(block, image, bytes);
}

void MixerSession::setFirmwareImages(std::unique_ptr<FirmwareImages> images) {
    if (images) firmware_ = std::move(images);
}

// ---------------------------------------------------------------- replies

void MixerSession::dispatchFrame(const QByteArray& frame) {
    if (frame.size() < 11) return;
    switch (byteAt(frame, 8)) {
    case 0x18:
        handleNameList(frame);
        break;
    case 0x2F:
        handleBackupPacket(frame);
        break;
    case 0x30:
        handleRestoreAck(frame);
        break;
    case 0x32:
        handlePreset(frame);
        break;
    case 0x33:
        handlePresetLoaded(frame);
        break;
    case 0xF0:
    case 0xFA:
        handleUpdateReady(frame);
        break;
    case 0xF1:
    case 0xFB:
        handleBlockAck(frame);
        break;
    case 0xF2:
        handleDspData(frame);
        break;
    case 0x2C:
        handleVersion(frame);
        break;
    default:
        break; // no other reply needs an answer
    }
}

void MixerSession::handleNameList(const QByteArray& frame) {
    const int t = byteAt(frame, 9);
    if (t >= 1 && t <= 4) {
        const int type = t - 1;
        const int size = presetSlotCount[type] * TData::NAME_SIZE;
        // A list of any other length is dropped, but the chain still goes on
        // with the next type so that the dialog hears the end of it.
        if (frame.size() == 11 + size)
            data_.setNameTable(type, QByteArrayView(frame).sliced(10, size));
        if (t < 4)
            sendListRequest(t);
        else
            notifyListLoaded();
    }
    DebugPrint("read presetlist now.............");
}

void MixerSession::handleBackupPacket(const QByteArray& frame) {
    const BackupPacketResult r = backup_.storeBackupPacket(frame);
    switch (r.outcome) {
    case BackupPacketOutcome::NotRunning:
    case BackupPacketOutcome::Invalid:
        return;
    case BackupPacketOutcome::Stored:
    case BackupPacketOutcome::Rejected:
        notifyBackupProgress(r.packet);
        return;
    case BackupPacketOutcome::LastPacket:
        writeBackupFile();
        return;
    }
}

const BackupFileFormat& MixerSession::backupFileFormat() const {
    return variant_.fileFormat ? *variant_.fileFormat : memoryExportFormat();
}

void MixerSession::handleVersion(const QByteArray& frame) {
    // Byte 12 is the version; a reply too short to carry it changes nothing.
    if (frame.size() < 13) return;
    mcuVer_ = static_cast<std::uint8_t>(frame.at(12));
    DebugPrintInt("mcu ver is ", mcuVer_);
}

void MixerSession::writeBackupFile() {
    const BackupWriteOutcome outcome =
        backup_.writeBackupFile(data_.backupPath, backupFileFormat().header);
    if (outcome == BackupWriteOutcome::Written) {
        DebugPrint("memory will export to write path is : " + data_.backupPath.toLocal8Bit());
        // The dialog shows its success text with packet 30's progress, so
        // that comes only once the file is really there.
        notifyBackupProgress(BACKUP_PACKET_COUNT);
        notifyTransferState(1);
        DebugPrint("receive currentscene packnum 30 over........");
        return;
    }
    data_.statusMode = -1;
    notifyTransferState(1);
}

void MixerSession::memExptBtnClick() {
    if (!isLinkConnected()) {
        platform::dialogs().message(QStringLiteral("Not connected to device"));
        notifyTransferState(1);
        return;
    }
    endReplacedRun();
    backup_.startBackup();
    notifyTransferState(0);
    data_.statusMode = 5;
    sendBackupRequest(client_.get());
}

void MixerSession::endReplacedRun() {
    // A backup or restore that a new one replaces has failed: its packets or
    // acknowledgements no longer count.
    RunningTransfers ended;
    ended.backup = backup_.backupRunning();
    if (ended.backup) backup_.stopBackup();
    ended.restore = std::exchange(restoreRunning_, false);
    reportTransfersFailed(ended, false);
}

bool MixerSession::loadBackupFile() {
    if (backup_.loadBackupFile(backupFileFormat()) != BackupLoadOutcome::Loaded) return false;
    data_.statusMode = 5;
    return true;
}

bool MixerSession::memImptBtnClick() {
    if (!isLinkConnected()) {
        platform::dialogs().message(QStringLiteral("Not connected to device"));
        notifyTransferState(1);
        return false;
    }
    // The link may have gone while the user chose the file.
    if (!loadBackupFile() || !isLinkConnected()) {
        data_.startAllowed = false;
        notifyTransferState(1);
        return false;
    }
    endReplacedRun();
    notifyTransferState(0);
    data_.statusMode = 5;
    restoreRunning_ = true;
    DebugPrint("being memory import now..................");
    sendRestoreScene(client_.get(), 0);
    data_.startAllowed = true;
    return true;
}

void MixerSession::handleRestoreAck(const QByteArray& frame) {
    // An acknowledgement that no restore of ours asked for sends nothing.
    if (!restoreRunning_) return;
    const int t = byteAt(frame, 9);
    const int p = byteAt(frame, 10);
    notifyRestoreProgress(p);
    Client* c = client_.get();
    if (t == 4 && p >= 1 && p <= 23)
        sendRestoreScene(c, p);
    else if (t == 4 && p == 24)
        sendRestoreDspChannel(c, 0);
    else if (t == 1 && p == 25)
        sendRestoreDspChannel(c, 1);
    else if (t == 1 && p == 26)
        sendRestoreDfx(c, 0);
    else if (t == 3 && p == 27)
        sendRestoreDfx(c, 1);
    else if (t == 3 && p == 28)
        sendRestoreGeq(c);
    else if (t == 2 && p == 29)
        sendCurrentScene(c);
    if (p == BACKUP_PACKET_COUNT) {
        restoreRunning_ = false;
        notifyTransferState(1);
        if (t == 4) DebugPrint("memory import over.............................");
    }
}

void MixerSession::savePresetFile(int type, const QByteArray& frame) {
    if (::savePresetFile(type, frame) != PresetSaveOutcome::Saved)
        data_.statusMode = -1; // nothing was saved: no "saved" text
}

bool MixerSession::loadPresetFile(int type) {
    switch (::loadPresetFile(type, presetBuffer_)) {
    case PresetLoadOutcome::Loaded:
        data_.statusMode = 4;
        return true;
    case PresetLoadOutcome::SizeMismatch:
        notifyPresetMismatch();
        return false;
    default:
        return false;
    }
}

void MixerSession::handlePreset(const QByteArray& frame) {
    presetTransfer_ = 0;
    data_.statusMode = 2;
    savePresetFile(byteAt(frame, 9) - 1, frame);
    notifyPresetReceived();
}

void MixerSession::handlePresetLoaded(const QByteArray& frame) {
    DebugPrint("send ms  receive cmd presetlocal return now....");
    presetTransfer_ = 0;
    notifyPresetLoaded(byteAt(frame, 9) - 1);
}

void MixerSession::setFirmwareUpdateRunning(bool running) {
    firmwareRunning_ = running;
    // An update that ends, however, sends nothing more: acknowledgements of
    // its last block that are still on the way must not pull further blocks
    // onto the wire, where a new update may already have begun.
    streamTarget_ = -1;
}

namespace {
// The block number the mixer's acknowledgement of block b asks for next. A
// block past the image goes out as the end-of-image byte (block 0 of an image
// without blocks), and the mixer answers that with the block count itself.
int ackAfterBlock(int b, int count) {
    return b < count ? b + 1 : count;
}
} // namespace

void MixerSession::handleUpdateReady(const QByteArray& frame) {
    if (frame.size() < 14) return; // no status byte
    // A reply that no running update asked for starts nothing.
    if (!firmwareRunning_) return;
    const int t = byteAt(frame, 9);
    const int s = byteAt(frame, 12);
    if (s != 0 || t != curTarget) {
        streamTarget_ = -1;
        notifyFirmwareResult(curTarget, FW_RESULT_NOT_READY);
        return;
    }
    if (curTarget >= 0 && curTarget <= 3) {
        streamTarget_ = curTarget;
        nextBlock_ = ackAfterBlock(0, firmware_->blockCount()[curTarget]);
        sendFirmwareBlock(0, curTarget);
        DebugPrintInt("@@@@@ready fireware update with dindex is : ", curTarget);
    } else if (curTarget == 4) {
        streamTarget_ = curTarget;
        sendLcdBlock(0, 0);
    }
}

void MixerSession::handleBlockAck(const QByteArray& frame) {
    if (frame.size() < 15) return; // too short to carry status, block and image
    const int g = byteAt(frame, 9);
    const int b = (byteAt(frame, 10) << 8) | byteAt(frame, 11);
    const int s = byteAt(frame, 12);
    const int i = byteAt(frame, 13);
    // Only the target whose blocks are flowing is answered, and only for the
    // block that the last one sent asks for: a late or repeated
    // acknowledgement never puts a block on the wire out of turn.
    if (!firmwareRunning_ || g != streamTarget_) return;
    if (g < 4 && s == 0 && b != nextBlock_) return;
    const auto& count = firmware_->blockCount();
    if (s == 0 && ((g < 4 && b < count[g]) || (g == 4 && i < LCD_IMAGE_COUNT))) {
        if (g < 4) {
            nextBlock_ = ackAfterBlock(b, count[g]);
            sendFirmwareBlock(b, g);
        } else {
            sendLcdBlock(b, i);
        }
        notifyFirmwareProgress(b, i);
        // The windows repaint when this returns to the event loop; the next
        // acknowledgement cannot come before that.
    } else if (s == 0 && ((g < 4 && b == count[g]) || (g == 4 && i == LCD_IMAGE_COUNT))) {
        streamTarget_ = -1;
        notifyFirmwareResult(g, FW_RESULT_DONE);
    } else if (s == 1) {
        streamTarget_ = -1;
        notifyFirmwareResult(g, FW_RESULT_FAILED);
    }
}

// ---------------------------------------------------------------- DSP read

void MixerSession::handleDspData(const QByteArray& frame) {
    DebugPrint("receive dsp data");
    if (frame.size() < 13) return;
    // Data that no read of ours waits for (a stream that goes on after the
    // watchdog gave up) must not end up in an image file.
    if (dspReady != 0) return;
    const int d = byteAt(frame, 9);
    const int q = (byteAt(frame, 10) << 8) | byteAt(frame, 11);
    emit dspProgress(q);
    const QByteArrayView bytes = QByteArrayView(frame).sliced(12, frame.size() - 13);
    // Each packet has its own place in the image; anything that is not one
    // of the image's packets is dropped.
    if (q < 1 || q > DSP_LAST_PACKET || bytes.size() != DSP_PACKET_DATA) return;
    if (dspData_.isEmpty()) {
        dspData_ = QByteArray(qsizetype(DSP_LAST_PACKET) * DSP_PACKET_DATA, '\0');
        dspArrivals_.assign(DSP_LAST_PACKET, 0);
    }
    std::uint8_t& arrivals = dspArrivals_[std::size_t(q - 1)];
    if (arrivals < 2) ++arrivals;
    std::memcpy(dspData_.data() + qsizetype(q - 1) * DSP_PACKET_DATA, bytes.data(),
                DSP_PACKET_DATA);
    if (q != DSP_LAST_PACKET) return;

    stopDspWatchdog();
    dspReady = 1; // the read is over, whatever the boxes below let happen
    const auto arrived = std::count_if(dspArrivals_.begin(), dspArrivals_.end(),
                                       [](std::uint8_t n) { return n > 0; });
    const auto repeated = std::count_if(dspArrivals_.begin(), dspArrivals_.end(),
                                        [](std::uint8_t n) { return n > 1; });
    const QByteArray image = std::exchange(dspData_, QByteArray());
    dspArrivals_.clear();
    if (arrived == DSP_LAST_PACKET && repeated == 0) {
        saveDspImage(d, image);
    } else if (repeated > 0) {
        // A packet that came twice may stand where another one belongs:
        // such an image cannot be trusted.
        platform::dialogs().message(
            QStringLiteral("The DSP data is damaged: %1 packets arrived more than once. No file "
                           "was written.")
                .arg(repeated));
    } else {
        // A packet went missing: an image with a hole is no image.
        platform::dialogs().message(
            QStringLiteral("The DSP data is incomplete: %1 of %2 packets arrived. No file "
                           "was written.")
                .arg(arrived)
                .arg(DSP_LAST_PACKET));
    }
}

void MixerSession::DSPbtn1Click(int selectedIndex) {
    if (dspReady == 0) return;
    DebugPrint("being send type :" + QByteArray::number(selectedIndex));
    sendDspRead(selectedIndex);
    startDspWatchdog();
    dspReady = 0;
}

void MixerSession::startDspWatchdog() {
    tmrchecker.start();
    dspWatchdogCount = 0;
}

void MixerSession::stopDspWatchdog() {
    dspWatchdogCount = 0;
    tmrchecker.stop();
}

void MixerSession::tmrcheckerTimer() {
    ++dspWatchdogCount;
    if (dspWatchdogCount >= DSP_WATCHDOG_TICKS) {
        dspReady = 1;
        dspData_.clear();
        dspArrivals_.clear();
        stopDspWatchdog();
        platform::dialogs().message(QStringLiteral("No reponsed ,please recall once"));
    }
}

void MixerSession::saveDspImage(int d, const QByteArray& bytes) {
    emit dspProgressStep();
    const QString path = QDir(programFolder_).filePath(QStringLiteral("DSP%1.bin").arg(d - 1));
    // One line of text: the bytes, then CR LF.
    if (presetfiles::writeWholeFile(path, bytes + "\r\n"))
        platform::dialogs().message(QStringLiteral("Receiver Data over!"));
    dspReady = 1;
}
