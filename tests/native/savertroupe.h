// What the troupe's tests share: animations of a given shape and the test for a waiting figure.
#pragma once

#include <cstdint>
#include <vector>

#include "saver/troupe.h"

namespace floxa::saver::test {

inline std::uint32_t FrameSize(std::uint16_t width, std::uint16_t height) { return (width + 3u) / 4 * 4 * height; }

// The sequence stays the caller's, as the troupe's does.
inline TroupeAnimation Animation(std::uint16_t width, std::uint16_t height, const std::vector<std::uint8_t>& sequence,
                                 std::uint16_t loopStart) {
    return {width, height, FrameSize(width, height), sequence, loopStart};
}

inline bool Parked(const Troupe& t, int i) { return t.x[i] == t.waiting.x && t.y[i] == t.waiting.y; }

}  // namespace floxa::saver::test
