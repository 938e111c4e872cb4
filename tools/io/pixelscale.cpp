/*
 * Enlarges indexed pictures by a whole factor and works out beforehand whether the enlarged size
 * is allowed. ScaleFrameSize does the range checks; ScalePixels makes none and relies on them.
 */
#include "tools/io/pixelscale.h"

#include <algorithm>

namespace floxa::tool {

bool ScaleFrameSize(std::uint32_t width, std::uint32_t height, std::uint32_t factor, std::uint32_t& scaledWidth,
                    std::uint32_t& scaledHeight, std::string& error) {
    // A factor out of range becomes 0, which the test below refuses with the same message as a
    // side that is too long.
    const int scale = factor < 1 || factor > kMaxScale ? 0 : static_cast<int>(factor);
    const int w = ScaledLength(static_cast<int>(width), scale), h = ScaledLength(static_cast<int>(height), scale);
    if (scale == 0 || width > 65535 || height > 65535 || w > 65535 || h > 65535) {
        error = "frames of " + std::to_string(width) + " x " + std::to_string(height) + " scaled by " +
                std::to_string(factor) + " pass 65535 pixels";
        return false;
    }
    // Set only on success; a refusal leaves the caller's values as they were.
    scaledWidth = static_cast<std::uint32_t>(w);
    scaledHeight = static_cast<std::uint32_t>(h);
    return true;
}

std::vector<std::uint8_t> ScalePixels(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                      std::uint32_t height, std::uint32_t factor) {
    if (factor == 1) return {pixels.begin(), pixels.end()};
    const std::size_t outWidth = std::size_t{width} * factor;
    std::vector<std::uint8_t> out(outWidth * height * factor);
    for (std::uint32_t y = 0; y < height; ++y) {
        // Start of the block's first output row. With width 2 and factor 3 an output row is 6
        // long, so source row 1 starts at 18 and its second pixel fills 21 to 23.
        std::uint8_t* first = &out[std::size_t{y} * factor * outWidth];
        for (std::uint32_t x = 0; x < width; ++x) {
            std::fill_n(first + std::size_t{x} * factor, factor, pixels[std::size_t{y} * width + x]);
        }
        // The other rows of the block are copies of its first.
        for (std::uint32_t r = 1; r < factor; ++r) std::copy_n(first, outWidth, first + r * outWidth);
    }
    return out;
}

}  // namespace floxa::tool
