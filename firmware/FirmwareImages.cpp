/*
 * Loads the firmware files of the update targets from a library folder, strips their trailing
 * bytes and copies each into a fixed-size image padded out to whole blocks, then serves those
 * images block by block. loadFirmwareImages builds a fresh object and runs loadAllFirmware, which
 * takes targets in order through loadFirmwareFile and buildFirmwareImage and stops at the first
 * failure. LCD images are kept apart: one is allocated only when it is first read, and lcdBlock
 * gives zeros until then. Every accessor checks its indices and returns an empty, zero or null
 * result instead of reading out of range.
 */
#include "firmware/FirmwareImages.h"

#include "platform/FileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <optional>

namespace {

bool validTarget(int target) {
    return target >= 0 && target < FIRMWARE_FILE_COUNT;
}

} // namespace

QString firmwareFilePath(const QString& libDir, int target) {
    if (!validTarget(target)) return {};
    return QDir(libDir).filePath(QString::fromLatin1(firmwareFileIds[target]));
}

FirmwareImages::FirmwareImages() {
    for (auto& img : images_)
        img.assign(FIRMWARE_IMAGE_SIZE, 0);
    state_.fill(FirmwareFileState::NotLoaded);
}

bool FirmwareImages::loadFirmwareFile(const QString& libDir, int target) {
    if (!validTarget(target)) return false;
    const QString path = firmwareFilePath(libDir, target);
    // A path that is not a regular file, a folder of that name included, counts as Missing rather
    // than Unreadable.
    if (!QFileInfo(path).isFile()) {
        state_[target] = FirmwareFileState::Missing;
        return false;
    }
    // Read whole before anything is replaced; the length that counts is the
    // number of bytes actually read.
    std::optional<QByteArray> bytes = platform::readAtMost(path, FIRMWARE_MAX_FILE_SIZE);
    // Nothing has been assigned yet, so on this failure files_, the image and the block count keep
    // their earlier contents.
    if (!bytes || bytes->size() > FIRMWARE_MAX_FILE_SIZE) {
        state_[target] = FirmwareFileState::Unreadable;
        return false;
    }
    // Exactly two bytes passes this check and leaves an empty file, which buildFirmwareImage turns
    // into zero blocks.
    if (bytes->size() < FIRMWARE_TRAILER_SIZE) {
        state_[target] = FirmwareFileState::Missing;
        return false;
    }
    bytes->chop(FIRMWARE_TRAILER_SIZE);
    files_[target] = std::move(*bytes);
    buildFirmwareImage(target);
    state_[target] = FirmwareFileState::Loaded;
    return true;
}

void FirmwareImages::buildFirmwareImage(int target) {
    if (!validTarget(target)) return;
    const QByteArray& file = files_[target];
    // With 1024-byte blocks, a 2500-byte file gives n = 2500 and end = (2 + 1) * 1024 = 3072, so
    // bytes 2500 to 3071 become 0xFF and the count is 3; bytes past end keep what an earlier build
    // left.
    auto n = static_cast<std::size_t>(std::min<qsizetype>(file.size(), FIRMWARE_IMAGE_SIZE));
    std::uint8_t* img = images_[target].data();
    std::memcpy(img, file.constData(), n);
    if (n % FIRMWARE_BLOCK_SIZE != 0) {
        const std::size_t end = (n / FIRMWARE_BLOCK_SIZE + 1) * FIRMWARE_BLOCK_SIZE;
        std::fill(img + n, img + end, std::uint8_t{0xFF});
        n = end;
    }
    blockCount_[target] = static_cast<std::int32_t>(n / FIRMWARE_BLOCK_SIZE);
}

bool FirmwareImages::loadAllFirmware(const QString& libDir) {
    for (int t = 0; t < FIRMWARE_FILE_COUNT; ++t) {
        // The flag is set before the early return, so the failing target gets 0 and the later
        // targets keep their earlier flags.
        present_[t] = loadFirmwareFile(libDir, t) ? 1 : 0;
        if (!present_[t]) return false;
    }
    return true;
}

