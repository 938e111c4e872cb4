#include "tools/io/pixelscale.h"

#include <algorithm>

namespace floxa::tool {

std::optional<std::uint32_t> ScaledSize(std::uint32_t size, std::uint32_t factor) {
    if (factor < 1 || factor > kMaxScale || std::uint64_t{size} * factor > 65535) return std::nullopt;
    return size * factor;
}

std::vector<std::uint8_t> ScalePixels(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                      std::uint32_t height, std::uint32_t factor) {
    if (factor == 1) return {pixels.begin(), pixels.end()};
    const std::size_t outWidth = std::size_t{width} * factor;
    std::vector<std::uint8_t> out(outWidth * height * factor);
    for (std::uint32_t y = 0; y < height; ++y) {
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
