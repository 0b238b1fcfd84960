#pragma once
// The whole preset memory of the mixer as 30 backup frames (command 0x2F,
// each kept whole, as the mixer sent it), and the backup file: a 16-byte
// header followed by the 30 frames in the order of the image.
//
// The functions here do the storing, the user dialogs and the file work.
// What follows from their outcome (status text mode, notifications to the
// preset dialog, frames sent to the mixer) is the caller's.
#include "protocol/Updatedefine.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

// Five arrays of whole frames, back to back, in the order of the file.
struct MemoryImage {
    std::array<std::array<std::uint8_t, SCENE_BLOCK_SIZE>, SCENE_BLOCK_COUNT> sceneBlocks;
    std::array<std::array<std::uint8_t, DSP_CHANNEL_BLOCK_SIZE>, DSP_CHANNEL_BLOCK_COUNT>
        dspChannelBlocks;
    std::array<std::array<std::uint8_t, DFX_BLOCK_SIZE>, DFX_BLOCK_COUNT> dfxBlocks;
    std::array<std::uint8_t, GEQ_BLOCK_SIZE> geqBlock;
    std::array<std::uint8_t, CURRENT_SCENE_BLOCK_SIZE> currentSceneBlock;
};
constexpr int MEMORY_IMAGE_SIZE = 128960;
static_assert(sizeof(MemoryImage) == MEMORY_IMAGE_SIZE, "the image must have no padding");
static_assert(offsetof(MemoryImage, dspChannelBlocks) == 110688);
static_assert(offsetof(MemoryImage, dfxBlocks) == 116472);
static_assert(offsetof(MemoryImage, geqBlock) == 121072);
static_assert(offsetof(MemoryImage, currentSceneBlock) == 124348);

// Scene records as a mixer with old firmware sends them: 4312 bytes, 24
// scenes and the current scene. They are kept apart from the image and put
// into its scene blocks by a converter when the file is written.
constexpr int OLD_SCENE_BLOCK_SIZE = 4312;
// Byte 3 of such a record: the low byte of its length. A scene of the new
// layout carries 0x04 there (4612), even when it is cut to 4312 bytes.
constexpr std::uint8_t OLD_SCENE_LENGTH_BYTE = OLD_SCENE_BLOCK_SIZE & 0xFF; // 0xD8
constexpr int OLD_SCENE_RECORD_COUNT = SCENE_BLOCK_COUNT + 1;
using OldSceneRecords =
    std::array<std::array<std::uint8_t, OLD_SCENE_BLOCK_SIZE>, OLD_SCENE_RECORD_COUNT>;
using SceneConverter = void (*)(std::span<const std::uint8_t, OLD_SCENE_BLOCK_SIZE>,
                                std::span<std::uint8_t, SCENE_BLOCK_SIZE>);

constexpr int BACKUP_FILE_HEADER_SIZE = 16;
constexpr int BACKUP_FILE_SIZE = BACKUP_FILE_HEADER_SIZE + MEMORY_IMAGE_SIZE; // 128976

// What tells one kind of backup file from another. Only the header differs
// in the bytes; reading never compares it.
struct BackupFileFormat {
    QByteArray header; // exactly 16 bytes
    QString extension; // appended to a new file name
    QString filter;    // file dialog filter
};
// The utility's whole-memory backup: "Q17MemoryExport-", ".ept".
const BackupFileFormat& memoryExportFormat();
// The conversion tool's old-presets file: "*All OldPresets*", ".oldPts".
const BackupFileFormat& oldPresetsFormat();

// The bytes of a backup file: header, then the image.
QByteArray backupFileBytes(const QByteArray& header, const MemoryImage& image);
// Writes header + image atomically (an existing file is replaced whole or
// not at all). False after showing the error when it could not be written.
bool writeBackupImageFile(const QString& path, const QByteArray& header, const MemoryImage& image);

enum class BackupChooseOutcome {
    Chosen,    // path holds the file to write
    Declined,  // the confirmation was answered No
    Cancelled, // no file chosen, an empty name, or replacing a file declined
};
struct BackupChoice {
    BackupChooseOutcome outcome;
    QString path;
};
// Asks whether to back up, lets the user choose the file (the format's
// extension appended when no file of the chosen name exists) and asks before
// a file would be replaced.
// confirmText: the question asked first (each program words it its own way).
BackupChoice chooseBackupFile(const BackupFileFormat& format = memoryExportFormat(),
                              const QString& confirmText = {});

