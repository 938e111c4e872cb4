// The whole-number factor by which pictures grow on a screen of a given DPI, so that pixel art
// keeps its hard edges: every source pixel becomes a square block, never a blurred fraction of one.
// Platform-free.
//
// Limits: any DPI; below 192 (and 0, which no system reports) the factor is 1, so 144 DPI still
// paints one to one; above, DPI / 96 rounded down. A grown length is capped at INT_MAX, which
// only a factor no screen has could reach. A picture is seen at its size from 240 px on its
// longer side; the factor that takes it there stops at 16.
#pragma once

#include <climits>
#include <cstdint>

namespace floxa {

inline constexpr std::uint32_t kBaseDpi = 96;

// The largest factor any picture is grown by: a monitor's DPI / 96, and flxtool's --scale.
inline constexpr int kMaxScale = 64;

constexpr int ScaleForDpi(std::uint32_t dpi) {
    const std::uint32_t factor = dpi / kBaseDpi;
    return factor < 1 ? 1 : static_cast<int>(factor);
}

// What a shared or previewed picture grows to on its longer side, so that it is seen beside the
// pictures around it in a chat, a page or on a desktop; and where the growing stops, since a
// sprite of a few pixels in blocks larger than that reads as squares rather than as a figure.
inline constexpr int kSeenLength = 240;
inline constexpr int kMaxSeenScale = 16;

// The smallest factor that brings a picture of `width` x `height` to kSeenLength on its longer
// side, at most kMaxSeenScale; 1 for one as long already (and for one of no pixels). On a screen
// whose own factor is `screenFactor` (ScaleForDpi's), that many times more, as everything else on
// it grows, at most kMaxScale: the default of a window that previews a picture.
constexpr int SeenScale(int width, int height, int screenFactor = 1) {
    const int longer = width > height ? width : height;
    int factor = longer <= 0 || longer >= kSeenLength ? 1 : (kSeenLength + longer - 1) / longer;
    if (factor > kMaxSeenScale) factor = kMaxSeenScale;
    const std::int64_t grown = std::int64_t{factor} * (screenFactor < 1 ? 1 : screenFactor);
    return grown > kMaxScale ? kMaxScale : static_cast<int>(grown);
}

// `length` pixels of the source (0 to 65535) at `scale` (1 and up; anything less counts as 1).
constexpr int ScaledLength(int length, int scale) {
    const std::int64_t grown = std::int64_t{length} * (scale < 1 ? 1 : scale);
    return grown > INT_MAX ? INT_MAX : static_cast<int>(grown);
}

}  // namespace floxa
