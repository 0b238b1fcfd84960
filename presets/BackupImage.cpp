/*
 * Maps the mixer's 30 backup packets onto the memory image, collects them during a backup run and
 * moves the image to and from backup files. startBackup clears the run's records,
 * storeBackupPacket copies each matching frame into the slot slotOf gives its packet number, and
 * writeBackupFile checks the run before writing header plus image. With a scene converter set,
 * scene packets go into separate old-format records that are converted into the image only just
 * before writing.
 */
#include "presets/BackupImage.h"

#include "link/Zelcomm.h"
#include "platform/Dialogs.h"
#include "presets/PresetFileSupport.h"
#include "protocol/Updatedefine.h"

#include <cstring>

using namespace presetfiles;

namespace {

// Offsets into a received frame; a frame must be longer than byte 10 to carry a packet number.
constexpr int FRAME_LENGTH_BYTE = 3;
constexpr int FRAME_TYPE_BYTE = 9;
constexpr int FRAME_PACKET_BYTE = 10;

} // namespace

// Where packet p lives, and what its frame must look like.
BackupImage::Slot BackupImage::slotOf(int packet) const {
    // Packets 1-24 are the scenes, 25-26 the DSP channel blocks, 27-28 the DFX blocks, 29 the GEQ
    // block and 30 the current scene; any other number gets a Slot with null data, which callers
    // treat as invalid.
    MemoryImage& img = *image_;
    // An old scene is told from a new one cut to the old length by its
    // length byte: converting a new scene would turn it into garbage.
    if (converter_ && packet >= 1 && packet <= 24)
        return {(*oldScenes_)[packet - 1].data(), OLD_SCENE_BLOCK_SIZE, BB_SCENE,
                OLD_SCENE_LENGTH_BYTE};
    // With a converter the current scene goes to the record after the scene records, the same one
    // convertAllScenes turns into currentSceneBlock.
    if (converter_ && packet == 30)
        return {(*oldScenes_)[SCENE_BLOCK_COUNT].data(), OLD_SCENE_BLOCK_SIZE, BB_CURRENT_SCENE,
                OLD_SCENE_LENGTH_BYTE};
    if (packet >= 1 && packet <= 24)
        return {img.sceneBlocks[packet - 1].data(), SCENE_BLOCK_SIZE, BB_SCENE};
    if (packet == 25 || packet == 26)
        return {img.dspChannelBlocks[packet - 25].data(), DSP_CHANNEL_BLOCK_SIZE, BB_DSP_CHANNEL};
    if (packet == 27 || packet == 28)
        return {img.dfxBlocks[packet - 27].data(), DFX_BLOCK_SIZE, BB_DFX};
    if (packet == 29) return {img.geqBlock.data(), GEQ_BLOCK_SIZE, BB_GEQ};
    if (packet == 30)
        return {img.currentSceneBlock.data(), CURRENT_SCENE_BLOCK_SIZE, BB_CURRENT_SCENE};
    return {};
}

const BackupFileFormat& memoryExportFormat() {
    // Built once on first call and shared by reference afterwards.
    static const BackupFileFormat f{QByteArrayLiteral("Q17MemoryExport-"), QStringLiteral(".ept"),
                                    QStringLiteral("MemoryExportFile(*.ept)")};
    return f;
}

const BackupFileFormat& oldPresetsFormat() {
    static const BackupFileFormat f{QByteArrayLiteral("*All OldPresets*"),
                                    QStringLiteral(".oldPts"),
                                    QStringLiteral("AllPresetFile(*.oldPts)")};
    return f;
}

QByteArray backupFileBytes(const QByteArray& header, const MemoryImage& image) {
    // The header field is always 16 bytes, whatever text was given.
    QByteArray bytes = header.left(BACKUP_FILE_HEADER_SIZE);
    // Shorter headers are padded with zero bytes and longer ones cut: a 10-byte header gains 6
    // zeros, so the image always starts at byte 16.
    bytes.append(BACKUP_FILE_HEADER_SIZE - bytes.size(), '\0');
    // The image is copied as raw memory; the static_asserts on its size and offsets make these
    // bytes exactly the frames in file order.
    bytes.append(reinterpret_cast<const char*>(&image), MEMORY_IMAGE_SIZE);
    return bytes;
}

