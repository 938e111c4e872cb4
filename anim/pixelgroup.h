// One packed 4-bit pixel group and a row's tail, as every row decoder writes them. Internal to anim/.
#pragma once

#include <cstdint>
#include <cstring>

#include "anim/frames.h"

namespace floxa {

// Eight pixels from four bytes: pixels 0-3 are the low nibbles of bytes 0-3, pixels 4-7 their high
// nibbles. Read as a little-endian word, that is two masks and a shift.
inline void UnpackGroup(const std::uint8_t* src, std::uint8_t* dst) {
    std::uint32_t g;
    std::memcpy(&g, src, 4);
    const std::uint32_t low = g & 0x0F0F0F0Fu;
    const std::uint32_t high = (g >> 4) & 0x0F0F0F0Fu;
    std::memcpy(dst, &low, 4);
    std::memcpy(dst + 4, &high, 4);
}

// The tail is a shortened group: pixel i in the low nibble of byte i, pixel 4 + i in its high
// nibble. Only the row's own pixels are written; the spare bytes of the row stay 0.
inline void UnpackTail(const std::uint8_t* src, std::uint32_t leftover, std::uint8_t* dst) {
    if (PackedTailBytes(leftover) == 0) return;
    for (std::uint32_t i = 0; i < leftover; ++i) {
        dst[i] = i < 4 ? src[i] & 0x0F : src[i - 4] >> 4;
    }
}

}  // namespace floxa
