/*
 * Builds each outgoing frame from a zeroed buffer with the fixed header, code and end byte, then
 * writes the command's payload bytes at fixed offsets. Values go in through byteOf, which keeps
 * only the low eight bits, and two-byte numbers through putBigEndian. Preset loads and restores
 * instead reuse a stored frame and change its code byte (and, for presets below Scene, the
 * target). The hex helpers format frames for the debug log.
 */
#include "protocol/MixerFrame.h"

#include "protocol/Updatedefine.h"

#include <algorithm>
#include <cstring>

using namespace mixer;

namespace {

// Keeps the low byte, e.g. 300 becomes 0x2C and -1 becomes 0xFF.
char byteOf(int v) {
    return static_cast<char>(static_cast<unsigned char>(v & 0xFF));
}

// A zeroed frame of `length` bytes with the common header, the code and the
// end byte written.
QByteArray zeroedFrame(int length, std::uint8_t code) {
    // Every payload byte not written later stays zero.
    QByteArray f(length, '\0');
    f[0] = 0x01;
    f[1] = 0x20;
    f[2] = 0x03;
    // Only the low byte of the length: 29 gives 0x1D, 1040 gives 0x10.
    f[3] = byteOf(length);
    f[4] = 0x00;
    f[5] = 0x01;
    // The device number is split into hundreds and remainder, e.g. 1234 goes out as 12 then 34.
    f[6] = byteOf(frameDeviceId / 100);
    f[7] = byteOf(frameDeviceId % 100);
    f[8] = static_cast<char>(code);
    // Every caller passes a length of 10 or more, so the end byte lands after the code byte.
    f[length - 1] = static_cast<char>(FRAME_END);
    return f;
}

void putBigEndian(QByteArray& f, int offset, int value) {
    // For example, 300 goes out as 0x01 0x2C; bits above the low 16 are lost.
    f[offset] = byteOf(value >> 8);
    f[offset + 1] = byteOf(value);
}

// Copies `count` bytes of an image from `offset`; what lies past its end
// stays as it is (zero).
void copyImage(QByteArray& f, int at, const unsigned char* image, std::size_t imageSize,
               std::size_t offset, std::size_t count) {
    if (!image || offset >= imageSize) return;
    // Clipped to what the image still holds: size 1500, offset 1024 and count 1024 copy 476 bytes.
    const std::size_t n = std::min(count, imageSize - offset);
    std::memcpy(f.data() + at, image + offset, n);
}

QByteArray hex(QByteArrayView bytes, bool leading) {
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // leading puts the space before each pair, else after, e.g. 0x0A as " 0A" or "0A ".
        if (leading) out.append(' ');
        out.append(digits[b >> 4]);
        out.append(digits[b & 0x0F]);
        if (!leading) out.append(' ');
    }
    return out;
}

} // namespace

QByteArray buildSavePresetName(int type, int index, int target, QByteArrayView name16) {
    QByteArray f = zeroedFrame(29, CMD_SAVE_PRESET_NAME);
    // Bytes 9-11 hold the type and target 1-based and the slot index as it is; the name starts at
    // byte 12.
    f[9] = byteOf(type + 1);
    f[10] = byteOf(target + 1);
    f[11] = byteOf(index);
    const auto n = std::min<qsizetype>(name16.size(), PRESET_NAME_SIZE);
    if (n > 0) std::memcpy(f.data() + 12, name16.data(), static_cast<std::size_t>(n));
    return f;
}

QByteArray buildDeletePreset(int type, int index) {
    QByteArray f = zeroedFrame(12, CMD_DELETE_PRESET);
    f[9] = byteOf(type + 1);
    // Delete sends the 0-based index, unlike upload, which sends index + 1.
    f[10] = byteOf(index);
    return f;
}

QByteArray buildUploadPreset(int type, int index) {
    QByteArray f = zeroedFrame(12, CMD_UPLOAD_PRESET);
    f[9] = byteOf(type + 1);
    f[10] = byteOf(index + 1);
    return f;
}

QByteArray buildListRequest(int type) {
    QByteArray f = zeroedFrame(11, CMD_LIST_REQUEST);
    f[9] = byteOf(type + 1);
    return f;
}