bool writeBackupImageFile(const QString& path, const QByteArray& header, const MemoryImage& image) {
    return writeWholeFile(path, backupFileBytes(header, image));
}

BackupChoice chooseBackupFile(const BackupFileFormat& format, const QString& confirmText) {
    platform::Dialogs& ui = platform::dialogs();
    const QString question =
        confirmText.isEmpty()
            ? QStringLiteral("Are you sure that you want to save all presets to a computer file ?")
            : confirmText;
    if (!ui.confirm(QStringLiteral("Save to file"), question))
        return {BackupChooseOutcome::Declined, {}};
    const std::optional<QString> chosen = ui.saveFile(QStringLiteral("Save As"), format.filter);
    if (!chosen || trimBlanks(*chosen).isEmpty()) return {BackupChooseOutcome::Cancelled, {}};
    // finalSavePath decides whether the format's extension is appended, and the replace question
    // then concerns that final path.
    const QString path = finalSavePath(*chosen, format.extension);
    if (!confirmReplace(path)) return {BackupChooseOutcome::Cancelled, {}};
    DebugPrint(path.toLocal8Bit());
    return {BackupChooseOutcome::Chosen, path};
}

BackupImage::BackupImage() : image_(std::make_unique<MemoryImage>()) {}

void BackupImage::setSceneConverter(SceneConverter converter) {
    // The records are allocated only the first time, so a later call changing the converter keeps
    // what was stored.
    if (!oldScenes_) oldScenes_ = std::make_unique<OldSceneRecords>();
    converter_ = converter;
}

void BackupImage::convertAllScenes() {
    if (!converter_) return;
    for (int i = 0; i < SCENE_BLOCK_COUNT; ++i)
        converter_((*oldScenes_)[i], image_->sceneBlocks[i]);
    converter_((*oldScenes_)[SCENE_BLOCK_COUNT], image_->currentSceneBlock);
}

void BackupImage::startBackup() {
    // Both sets are cleared so that counts and the damage check refer only to this run.
    arrived_.reset();
    wrongLayout_.reset();
    running_ = true;
}

void BackupImage::stopBackup() {
    // The packet sets are kept, so after a stop they still show what the stopped run received.
    running_ = false;
}

BackupPacketResult BackupImage::storeBackupPacket(const QByteArray& frame) {
    // A frame of 10 bytes or fewer has no packet byte: outside a run it is ignored, inside one it
    // is Invalid, and the packet is reported as -1.
    if (frame.size() <= FRAME_PACKET_BYTE)
        return {running_ ? BackupPacketOutcome::Invalid : BackupPacketOutcome::NotRunning, -1};
    const int type = static_cast<std::uint8_t>(frame[FRAME_TYPE_BYTE]);
    const int packet = static_cast<std::uint8_t>(frame[FRAME_PACKET_BYTE]);
    if (!running_) return {BackupPacketOutcome::NotRunning, packet};
    const Slot slot = slotOf(packet);
    if (!slot.data) return {BackupPacketOutcome::Invalid, packet};
    const bool shaped = type == slot.type && frame.size() == slot.size;
    const bool layoutFits = slot.lengthByte < 0 ||
                            static_cast<std::uint8_t>(frame[FRAME_LENGTH_BYTE]) == slot.lengthByte;
    // A wrong layout is recorded only for frames that otherwise fit; with a converter, a
    // new-layout scene cut to 4312 bytes carries 0x04 instead of 0xD8 at byte 3, so it sets its
    // bit here and is not stored.
    if (shaped && !layoutFits) wrongLayout_.set(static_cast<std::size_t>(packet - 1));
    const bool matches = shaped && layoutFits;
    if (matches) {
        std::memcpy(slot.data, frame.constData(), static_cast<std::size_t>(slot.size));
        arrived_.set(static_cast<std::size_t>(packet - 1));
        if (type == BB_DSP_CHANNEL)
            DebugPrintInt("receive dsp fatc channel packnum num........", packet);
        else if (type == BB_DFX)
            DebugPrintInt("receive dfx packnum num........", packet);
        else if (type == BB_GEQ)
            DebugPrint("receive geq packnum 29 over........");
    }
    // Packet 30 ends the run whether or not it was stored; without it the run keeps going.
    if (packet == BACKUP_PACKET_COUNT) {
        running_ = false;
        return {BackupPacketOutcome::LastPacket, packet};
    }
    return {matches ? BackupPacketOutcome::Stored : BackupPacketOutcome::Rejected, packet};
}

