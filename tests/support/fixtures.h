// Small animations made by our own writer, for tests that need a real file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "anim/animencoder.h"

namespace floxa::test {

// `frameCount` frames of `width` x `height`, pixel (x, y) of frame n being (x + 3y + 5n) mod 16, a
// sequence 0, 1, ..., frameCount - 1 and a palette whose every word differs.
AnimationSource PatternAnimation(std::uint16_t pixelFormat, std::uint16_t width, std::uint16_t height,
                                 std::uint32_t frameCount);

std::uint8_t PatternPixel(std::uint32_t x, std::uint32_t y, std::uint32_t n);

// The store that the decoder must build for `source`, made the slow and obvious way.
std::vector<std::uint8_t> ExpectedStore(const AnimationSource& source);

// 8-bit unsigned samples of a sine of `hz` at `rate`, `seconds` long, with the given amplitude.
std::vector<std::uint8_t> Tone(double hz, double seconds, std::uint32_t rate, int amplitude = 80);

inline std::span<const std::uint8_t> Bytes(const std::vector<std::uint8_t>& v) { return v; }

}  // namespace floxa::test
