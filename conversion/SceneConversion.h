#pragma once
// Scene records of the old firmware (4312 bytes) and of the new one (4612
// bytes), and the fixed byte map from one to the other. Both are whole backup
// frames (command 0x2F) as the mixer sends them, header and end byte
// included; the map looks at no byte's meaning.
#include <cstdint>
#include <span>

namespace conversion {

inline constexpr int OLD_SCENE_RECORD_SIZE = 4312;
inline constexpr int SCENE_RECORD_SIZE = 4612;
// Scenes 1-24 and the current scene.
inline constexpr int SCENE_RECORD_COUNT = 25;

// Writes the new record from the old one. The new record is zeroed first, so
// the result never depends on what it held before.
void convertScene(std::span<const std::uint8_t, OLD_SCENE_RECORD_SIZE> oldRecord,
                  std::span<std::uint8_t, SCENE_RECORD_SIZE> newRecord);

} // namespace conversion
