// The receive path as the mixer drives it: arbitrary bytes, cut into pieces
// of arbitrary size, go through the framer into the session's dispatcher
// while one of its operations (backup, restore, preset upload or load,
// firmware update, DSP read) waits for replies. What the session writes to
// the link is captured; there is no port and no socket.
//
// Input: byte 0 picks the operation (bits 0-2), its type or target (bits
// 3-5), the conversion tool's session for an old firmware (bit 6) and the
// link kind (bit 7); byte 1 is the largest piece size (0: the
// whole stream at once); the rest is the byte stream from the mixer.
//
// A backup with bit 3 set is one the mixer completes: packets 1-29 of a good
// backup arrive before the input's bytes and packet 30 after them, unless the
// input brought it. A mutated stream of a few frames then still ends a whole
// backup, so the scene conversion and the file writer see what it carries;
// without this almost every mutation of a 120 KB backup stream loses a packet
// and stops short of them.
#include "FuzzSupport.h"

#include "conversion/ConversionSession.h"
#include "core/MixerSession.h"
#include "platform/Waits.h"
#include "platform/WindowMessages.h"
#include "protocol/MixerFrame.h"
#include "protocol/Notifications.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <vector>

namespace {

// Records nothing but checks every write: a frame that starts 01 20 03, or
// the lone end-of-image byte.
class CaptureClient : public Client {
public:
    void setAddress(const QString&) override {}
    QString getAddress() const override { return {}; }
    void open() override { connected_ = true; }
    void close() override { connected_ = false; }
    int write(const char* data, int count) override {
        const bool frame = count >= 11 && data[0] == 0x01 && data[1] == 0x20 && data[2] == 0x03;
        const bool endOfImage = count == 1 && data[0] == 0x04;
        if (!frame && !endOfImage)
            fuzzsupport::fail("the session wrote something that is no frame");
        return count;
    }
    int read(char*, int) override { return 0; }
    bool isConnected() const override { return connected_; }
    int available() const override { return 0; }

private:
    bool connected_ = true;
};

class Silent : public platform::MessageTarget {
public:
    void windowMessage(unsigned, quintptr, qintptr) override {}
};

struct World {
    TData data;
    std::unique_ptr<MixerSession> session;
    // The conversion tool's: old scene records, converted into ".oldPts".
    std::unique_ptr<MixerSession> oldSession;
    Silent presetDialog;
    Silent firmwareWindow;
    platform::WindowRegistration presetReg{PRESET_DIALOG_CLASS, &presetDialog};
    platform::WindowRegistration firmwareReg{FIRMWARE_WINDOW_CLASS, &firmwareWindow};
    QString restoreFile;
    QString presetFiles[4];
    QString backupPath;
    // Packets 1-30 of a good backup, for each session's scene layout.
    std::vector<QByteArray> goodPackets[2];
};
World* world = nullptr;

// Small firmware images (two whole blocks and part of a third) so that
// block acknowledgements reach the block sender.
void writeFirmwareFiles(const QString& lib) {
    QDir().mkpath(lib);
    for (int t = 0; t < 4; ++t) {
        QByteArray bytes(2 * 1024 + 300 + 2, char(0x5A + t));
        QFile f(lib + QLatin1Char('/') + QString::fromLatin1(firmwareFileIds[t]));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            fuzzsupport::fail("cannot write a firmware file");
    }
}

// A backup packet as a good mixer sends it: header, length low byte, device,
// code, type, packet number, zero data, end byte. Scenes have the length of
// the session's layout.
QByteArray goodBackupPacket(int packet, int sceneLength) {
    const int type = packet <= SCENE_BLOCK_COUNT ? BB_SCENE
                     : packet <= 26              ? BB_DSP_CHANNEL
                     : packet <= 28              ? BB_DFX
                     : packet == 29              ? BB_GEQ
                                                 : BB_CURRENT_SCENE;
    const int length = type == BB_DSP_CHANNEL ? DSP_CHANNEL_BLOCK_SIZE
                       : type == BB_DFX       ? DFX_BLOCK_SIZE
                       : type == BB_GEQ       ? GEQ_BLOCK_SIZE
                                              : sceneLength;
    QByteArray frame(length, '\0');
    const char head[] = {0x01,        0x20, 0x03, char(length & 0xFF),  0x00,
                         0x01,        0x00, 0x01, char(CMD_BACKUP_ALL), char(type),
                         char(packet)};
    frame.replace(qsizetype(0), qsizetype(sizeof head), head, qsizetype(sizeof head));
    frame[length - 1] = char(mixer::FRAME_END);
    return frame;
}

// A stream generator for the piece sizes, the same for the same input.
struct Lcg {
    std::uint32_t s;
    std::uint32_t next() {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::init(argc, argv);
    platform::setWaitHook([](int) {});
    world = new World; // lives until exit, like the program's main window
    const QString dir = fuzzsupport::scratchDir();
    world->session = std::make_unique<MixerSession>(world->data);
    world->oldSession = std::make_unique<MixerSession>(world->data, conversion::sessionVariant());
    writeFirmwareFiles(dir + QStringLiteral("/lib"));
    for (MixerSession* s : {world->session.get(), world->oldSession.get()}) {
        s->commands().setBlockPause([](int) {});
        s->setProgramFolder(dir);
        s->setFirmwareImages(loadFirmwareImages(dir + QStringLiteral("/lib")));
        if (!s->firmwareImages().allPresent()) fuzzsupport::fail("firmware images not loaded");
    }
    // A restore file and one preset file of each type: zero bytes but for
    // the frame starts (a restore and a preset load send what the file holds).
    QByteArray backup(BACKUP_FILE_SIZE, '\0');
    for (qsizetype at = BACKUP_FILE_HEADER_SIZE, p = 1; p <= BACKUP_PACKET_COUNT; ++p) {
        backup.replace(at, 3, "\x01\x20\x03", 3);
        const qsizetype length = p <= 24   ? SCENE_BLOCK_SIZE
                                 : p <= 26 ? DSP_CHANNEL_BLOCK_SIZE
                                 : p <= 28 ? DFX_BLOCK_SIZE
                                 : p == 29 ? GEQ_BLOCK_SIZE
                                           : CURRENT_SCENE_BLOCK_SIZE;
        at += length;
    }
    world->restoreFile = fuzzsupport::writeScratchFile(QStringLiteral("restore.ept"),
                                                       backup.constData(), backup.size());
    for (int t = 0; t < 4; ++t) {
        QByteArray preset(presetFileLength(t), '\0');
        preset.replace(PRESET_FILE_HEADER_SIZE, 3, "\x01\x20\x03", 3);
        world->presetFiles[t] = fuzzsupport::writeScratchFile(
            QStringLiteral("load%1%2").arg(t).arg(QString::fromLatin1(presetFileExt[t])),
            preset.constData(), preset.size());
    }
    world->backupPath = dir + QStringLiteral("/backup.ept");
    for (int p = 1; p <= BACKUP_PACKET_COUNT; ++p) {
        world->goodPackets[0].push_back(goodBackupPacket(p, SCENE_BLOCK_SIZE));
        world->goodPackets[1].push_back(goodBackupPacket(p, OLD_SCENE_BLOCK_SIZE));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 2) return 0;
    const bool old = (bytes[0] & 0x40) != 0;
    MixerSession& s = old ? *world->oldSession : *world->session;
    TData& data = world->data;
    fuzzsupport::YesDialogs& ui = fuzzsupport::dialogs();

    // A fresh link; whatever the last input left running ends with the old one.
    s.adoptClient(std::make_unique<CaptureClient>());
    s.setFirmwareUpdateRunning(false);
    while (s.dspReady == 0)
        s.tmrcheckerTimer();
    QFile::remove(world->backupPath);
    data.backupPath = world->backupPath;

    const int mode = bytes[0];
    const int op = mode & 7;
    const int arg = (mode >> 3) & 7;
    s.setLinkType((mode & 0x80) ? MixerSession::LINK_TCP : MixerSession::LINK_SERIAL);
    ui.setNextFile({});
    switch (op) {
    case 1:
        s.memExptBtnClick();
        if (arg & 1)
            for (int p = 1; p < BACKUP_PACKET_COUNT; ++p)
                s.framer().feed(world->goodPackets[old][p - 1]);
        break;
    case 2:
        ui.setNextFile(world->restoreFile);
        if (!s.memImptBtnClick()) fuzzsupport::fail("a restore from a valid file did not start");
        // A preset that arrives meanwhile must not be saved over the file.
        ui.setNextFile(fuzzsupport::scratchDir() + QStringLiteral("/saved"));
        break;
    case 3:
        s.sendUploadPreset(arg & 3, arg >> 2);
        ui.setNextFile(fuzzsupport::scratchDir() + QStringLiteral("/saved"));
        break;
    case 4:
        ui.setNextFile(world->presetFiles[arg & 3]);
        if (!s.loadPresetFile(arg & 3)) fuzzsupport::fail("a valid preset file did not load");
        s.sendLoadPreset(arg & 3, arg >> 2);
        ui.setNextFile(fuzzsupport::scratchDir() + QStringLiteral("/saved"));
        break;
    case 5:
        s.curTarget = arg % 5;
        s.setFirmwareUpdateRunning(true);
        s.sendUpdateBegin(s.curTarget);
        break;
    case 6:
        s.DSPbtn1Click(arg & 1);
        break;
    default:
        ui.setNextFile(fuzzsupport::scratchDir() + QStringLiteral("/saved"));
        break;
    }

    const int maxPiece = bytes[1];
    const char* p = reinterpret_cast<const char*>(bytes) + 2;
    std::size_t left = size - 2;
    Lcg rng{static_cast<std::uint32_t>(size * 31 + maxPiece)};
    while (left > 0) {
        std::size_t piece = maxPiece == 0 ? left : 1 + rng.next() % maxPiece;
        if (piece > left) piece = left;
        s.framer().feed(p, static_cast<qsizetype>(piece));
        p += piece;
        left -= piece;
    }
    if (op == 1 && (arg & 1) && s.backupImage().backupRunning()) {
        // A frame the input left unfinished gives way to the last packet.
        s.framer().clear();
        s.framer().feed(world->goodPackets[old][BACKUP_PACKET_COUNT - 1]);
    }

    // The framer never holds more than the longest frame.
    if (s.framer().buffer().size() > RecvFramer::MAX_FRAME_SIZE)
        fuzzsupport::fail("the receive buffer grew past the longest frame");
    // A backup file is there whole or not at all.
    const QFileInfo written(world->backupPath);
    if (written.exists() && written.size() != BACKUP_FILE_SIZE)
        fuzzsupport::fail("a backup file of the wrong size was written");
    if (old && written.exists()) {
        // Every scene in it was converted: it ends with the end byte.
        QFile f(world->backupPath);
        const QByteArray file = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        for (int i = 0; i <= SCENE_BLOCK_COUNT; ++i) {
            const qsizetype at = i < SCENE_BLOCK_COUNT
                                     ? BACKUP_FILE_HEADER_SIZE + qsizetype(i) * SCENE_BLOCK_SIZE
                                     : BACKUP_FILE_SIZE - CURRENT_SCENE_BLOCK_SIZE;
            if (file.size() != BACKUP_FILE_SIZE || file.at(at + SCENE_BLOCK_SIZE - 1) != 0x40)
                fuzzsupport::fail("an old-presets file holds a scene that was not converted");
        }
    }
    // Never more than the 321 packets of one DSP image are collected.
    if (s.dspData().size() > 321 * 256) fuzzsupport::fail("the DSP image grew past its size");
    return 0;
}
