/*
 * Draws a stored frame onto a 32-bit surface in two stages: a table of ready-made pixel values is
 * built from the colours, then each visible target pixel is traced back to its store byte and
 * looked up there.
 */
#include "anim/framepixels.h"

#include <algorithm>

namespace floxa {

PixelTable MakePixelTable(const DecodedAnimation& animation, int redShift, int greenShift, int blueShift) {
    PixelTable table{};  // past the 16 colours: black
    for (std::size_t i = 0; i < animation.colours.size(); ++i) {
        const Rgb& c = animation.colours[i];
        // Shifts of 16, 8 and 0 turn red 255, green 128, blue 0 into 0xFF8000.
        table[i] = std::uint32_t{c.red} << redShift | std::uint32_t{c.green} << greenShift |
                   std::uint32_t{c.blue} << blueShift;
    }
    return table;
}

void DrawFrame(const DecodedAnimation& animation, const PixelTable& table, std::uint32_t frameOffset, int scale,
               int x, int y, PixelTarget target) {
    const int width = animation.header.width, height = animation.header.height;
    const std::uint32_t stride = animation.geometry.rowStride;
    const bool haveFrame = !animation.store.empty() &&
                           std::uint64_t{frameOffset} + animation.geometry.frameSize <= animation.store.size();
    scale = std::max(scale, 1);
    // Clipping happens once, here, in 64 bits so a large scale cannot overflow. At x -5, width 10
    // and scale 2, columns 0 to 14 are drawn, and column 0 shows source pixel 2.
    const int left = std::max(x, 0), right = static_cast<int>(std::min<std::int64_t>(
                                         target.width, std::int64_t{x} + std::int64_t{width} * scale));
    const int top = std::max(y, 0), bottom = static_cast<int>(std::min<std::int64_t>(
                                        target.height, std::int64_t{y} + std::int64_t{height} * scale));
    for (int row = top; row < bottom; ++row) {
        std::uint32_t* out = target.pixels + static_cast<std::size_t>(row) * target.pitch;
        if (!haveFrame) {
            // With the rectangle wholly off one side, right can be less than left; the max then
            // makes the range empty.
            std::fill(out + left, out + std::max(left, right), 0u);
            continue;
        }
        // The store's rows run bottom-up.
        const int sourceRow = height - 1 - (row - y) / scale;
        const std::uint8_t* in = animation.store.data() + frameOffset + static_cast<std::size_t>(sourceRow) * stride;
        for (int column = left; column < right; ++column) out[column] = table[in[(column - x) / scale]];
    }
}

}  // namespace floxa