BackupWriteOutcome BackupImage::writeBackupFile(const QString& path, const QByteArray& header) {
    const QString target = trimBlanks(path);
    if (target.isEmpty()) return BackupWriteOutcome::NoPath;
    // Tested before completeness: a wrong-layout packet is also never marked arrived, and this
    // message names the actual cause.
    if (wrongLayout_.any()) {
        // Scenes of another firmware's layout cannot be converted; any file
        // made from this backup would restore garbage into the mixer.
        platform::dialogs().message(
            QStringLiteral("The backup is damaged: %1 of its %2 scenes came in the layout of "
                           "another firmware. No file was written.")
                .arg(wrongLayout_.count())
                .arg(OLD_SCENE_RECORD_COUNT));
        return BackupWriteOutcome::Damaged;
    }
    if (!arrived_.all()) {
        platform::dialogs().message(
            QStringLiteral("The backup is incomplete: %1 of %2 preset packets arrived from the "
                           "mixer. No file was written.")
                .arg(arrived_.count())
                .arg(BACKUP_PACKET_COUNT));
        return BackupWriteOutcome::Incomplete;
    }
    // Conversion runs only after both checks pass, so a refused backup leaves the image's scene
    // blocks as they were.
    convertAllScenes();
    DebugPrint("memory will export to write path is : " + target.toLocal8Bit());
    return writeBackupImageFile(target, header, *image_) ? BackupWriteOutcome::Written
                                                         : BackupWriteOutcome::WriteFailed;
}

BackupLoadOutcome BackupImage::loadBackupFile(const BackupFileFormat& format) {
    platform::Dialogs& ui = platform::dialogs();
    if (!ui.confirm(
            QStringLiteral("Restore all presets to mixer"),
            QStringLiteral("Are you sure you want to overwrite all presets in your mixer?")))
        return BackupLoadOutcome::Declined;
    const std::optional<QString> chosen = ui.openFile(QStringLiteral("Open"), format.filter);
    if (!chosen) return BackupLoadOutcome::Cancelled;
    const QString path = trimBlanks(*chosen);
    if (!fileExistsAt(path)) return BackupLoadOutcome::Cancelled;
    return readBackupFile(path);
}

BackupLoadOutcome BackupImage::readBackupFile(const QString& path) {
    if (!fileExistsAt(path)) return BackupLoadOutcome::Cancelled;
    const std::optional<QByteArray> bytes = readAtMost(path, BACKUP_FILE_SIZE);
    if (!bytes) return BackupLoadOutcome::ReadFailed;
    // The header bytes are skipped unread, so any 16-byte header is accepted; the image is
    // overwritten only once the size check passes.
    if (bytes->size() != BACKUP_FILE_SIZE) return BackupLoadOutcome::SizeMismatch;
    std::memcpy(image_.get(), bytes->constData() + BACKUP_FILE_HEADER_SIZE, MEMORY_IMAGE_SIZE);
    return BackupLoadOutcome::Loaded;
}

QByteArray BackupImage::packetBlock(int packet) const {
    const Slot slot = slotOf(packet);
    if (!slot.data) return {};
    // A copy of the slot; with a converter, scene packets yield the 4312-byte old records, not the
    // image's converted blocks.
    return QByteArray(reinterpret_cast<const char*>(slot.data), slot.size);
}
