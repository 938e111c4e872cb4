// The screens the saver's window covers: its own rectangle and the monitors inside it, each with
// the whole-number factor its figures grow by. Platform-free: the window side reads the monitors
// from the system and subtracts the window's origin; a layout of one monitor that is the window
// itself places exactly as a bare rectangle did.
//
// Limits: at most 16 monitors (more are left without figures); a monitor counts only as far as it
// lies inside the window; scale factors 1 to 64 (below counts as 1, above as 64). Sizes are formed
// in 64 bits, so any frame size and any edges are safe to compare.
#pragma once

#include <array>
#include <cstdint>

#include "anim/scale.h"

namespace floxa::saver {

inline constexpr std::int32_t kMaxMonitors = 16;
// Where unplaced figures wait when nothing lies there: far to the left of and above a window whose
// area starts at 0, 0, so they block no place and whatever is painted there is never seen.
inline constexpr std::int32_t kUnplacedPosition = -4000;

// A rectangle as GetWindowRect gives one: right and bottom lie just outside.
struct PlacementArea {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct Monitor {
    PlacementArea rect;     // in the window's coordinates
    std::int32_t scale = 1;  // each frame pixel a scale x scale block on this monitor
};

struct ScreenLayout {
    // Declared, so that four bare edges in braces mean an area and never a layout.
    ScreenLayout() = default;
    PlacementArea window;  // where painting is seen
    std::int32_t count = 0;
    std::array<Monitor, kMaxMonitors> monitors{};
};

// The window as its own single monitor: how a bare area, and the control panel's preview, place.
ScreenLayout OneMonitor(const PlacementArea& area, std::int32_t scale = 1);

// Adds a monitor; false, and the layout unchanged, when it holds 16 already.
bool AppendMonitor(ScreenLayout& layout, const PlacementArea& rect, std::int32_t scale);

constexpr std::int32_t ClampScale(std::int32_t scale) {
    return scale < 1 ? 1 : scale > kMaxScale ? kMaxScale : scale;
}

// The part of monitor `index` inside the window (empty when it lies outside).
PlacementArea VisiblePart(const ScreenLayout& layout, std::int32_t index);

// Where the draws for a place come from: the bounding box of every monitor that can hold a figure
// at its own scale, less the smallest figure's size, so that one monitor's range is exactly the
// one a bare area gives. xRange or yRange is 0 when no monitor can hold a figure.
struct DrawBox {
    std::int64_t left = 0, top = 0;
    std::int64_t xRange = 0, yRange = 0;
};
DrawBox MakeDrawBox(const ScreenLayout& layout, std::uint16_t width, std::uint16_t height);

// The first monitor whose visible part wholly holds a figure with its top-left corner at x, y, at
// that monitor's scale, never covering its last column or row (as a bare area never had its last
// ones covered); -1 when none does, as for a place in a gap or across a monitor's edge.
std::int32_t MonitorHolding(const ScreenLayout& layout, std::int64_t x, std::int64_t y, std::uint16_t width,
                            std::uint16_t height);

struct Place {
    std::int32_t x = kUnplacedPosition, y = kUnplacedPosition;
};

// Where figures that found no place wait: (-4000, -4000), or farther left and up where a figure
// there, at the largest scale, would reach the window or a monitor (a monitor left of or above the
// main one, or a frame wider than 4000 pixels).
Place WaitingPlace(const ScreenLayout& layout, std::uint16_t width, std::uint16_t height);

}  // namespace floxa::saver