enum class BackupPacketOutcome {
    NotRunning, // no backup runs: the frame is ignored entirely
    Stored,     // packet 1-29 stored in its place
    Rejected,   // packet number 1-29, but type or length do not match it: not stored
    Invalid,    // packet number outside 1-30: not stored
    LastPacket, // packet 30 arrived (stored when it matched); the run has ended
};
struct BackupPacketResult {
    BackupPacketOutcome outcome;
    int packet; // the frame's packet byte (byte 10), -1 for a frame too short to have one
};

enum class BackupWriteOutcome {
    Written,     // all 30 packets were there; the file is written
    Incomplete,  // a packet is missing: nothing written, the error was shown
    Damaged,     // a scene came in the wrong layout: nothing written, the error was shown
    NoPath,      // no file name: nothing written
    WriteFailed, // the file could not be written; the error was shown
};

enum class BackupLoadOutcome {
    Loaded,       // the image now holds the file's 30 blocks
    Declined,     // the confirmation was answered No
    Cancelled,    // no file chosen, an empty name or no such file
    SizeMismatch, // the file is not 128976 bytes long: refused without a message
    ReadFailed,   // the file exists but could not be read
};

// The backup image and the backup run that fills it.
class BackupImage {
public:
    BackupImage(); // zeroed, on the heap
    BackupImage(const BackupImage&) = delete;
    BackupImage& operator=(const BackupImage&) = delete;

    const MemoryImage& image() const { return *image_; }
    MemoryImage& image() { return *image_; }

    // Old firmware: from now on the scene packets (1-24 and 30) are 4312-byte
    // records, stored apart and converted into the image's scene blocks
    // before the file is written.
    void setSceneConverter(SceneConverter converter);
    bool convertsScenes() const { return converter_ != nullptr; }
    const OldSceneRecords& oldScenes() const { return *oldScenes_; }
    // Every old record into its scene block (records 0-23 the scenes, 24 the
    // current scene). Nothing without a converter.
    void convertAllScenes();

    // A backup run: between start and packet 30 (or stop) received frames
    // are stored and counted; outside a run they are ignored.
    void startBackup();
    void stopBackup();
    bool backupRunning() const { return running_; }
    // Packets (bit p - 1 for packet p) stored during the current or last run.
    std::bitset<BACKUP_PACKET_COUNT> arrivedPackets() const { return arrived_; }
    bool allPacketsArrived() const { return arrived_.all(); }

    // Stores one received backup frame by its type (byte 9), packet (byte 10)
    // and length, when all three agree (an old scene record also by its
    // length byte). Packet 30 ends the run.
    BackupPacketResult storeBackupPacket(const QByteArray& frame);

    // At the end of a run: writes the backup file at path (trimmed) with the
    // given header, but only when all 30 packets of the run arrived and no
    // scene came in the wrong layout. With a converter the scenes are
    // converted first.
    BackupWriteOutcome writeBackupFile(const QString& path,
                                       const QByteArray& header = memoryExportFormat().header);

    // Asks, lets the user choose a backup file and, when it is exactly
    // BACKUP_FILE_SIZE bytes long, replaces the whole image with it. The
    // header is not compared. The image is unchanged unless Loaded.
    BackupLoadOutcome loadBackupFile(const BackupFileFormat& format = memoryExportFormat());
    // The same without the dialogs, for a known path.
    BackupLoadOutcome readBackupFile(const QString& path);

    // The stored block of packet 1-30, as stored (byte 8 still 0x2F); empty
    // for any other number. The restore sends them in packet order.
    QByteArray packetBlock(int packet) const;

private:
    struct Slot {
        std::uint8_t* data = nullptr;
        int size = 0;
        int type = 0;
        // The length byte (byte 3) the frame must carry; -1: not tested.
        int lengthByte = -1;
    };
    Slot slotOf(int packet) const;

    std::unique_ptr<MemoryImage> image_;
    std::unique_ptr<OldSceneRecords> oldScenes_;
    SceneConverter converter_ = nullptr;
    std::bitset<BACKUP_PACKET_COUNT> arrived_;
    // Scene packets of the run that came in another layout than expected.
    std::bitset<BACKUP_PACKET_COUNT> wrongLayout_;
    bool running_ = false;
};
