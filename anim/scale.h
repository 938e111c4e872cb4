// The whole-number factor by which pictures grow on a screen of a given DPI, so that pixel art
// keeps its hard edges: every source pixel becomes a square block, never a blurred fraction of one.
// Platform-free.
//
// Limits: any DPI; below 192 (and 0, which no system reports) the factor is 1, so 144 DPI still
// paints one to one; above, DPI / 96 rounded down. A grown length is capped at INT_MAX, which
// only a factor no screen has could reach.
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

// `length` pixels of the source (0 to 65535) at `scale` (1 and up; anything less counts as 1).
constexpr int ScaledLength(int length, int scale) {
    const std::int64_t grown = std::int64_t{length} * (scale < 1 ? 1 : scale);
    return grown > INT_MAX ? INT_MAX : static_cast<int>(grown);
}

}  // namespace floxa
