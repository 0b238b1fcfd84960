#pragma once
// The mixer's command frame and the builders of every frame the PC sends.
//
// Layout: 01 20 03, length low byte, 00 01, device number (two bytes),
// command code, payload, end byte 0x40; no checksum. Two-byte numbers are
// big-endian. The builders are pure functions: they keep no state and may be
// called from any thread (the serial scan builds probes on its own thread).
#include "protocol/Updatedefine.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>

inline constexpr std::uint8_t CMD_SAVE_PRESET_NAME = 0x16;
inline constexpr std::uint8_t CMD_DELETE_PRESET = 0x17;
inline constexpr std::uint8_t CMD_LIST_REQUEST = 0x18;
inline constexpr std::uint8_t CMD_LOAD_PRESET = 0x23;
inline constexpr std::uint8_t CMD_READ_VERSION = 0x2C;
inline constexpr std::uint8_t CMD_BACKUP_ALL = 0x2F;
inline constexpr std::uint8_t CMD_RESTORE_ACK = 0x30;
inline constexpr std::uint8_t CMD_RESTORE_BLOCK = 0x31;
inline constexpr std::uint8_t CMD_UPLOAD_PRESET = 0x32;
inline constexpr std::uint8_t CMD_PRESET_LOADED = 0x33;
inline constexpr std::uint8_t CMD_UPDATE_BEGIN = 0xF0;
inline constexpr std::uint8_t CMD_UPDATE_BLOCK = 0xF1;
inline constexpr std::uint8_t CMD_READ_DSP = 0xF2;
inline constexpr std::uint8_t CMD_PREPARE_UPDATE = 0xF8;
inline constexpr std::uint8_t CMD_PROBE = 0xF9;
inline constexpr std::uint8_t CMD_MCU_UPDATE_BEGIN = 0xFA;
inline constexpr std::uint8_t CMD_MCU_UPDATE_BLOCK = 0xFB;

// A raw byte, not a frame: tells the mixer an image has no more blocks.
inline constexpr std::uint8_t END_OF_IMAGE = 0x04;

// Frame sizes. The sizes of what the frames carry are shared definitions.
namespace mixer {
inline constexpr std::uint8_t FRAME_END = 0x40;
inline constexpr int FRAME_HEADER_SIZE = 9; // bytes 0-8, up to the command code
inline constexpr int FRAME_MIN_SIZE = 11;

inline constexpr int FIRMWARE_FRAME_SIZE = 1040;
inline constexpr int LCD_FRAME_SIZE = 3088;
// A DSP data reply: header, DSP, packet number, 256 data bytes, end byte.
inline constexpr int DSP_DATA_FRAME_SIZE = 269;
} // namespace mixer

// 0x16: 29 bytes. name16 is the slot's 16 name bytes; fewer (or none) leave
// the rest of the name zero.
QByteArray buildSavePresetName(int type, int index, int target, QByteArrayView name16);
// 0x17: 12 bytes, the 0-based slot index.
QByteArray buildDeletePreset(int type, int index);
// 0x32: 12 bytes, the slot index + 1.
QByteArray buildUploadPreset(int type, int index);
// 0x18: 11 bytes.
QByteArray buildListRequest(int type);
// 0x23: the first presetFrameLen[type] bytes of a stored preset frame with the
// code replaced and, below Scene, the target byte set. Empty when the type is
// not 0-3 or the stored frame is shorter than that length.
QByteArray buildLoadPreset(int type, int target, QByteArrayView presetFrame);
// 0x2F: 11 bytes.
QByteArray buildBackupRequest();
// 0x31: the stored backup frame with only its code changed. Empty when the
// stored frame has no code byte.
QByteArray buildRestoreBlock(QByteArrayView storedFrame);
// 0xF9: 11 bytes.
QByteArray buildProbe();
// 0xF2: 15 bytes; dsp 0 = DSP1, 1 = DSP2.
QByteArray buildDspRead(int dsp);
// 0xF8: 11 bytes.
QByteArray buildPrepareUpdate();
// 0xFA for the MCU (target 0), else 0xF0: 15 bytes.
QByteArray buildUpdateBegin(int target, int blockCount);
// 0xFB for the MCU, else 0xF1: 1040 bytes, the 1024 image bytes of the block
// (targets 0-3; bytes past the end of the image stay zero).
QByteArray buildFirmwareBlock(int block, int target, const unsigned char* image,
                              std::size_t imageSize);
// 0xF1: 3088 bytes with the length byte 0xF0 and the 3072 bytes of the LCD
// image's block (fewer leave the rest zero).
QByteArray buildLcdBlock(int block, int image, QByteArrayView blockBytes);
// 0x2C: 10 bytes, no payload.
QByteArray buildVersionQuery();

// The bytes as " XX" each (two upper-case hexadecimal digits).
QByteArray hexWithLeadingSpaces(QByteArrayView bytes);
// The bytes as "XX " each.
QByteArray hexWithTrailingSpaces(QByteArrayView bytes);
