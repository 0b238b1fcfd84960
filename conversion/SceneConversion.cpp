#include "conversion/SceneConversion.h"

#include <algorithm>

namespace conversion {
namespace {
// Head: frame header, type, packet and 20 data bytes, the same in both.
constexpr int HEAD_SIZE = 31;
// 33 channel blocks: 100 bytes in the old layout, 108 in the new.
constexpr int BLOCK_COUNT = 33;
constexpr int OLD_BLOCK_SIZE = 100;
constexpr int NEW_BLOCK_SIZE = 108;
// The last two old bytes of each block give way to four 0x0C bytes.
constexpr int BLOCK_COPIED = 98;
constexpr int BLOCK_FILL = 4;
constexpr std::uint8_t BLOCK_FILL_BYTE = 0x0C;
// The body after the blocks moves whole.
constexpr int OLD_BODY = HEAD_SIZE + BLOCK_COUNT * OLD_BLOCK_SIZE; // 3331
constexpr int NEW_BODY = HEAD_SIZE + BLOCK_COUNT * NEW_BLOCK_SIZE; // 3595
constexpr int BODY_SIZE = 970;
// The new tail: 21 fixed bytes, then 25 left at zero, then the end byte.
constexpr int NEW_TAIL = NEW_BODY + BODY_SIZE; // 4565
constexpr std::uint8_t TAIL[21] = {0, 0, 0, 0, 0, 0, 0, 0,    0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 1, 0x0C, 1, 1};
constexpr std::uint8_t FRAME_END = 0x40;
} // namespace

void convertScene(std::span<const std::uint8_t, OLD_SCENE_RECORD_SIZE> o,
                  std::span<std::uint8_t, SCENE_RECORD_SIZE> n) {
    std::fill(n.begin(), n.end(), std::uint8_t{0});
    std::copy_n(o.begin(), HEAD_SIZE, n.begin());
    for (int k = 0; k < BLOCK_COUNT; ++k) {
        const auto from = o.begin() + HEAD_SIZE + OLD_BLOCK_SIZE * k;
        const auto to = n.begin() + HEAD_SIZE + NEW_BLOCK_SIZE * k;
        std::copy_n(from, BLOCK_COPIED, to);
        std::fill_n(to + BLOCK_COPIED, BLOCK_FILL, BLOCK_FILL_BYTE);
    }
    std::copy_n(o.begin() + OLD_BODY, BODY_SIZE, n.begin() + NEW_BODY);
    std::copy(std::begin(TAIL), std::end(TAIL), n.begin() + NEW_TAIL);
    n[SCENE_RECORD_SIZE - 1] = FRAME_END;
}

} // namespace conversion