QByteArray buildLoadPreset(int type, int target, QByteArrayView presetFrame) {
    if (!isPresetType(type)) return {};
    // Only reached for a preset type, so type is a valid index into presetFrameLen.
    const int len = presetFrameLen[static_cast<std::size_t>(type)];
    if (presetFrame.size() < len) return {};
    // Takes the first len bytes only; the header, including its length byte and device number,
    // stays as stored.
    QByteArray f(presetFrame.data(), len);
    f[8] = static_cast<char>(CMD_LOAD_PRESET);
    // Scene and later types keep their stored byte 10.
    if (type < PT_SCENE) f[10] = byteOf(target + 1);
    return f;
}

QByteArray buildBackupRequest() {
    return zeroedFrame(11, CMD_BACKUP_ALL);
}

QByteArray buildRestoreBlock(QByteArrayView storedFrame) {
    // Byte 8 must exist to take the code; anything shorter gives an empty frame.
    if (storedFrame.size() < FRAME_HEADER_SIZE) return {};
    QByteArray f = storedFrame.toByteArray();
    f[8] = static_cast<char>(CMD_RESTORE_BLOCK);
    return f;
}

QByteArray buildProbe() {
    QByteArray f = zeroedFrame(11, CMD_PROBE);
    f[9] = 0x01;
    return f;
}

QByteArray buildDspRead(int dsp) {
    QByteArray f = zeroedFrame(15, CMD_READ_DSP);
    // DSP1 goes out as 2, DSP2 as 3.
    f[9] = byteOf(dsp + 2);
    f[10] = f[11] = f[12] = f[13] = 0x01;
    return f;
}

QByteArray buildPrepareUpdate() {
    return zeroedFrame(11, CMD_PREPARE_UPDATE);
}

QByteArray buildUpdateBegin(int target, int blockCount) {
    // The MCU has its own begin code; every other target uses CMD_UPDATE_BEGIN.
    QByteArray f = zeroedFrame(15, target == FT_MCU ? CMD_MCU_UPDATE_BEGIN : CMD_UPDATE_BEGIN);
    f[9] = byteOf(target);
    putBigEndian(f, 10, blockCount);
    f[12] = 0x01;
    // Byte 13 is 1 for targets 0-3 and LCD_IMAGE_COUNT for the LCD; for any other target it stays
    // 0.
    if (target >= FT_MCU && target <= FT_DSP2)
        f[13] = 0x01;
    else if (target == FT_LCD)
        f[13] = byteOf(LCD_IMAGE_COUNT);
    return f;
}

QByteArray buildFirmwareBlock(int block, int target, const unsigned char* image,
                              std::size_t imageSize) {
    QByteArray f = zeroedFrame(FIRMWARE_FRAME_SIZE,
                               target == FT_MCU ? CMD_MCU_UPDATE_BLOCK : CMD_UPDATE_BLOCK);
    f[9] = byteOf(target);
    // Block number big-endian at bytes 10-11; the image data goes from byte 12, taken at block *
    // FIRMWARE_BLOCK_SIZE.
    putBigEndian(f, 10, block);
    // A negative block or a target outside 0-3 leaves the data bytes zero.
    if (block >= 0 && target >= FT_MCU && target <= FT_DSP2)
        copyImage(f, 12, image, imageSize, static_cast<std::size_t>(block) * FIRMWARE_BLOCK_SIZE,
                  FIRMWARE_BLOCK_SIZE);
    return f;
}

QByteArray buildLcdBlock(int block, int image, QByteArrayView blockBytes) {
    QByteArray f = zeroedFrame(LCD_FRAME_SIZE, CMD_UPDATE_BLOCK);
    // The LCD frame carries 0xF0 as its length byte, not the low byte of 3088;
    // the mixer's loader expects it that way.
    f[3] = static_cast<char>(0xF0);
    // Byte 9 holds the image number, not a target.
    f[9] = byteOf(image);
    putBigEndian(f, 10, block);
    const auto n = std::min<qsizetype>(blockBytes.size(), LCD_BLOCK_SIZE);
    if (n > 0) std::memcpy(f.data() + 12, blockBytes.data(), static_cast<std::size_t>(n));
    return f;
}

QByteArray buildVersionQuery() {
    return zeroedFrame(10, CMD_READ_VERSION);
}

QByteArray hexWithLeadingSpaces(QByteArrayView bytes) {
    return hex(bytes, true);
}

QByteArray hexWithTrailingSpaces(QByteArrayView bytes) {
    return hex(bytes, false);
}
