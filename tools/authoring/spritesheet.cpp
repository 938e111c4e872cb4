/*
 * Reads a frame size from text and cuts a decoded sheet into frames of that size. Frames come out
 * row by row, each with its own copy of the pixels and colour map.
 */
#include "tools/authoring/spritesheet.h"

#include <algorithm>

namespace floxa::tool {

namespace {

bool ParseSide(std::string_view text, std::uint32_t& side) {
    // Five digits at most keep n within 99999, so it cannot overflow; leading zeros count towards
    // the five.
    if (text.empty() || text.size() > 5) return false;
    std::uint32_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (n == 0 || n > 65535) return false;
    side = n;
    return true;
}

}  // namespace

bool ParseFrameSize(std::string_view text, std::uint32_t& width, std::uint32_t& height) {
    // Splits at the first x: in 1x2x3 the rest, 2x3, fails as a number. With 32x the width is
    // already written when the result is false.
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    return ParseSide(text.substr(0, x), width) && ParseSide(text.substr(x + 1), height);
}

bool CutSheet(const Picture& sheet, std::uint32_t width, std::uint32_t height, std::vector<Picture>& frames,
              std::string& error) {
    // The zero tests come first, since the remainders would otherwise divide by zero.
    if (width == 0 || height == 0 || sheet.width % width != 0 || sheet.height % height != 0) {
        error = "is " + std::to_string(sheet.width) + " x " + std::to_string(sheet.height) +
                ", not a whole number of frames of " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    const std::size_t channels = sheet.colours.empty() ? 3 : 1;
    const std::size_t cellRow = width * channels;
    frames.clear();
    for (std::uint32_t top = 0; top < sheet.height; top += height) {
        for (std::uint32_t left = 0; left < sheet.width; left += width) {
            Picture frame;
            frame.width = width, frame.height = height;
            frame.colours = sheet.colours;
            frame.pixels.resize(cellRow * height);
            for (std::uint32_t y = 0; y < height; ++y) {
                // With one channel, a sheet 64 wide and 16 x 16 frames, row 1 of the cell at top
                // 16, left 32 starts at 17 x 64 + 32 = 1120.
                const auto from = sheet.pixels.begin() +
                                  static_cast<std::ptrdiff_t>((std::size_t{top + y} * sheet.width + left) * channels);
                std::copy_n(from, cellRow, frame.pixels.begin() + static_cast<std::ptrdiff_t>(y * cellRow));
            }
            frames.push_back(std::move(frame));
        }
    }
    return true;
}

}  // namespace floxa::tool
