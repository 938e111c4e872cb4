/*
 * Turns a frame size given as text into numbers, checks that it divides the sheet evenly, and
 * copies each cell's rows into a picture of its own. CutSheet runs CountCells first because
 * CutCell checks nothing itself.
 */
#include "tools/authoring/spritesheet.h"

#include <algorithm>

namespace floxa::tool {

namespace {

bool ParseSide(std::string_view text, std::uint32_t& side) {
    // Five digits make at most 99999, so the sum below cannot overflow before the range test.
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
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    // A second x lands in the height and fails as a non-digit, so "16x16x2" is refused. A bad
    // height can leave `width` already set.
    return ParseSide(text.substr(0, x), width) && ParseSide(text.substr(x + 1), height);
}

bool CountCells(std::uint32_t sheetWidth, std::uint32_t sheetHeight, std::uint32_t width, std::uint32_t height,
                std::uint64_t& count, std::string& error) {
    // The zero tests come first, since the remainders would otherwise divide by zero.
    if (width == 0 || height == 0 || sheetWidth % width != 0 || sheetHeight % height != 0) {
        error = "is " + std::to_string(sheetWidth) + " x " + std::to_string(sheetHeight) +
                ", not a whole number of frames of " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    count = std::uint64_t{sheetWidth / width} * (sheetHeight / height);
    return true;
}

void CutCell(const Picture& sheet, std::uint32_t width, std::uint32_t height, std::uint64_t n, Picture& cell) {
    const std::size_t channels = sheet.colours.empty() ? 3 : 1;
    const std::size_t cellRow = width * channels;
    const std::uint32_t across = sheet.width / width;
    // On a sheet 128 wide with 32 x 32 cells, `across` is 4, so cell 5 starts at left 32, top 32.
    const std::size_t left = n % across * width, top = n / across * height;
    cell.width = width, cell.height = height;
    cell.colours = sheet.colours;
    cell.pixels.resize(cellRow * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        const auto from = sheet.pixels.begin() + static_cast<std::ptrdiff_t>(((top + y) * sheet.width + left) * channels);
        std::copy_n(from, cellRow, cell.pixels.begin() + static_cast<std::ptrdiff_t>(y * cellRow));
    }
}

bool CutSheet(const Picture& sheet, std::uint32_t width, std::uint32_t height, std::vector<Picture>& frames,
              std::string& error) {
    std::uint64_t count = 0;
    if (!CountCells(sheet.width, sheet.height, width, height, count, error)) return false;
    frames.assign(count, Picture{});
    for (std::uint64_t n = 0; n < count; ++n) CutCell(sheet, width, height, n, frames[n]);
    return true;
}

}  // namespace floxa::tool