bool FirmwareImages::loadLcdImage(const QString& libDir, int image) {
    // The return is inverted: true means the image was not taken, and an index outside the range
    // counts the same way.
    if (image < 0 || image >= LCD_IMAGE_COUNT) return true;
    const QString path =
        QDir(libDir).filePath(QString::fromLatin1(lcdFileStem) + QString::number(image + 1));
    if (!QFileInfo(path).isFile()) return true;
    // The limit allows one block less one byte beyond the image, so a partial last block is read
    // and then dropped by the integer division; 2 * 3072 + 100 bytes copy 2 blocks.
    std::optional<QByteArray> bytes = platform::readAtMost(path, qint64(LCD_IMAGE_SIZE) + LCD_BLOCK_SIZE - 1);
    if (!bytes) return true;
    const qsizetype blocks = bytes->size() / LCD_BLOCK_SIZE;
    // More whole blocks than the image holds: refuse rather than cut it.
    if (blocks > LCD_BLOCKS_PER_IMAGE) return true;
    auto& dst = lcdImages_[image];
    // Allocated once; a later, shorter file overwrites only the leading blocks and the rest keep
    // their earlier bytes.
    if (dst.empty()) dst.assign(LCD_IMAGE_SIZE, 0);
    std::memcpy(dst.data(), bytes->constData(), static_cast<std::size_t>(blocks * LCD_BLOCK_SIZE));
    return false;
}

int FirmwareImages::blocks(int target) const {
    return target >= 0 && target < int(blockCount_.size()) ? blockCount_[target] : 0;
}

bool FirmwareImages::isPresent(int target) const {
    return validTarget(target) && present_[target] != 0;
}

bool FirmwareImages::allPresent() const {
    return firstMissing() < 0;
}

FirmwareFileState FirmwareImages::fileState(int target) const {
    return validTarget(target) ? state_[target] : FirmwareFileState::NotLoaded;
}

int FirmwareImages::firstMissing() const {
    for (int t = 0; t < FIRMWARE_FILE_COUNT; ++t)
        if (!present_[t]) return t;
    return -1;
}

const std::uint8_t* FirmwareImages::image(int target) const {
    return validTarget(target) ? images_[target].data() : nullptr;
}

QByteArray FirmwareImages::firmwareBlock(int target, int block) const {
    // The bound is the image size, not the target's block count, so a block past the loaded data
    // returns padding or zeros.
    if (!validTarget(target) || block < 0 || block >= FIRMWARE_MAX_BLOCKS) return {};
    return QByteArray(reinterpret_cast<const char*>(images_[target].data()) +
                          qsizetype(block) * FIRMWARE_BLOCK_SIZE,
                      FIRMWARE_BLOCK_SIZE);
}

const QByteArray& FirmwareImages::firmwareFile(int target) const {
    // The static empty array gives a reference that stays valid when the target is out of range.
    static const QByteArray none;
    return validTarget(target) ? files_[target] : none;
}

QByteArray FirmwareImages::lcdBlock(int image, int block) const {
    if (image < 0 || image >= LCD_IMAGE_COUNT || block < 0 || block >= LCD_BLOCKS_PER_IMAGE) return {};
    const auto& src = lcdImages_[image];
    if (src.empty()) return QByteArray(LCD_BLOCK_SIZE, '\0');
    return QByteArray(reinterpret_cast<const char*>(src.data()) + qsizetype(block) * LCD_BLOCK_SIZE,
                      LCD_BLOCK_SIZE);
}

std::unique_ptr<FirmwareImages> loadFirmwareImages(const QString& libDir) {
    auto images = std::make_unique<FirmwareImages>();
    // The result is not returned; callers learn the outcome from firstMissing or fileState.
    images->loadAllFirmware(libDir);
    return images;
}
