// A font of the ten digits, 3 x 5 pixels each, for the frame numbers that the contact sheet draws
// into an indexed picture. Platform-free.
//
// Limits: decimal numbers up to UINT32_MAX; each font pixel is drawn as a size x size block, the
// digits one font pixel apart; pixels that would fall outside the picture are left out.
#pragma once

#include <cstdint>
#include <span>

namespace floxa::tool {

inline constexpr std::uint32_t kDigitWidth = 3, kDigitHeight = 5;

// The width `number` takes at `size`, without the space after its last digit.
std::uint32_t NumberWidth(std::uint32_t number, std::uint32_t size);

// Draws `number` in `index` with its top-left corner at (x, y) of a picture `width` pixels wide,
// top row first.
void DrawNumber(std::span<std::uint8_t> picture, std::uint32_t width, std::uint32_t x, std::uint32_t y,
                std::uint32_t number, std::uint32_t size, std::uint8_t index);

}  // namespace floxa::tool
