/*
 * Draws decimal numbers into an indexed picture from a constant table of digit bitmaps. Both
 * functions take the digits from std::to_string and advance four font pixels per digit, so the
 * width that one measures is the width that the other covers.
 */
#include "tools/io/digitfont.h"

#include <array>
#include <string>

namespace floxa::tool {

namespace {

// Five rows of three pixels a digit, the leftmost pixel in bit 2.
constexpr std::array<std::array<std::uint8_t, kDigitHeight>, 10> kGlyphs = {{
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
}};

}  // namespace

std::uint32_t NumberWidth(std::uint32_t number, std::uint32_t size) {
    const auto digits = static_cast<std::uint32_t>(std::to_string(number).size());
    // The last digit gives back its gap: 12 at size 2 is (2 x 4 - 1) x 2 = 14 pixels.
    return (digits * (kDigitWidth + 1) - 1) * size;
}

void DrawNumber(std::span<std::uint8_t> picture, std::uint32_t width, std::uint32_t x, std::uint32_t y,
                std::uint32_t number, std::uint32_t size, std::uint8_t index) {
    if (width == 0) return;
    const std::size_t height = picture.size() / width;
    const std::string text = std::to_string(number);
    for (std::size_t d = 0; d < text.size(); ++d) {
        const auto& glyph = kGlyphs[static_cast<std::size_t>(text[d] - '0')];
        // Summed in 64 bits, so that a digit far to the right fails the edge test below instead of
        // wrapping round to the left.
        const std::uint64_t left = x + std::uint64_t{d} * (kDigitWidth + 1) * size;
        for (std::uint32_t row = 0; row < kDigitHeight; ++row) {
            for (std::uint32_t column = 0; column < kDigitWidth; ++column) {
                // Column 0 tests bit 2: a glyph row of 6 lights the left and middle pixels.
                if (!(glyph[row] & (4u >> column))) continue;
                for (std::uint64_t py = y + std::uint64_t{row} * size; py < y + std::uint64_t{row + 1} * size; ++py) {
                    for (std::uint64_t px = left + std::uint64_t{column} * size; px < left + std::uint64_t{column + 1} * size; ++px) {
                        if (px < width && py < height) picture[py * width + px] = index;
                    }
                }
            }
        }
    }
}

}  // namespace floxa::tool
