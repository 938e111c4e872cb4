/*
 * Works out where figures may stand when monitors differ in position and scale. A layout is filled
 * by AppendMonitor, and the placing functions see each monitor only through its visible part and
 * clamped scale. MakeDrawBox gives one range that spans the usable monitors, gaps included, so a
 * place taken from it still has to pass MonitorHolding. WaitingPlace gives the spot for figures
 * that found none.
 */
#include "saver/layout.h"

#include <algorithm>
#include <limits>

namespace floxa::saver {
namespace {

constexpr std::int32_t kMinCoordinate = std::numeric_limits<std::int32_t>::min();

std::int32_t ScaleOf(const ScreenLayout& layout, std::int32_t index) {
    return ClampScale(layout.monitors[index].scale);
}

// Keeps every loop and the append inside the array, even when the public count field holds a
// negative or too large number.
std::int32_t Count(const ScreenLayout& layout) { return std::clamp(layout.count, std::int32_t{0}, kMaxMonitors); }

// Whether a figure of this monitor's scale has a range of places on its visible part.
bool CanHold(const PlacementArea& part, std::int32_t scale, std::uint16_t width, std::uint16_t height) {
    // The range must be above 0, not just reach it: a frame 32 wide at scale 2 needs 65 columns.
    // An empty part therefore holds nothing.
    return std::int64_t{part.right} - part.left - std::int64_t{width} * scale > 0 &&
           std::int64_t{part.bottom} - part.top - std::int64_t{height} * scale > 0;
}

}  // namespace

ScreenLayout OneMonitor(const PlacementArea& area, std::int32_t scale) {
    ScreenLayout layout;
    layout.window = area;
    AppendMonitor(layout, area, scale);
    return layout;
}

bool AppendMonitor(ScreenLayout& layout, const PlacementArea& rect, std::int32_t scale) {
    const std::int32_t count = Count(layout);
    if (count >= kMaxMonitors) return false;
    layout.monitors[count] = {rect, scale};
    layout.count = count + 1;
    return true;
}

PlacementArea VisiblePart(const ScreenLayout& layout, std::int32_t index) {
    const PlacementArea& m = layout.monitors[index].rect;
    const PlacementArea& w = layout.window;
    PlacementArea part{std::max(m.left, w.left), std::max(m.top, w.top), std::min(m.right, w.right),
                       std::min(m.bottom, w.bottom)};
    // Without overlap the edges come out crossed; pulling them together gives an empty part
    // instead of a negative size.
    if (part.right < part.left) part.right = part.left;
    if (part.bottom < part.top) part.bottom = part.top;
    return part;
}

DrawBox MakeDrawBox(const ScreenLayout& layout, std::uint16_t width, std::uint16_t height) {
    // Lets the first usable monitor replace the starting zeros; otherwise a lone monitor at 1920
    // would get a box that starts at 0.
    bool any = false;
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t smallest = kMaxScale;
    for (std::int32_t i = 0; i < Count(layout); ++i) {
        const PlacementArea part = VisiblePart(layout, i);
        const std::int32_t scale = ScaleOf(layout, i);
        if (!CanHold(part, scale, width, height)) continue;
        left = any ? std::min<std::int64_t>(left, part.left) : part.left;
        top = any ? std::min<std::int64_t>(top, part.top) : part.top;
        right = any ? std::max<std::int64_t>(right, part.right) : part.right;
        bottom = any ? std::max<std::int64_t>(bottom, part.bottom) : part.bottom;
        smallest = std::min(smallest, scale);
        any = true;
    }
    if (!any) return {};
    // With monitors 0 to 1920 at scale 1 and 1920 to 5760 at scale 2, a frame 100 wide gives
    // xRange 5760 - 0 - 100 = 5660. An x of 5600 lies in that range, yet the figure would end at
    // 5800 there, so MonitorHolding refuses it.
    return {left, top, right - left - std::int64_t{width} * smallest, bottom - top - std::int64_t{height} * smallest};
}

std::int32_t MonitorHolding(const ScreenLayout& layout, std::int64_t x, std::int64_t y, std::uint16_t width,
                            std::uint16_t height) {
    for (std::int32_t i = 0; i < Count(layout); ++i) {
        const PlacementArea part = VisiblePart(layout, i);
        const std::int32_t scale = ScaleOf(layout, i);
        // Strictly less, to agree with the range: on a part from 0 to 640 a frame 100 wide has
        // xRange 540, and its last x, 539, ends at 639.
        if (x >= part.left && y >= part.top && x + std::int64_t{width} * scale < part.right &&
            y + std::int64_t{height} * scale < part.bottom) {
            return i;
        }
    }
    return -1;
}

Place WaitingPlace(const ScreenLayout& layout, std::uint16_t width, std::uint16_t height) {
    std::int64_t left = layout.window.left, top = layout.window.top;
    std::int32_t largest = 1;
    for (std::int32_t i = 0; i < Count(layout); ++i) {
        left = std::min<std::int64_t>(left, layout.monitors[i].rect.left);
        top = std::min<std::int64_t>(top, layout.monitors[i].rect.top);
        largest = std::max(largest, ScaleOf(layout, i));
    }
    // One pixel clear of everything, so that a candidate there would not even touch a waiting figure.
    const std::int64_t x = std::min<std::int64_t>(kUnplacedPosition, left - std::int64_t{width} * largest - 1);
    // The smaller value wins: with a top edge at -3840, a frame 640 high and a largest scale of 2,
    // y is -3840 - 1280 - 1 = -5121.
    const std::int64_t y = std::min<std::int64_t>(kUnplacedPosition, top - std::int64_t{height} * largest - 1);
    // Only the lower end needs a clamp before narrowing to 32 bits, as both values are at most
    // kUnplacedPosition.
    return {static_cast<std::int32_t>(std::max<std::int64_t>(x, kMinCoordinate)),
            static_cast<std::int32_t>(std::max<std::int64_t>(y, kMinCoordinate))};
}

}  // namespace floxa::saver
