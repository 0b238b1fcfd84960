#pragma once
// The firmware of the four update targets, loaded from the files in the lib
// folder beside the program and cut into the 1024-byte blocks in which the
// update sends it. A FirmwareImages object is filled completely by
// loadFirmwareImages() (which may run on a worker thread) and then handed to
// the GUI thread in one piece; after the hand-over only that thread uses it.
#include "protocol/Updatedefine.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// Every firmware file ends in two bytes that never reach the mixer.
constexpr int FIRMWARE_TRAILER_SIZE = 2;
constexpr qint64 FIRMWARE_MAX_FILE_SIZE = FIRMWARE_IMAGE_SIZE + FIRMWARE_TRAILER_SIZE;

inline constexpr char lcdFileStem[] = "PG4471203304";

// Why a target's file did or did not load.
enum class FirmwareFileState {
    NotLoaded,  // not tried: an earlier target failed
    Loaded,     // image and block count built
    Missing,    // no file, or fewer than the two trailing bytes
    Unreadable, // cannot be opened or read, or larger than the image
};

class FirmwareImages {
public:
    // Four zeroed images on the heap; every flag and count 0.
    FirmwareImages();
    FirmwareImages(const FirmwareImages&) = delete;
    FirmwareImages& operator=(const FirmwareImages&) = delete;

    // Loads lib/<id> of one target (0-3) and builds its image. False for a
    // target outside 0-3 or a file that is missing, too short, too long or
    // unreadable; then image, count and file contents stay as they were.
    bool loadFirmwareFile(const QString& libDir, int target);
    // Image and block count of one target from its file contents.
    void buildFirmwareImage(int target);
    // Targets 0, 1, 2, 3 in order, stopping at the first that does not load;
    // the later ones keep flag 0. True when all four loaded.
    bool loadAllFirmware(const QString& libDir);
    // LCD image 0-20 from lib/PG4471203304<image + 1>, whole 3072-byte blocks
    // only. True when the image is lost (no file, unreadable, more than 250
    // blocks); false when it was read.
    bool loadLcdImage(const QString& libDir, int image);

    // Block counts of targets 0-4; the LCD set's count (index 4) stays 0.
    const std::array<std::int32_t, 5>& blockCount() const { return blockCount_; }
    int blocks(int target) const;
    // 1 when the target's file has been loaded.
    const std::array<std::uint8_t, FIRMWARE_FILE_COUNT>& firmwarePresent() const {
        return present_;
    }
    bool isPresent(int target) const;
    bool allPresent() const;
    FirmwareFileState fileState(int target) const;
    // Index of the first target that is not present, or -1.
    int firstMissing() const;

    // The whole image of a target (FIRMWARE_IMAGE_SIZE bytes); nullptr for a
    // target outside 0-3.
    const std::uint8_t* image(int target) const;
    // Bytes block*1024 .. block*1024+1023 of a target's image; empty for a
    // target outside 0-3 or a block outside the image.
    QByteArray firmwareBlock(int target, int block) const;
    // The file contents of a target without its last two bytes.
    const QByteArray& firmwareFile(int target) const;

    // Block b of an LCD image (3072 bytes; zeros while the image has not been
    // loaded); empty for an image outside 0-20 or a block outside 0-249.
    QByteArray lcdBlock(int image, int block) const;

private:
    std::array<QByteArray, FIRMWARE_FILE_COUNT> files_;
    std::array<std::vector<std::uint8_t>, FIRMWARE_FILE_COUNT> images_;
    std::array<std::int32_t, 5> blockCount_{};
    std::array<std::uint8_t, FIRMWARE_FILE_COUNT> present_{};
    std::array<FirmwareFileState, FIRMWARE_FILE_COUNT> state_{};
    // Allocated on first load: 16 MB that almost no run needs.
    std::array<std::vector<std::uint8_t>, LCD_IMAGE_COUNT> lcdImages_;
};

// Builds a fresh object and runs loadAllFirmware on it. Safe to call on a
// worker thread: it touches nothing shared.
std::unique_ptr<FirmwareImages> loadFirmwareImages(const QString& libDir);

// lib/<id> of a target, "" for a target outside 0-3.
QString firmwareFilePath(const QString& libDir, int target);
