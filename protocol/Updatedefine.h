#pragma once
// Definitions shared by the windows and the protocol code: the two numberings
// of the preset types, per-type tables, firmware file ids, the device number
// written into every frame and the discovery probe.
#include <QByteArray>
#include <array>
#include <cstdint>

// Protocol order; on the wire the type byte is PresetType + 1.
enum PresetType : int { PT_DSP_CHANNEL = 0, PT_GEQ = 1, PT_DFX = 2, PT_SCENE = 3 };
constexpr int PRESET_TYPE_COUNT = 4;

// Order of the preset dialog.
enum DialogPresetType : int { DPT_SCENE = 0, DPT_DSP_CHANNEL = 1, DPT_DFX = 2, DPT_GEQ = 3 };

inline constexpr std::array<int, 4> formTypeToProto = {3, 0, 2, 1};

// Indexed by PresetType.
inline constexpr std::array<const char*, 4> presetFileExt = {".sDsp", ".sGEQ", ".sDFX", ".sScen"};
inline constexpr std::array<int, 4> presetFrameLen = {70, 44, 25, 4569};
inline constexpr std::array<int, 4> presetSlotCount = {48, 48, 104, 24};

inline constexpr bool isPresetType(int t) {
    return t >= 0 && t < PRESET_TYPE_COUNT;
}

// Type byte of whole-memory backup and restore frames (0x2F, 0x30, 0x31).
enum BackupBlockType : int {
    BB_DSP_CHANNEL = 1,
    BB_GEQ = 2,
    BB_DFX = 3,
    BB_SCENE = 4,
    BB_CURRENT_SCENE = 5
};
// Packet numbers: scenes 1-24, DSP Channel 25-26, DFX 27-28, GEQ 29, current scene 30.
constexpr int BACKUP_PACKET_COUNT = 30;

enum FirmwareTarget : int { FT_MCU = 0, FT_KEY = 1, FT_DSP1 = 2, FT_DSP2 = 3, FT_LCD = 4 };
constexpr int FIRMWARE_FILE_COUNT = 4;
inline constexpr std::array<const char*, 4> firmwareFileIds = {"PM4471203300", "PK4471203301",
                                                               "PD4471203302", "PE4471203303"};

inline constexpr std::int32_t frameDeviceId = 1;

inline constexpr std::array<unsigned char, 12> discoveryProbe = {
    0x01, 0x02, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF};

// A preset name: a fixed field of 16 bytes.
constexpr int PRESET_NAME_SIZE = 16;

// Firmware images go in blocks of 1024 bytes; an image holds at most 1 MiB.
constexpr int FIRMWARE_BLOCK_SIZE = 1024;
constexpr int FIRMWARE_MAX_BLOCKS = 1024;
constexpr int FIRMWARE_IMAGE_SIZE = FIRMWARE_BLOCK_SIZE * FIRMWARE_MAX_BLOCKS;
// The LCD image set: 21 images of 250 blocks of 3072 bytes.
constexpr int LCD_IMAGE_COUNT = 21;
constexpr int LCD_BLOCK_SIZE = 3072;
constexpr int LCD_BLOCKS_PER_IMAGE = 250;
constexpr int LCD_IMAGE_SIZE = LCD_BLOCK_SIZE * LCD_BLOCKS_PER_IMAGE; // 768000

// The whole-memory backup frames, as the mixer sends them and as they go
// back as restore blocks.
constexpr int SCENE_BLOCK_SIZE = 4612;
constexpr int SCENE_BLOCK_COUNT = 24;
constexpr int DSP_CHANNEL_BLOCK_SIZE = 2892;
constexpr int DSP_CHANNEL_BLOCK_COUNT = 2;
constexpr int DFX_BLOCK_SIZE = 2300;
constexpr int DFX_BLOCK_COUNT = 2;
constexpr int GEQ_BLOCK_SIZE = 3276;
constexpr int CURRENT_SCENE_BLOCK_SIZE = 4612;

// The growable byte buffers of the receive side (the framer's rxFrame, the IP
// search's probeFrame) are QByteArray members of the objects that own them;
// the export tool's scratch buffer starts as this many zero bytes.
constexpr int SCRATCH_BUFFER_SIZE = 1048576;
inline QByteArray makeScratchBuffer() {
    return QByteArray(SCRATCH_BUFFER_SIZE, '\0');
}
