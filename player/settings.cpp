#include "player/settings.h"

#include <algorithm>

namespace floxa::player {

void SettleDraggedPlace(PlayerSettings& settings, std::uint32_t taken) {
    const std::uint32_t numbers = 3u << (kPlaceRow + 1);  // the rows of X and Y
    if (settings.place == Place::Dragged && (taken & numbers) != numbers) settings.place = Place::Screen;
}

int ChosenScale(const PlayerSettings& settings, int monitorScale) {
    // The automatic setting and any factor out of range fall through to the monitor's scale,
    // raised to at least 1.
    if (settings.scale >= 1 && settings.scale <= kMaxChosenScale) return settings.scale;
    return monitorScale < 1 ? 1 : monitorScale;
}

PlacePoint WindowPlace(const PlayerSettings& settings, const PlaceRect& work, int width, int height) {
    // In 64 bits, so that a work area at the edge of the 32-bit range cannot wrap a corner round.
    const auto clamp = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    // With a work area 1920 wide starting at 0, a window of 320 gets x = 1600; one of 2000 gets
    // -80 and sticks out on the left.
    const std::int64_t right = std::int64_t{work.right} - width;
    const std::int64_t bottom = std::int64_t{work.bottom} - height;
    switch (settings.place) {
        case Place::Screen: return {0, 0};
        case Place::TopLeft: return {work.left, work.top};
        case Place::TopRight: return {clamp(right), work.top};
        case Place::BottomLeft: return {work.left, clamp(bottom)};
        case Place::BottomRight: return {clamp(right), clamp(bottom)};
        case Place::Dragged: return {settings.x, settings.y};
    }
    return {0, 0};
}

PlacePoint KeepOnArea(PlacePoint at, int width, int height, const PlaceRect& work) {
    // In 64 bits: a place read from the file may stand at the edge of the 32-bit range.
    const auto shown = [](std::int64_t from, std::int64_t length, std::int64_t areaFrom, std::int64_t areaTo) {
        return std::min(from + length, areaTo) - std::max(from, areaFrom);
    };
    const auto usable = [](int length) { return std::min<std::int64_t>(length, kUsablePart); };
    if (shown(at.x, width, work.left, work.right) >= usable(width) &&
        shown(at.y, height, work.top, work.bottom) >= usable(height)) {
        return at;
    }
    const auto onto = [](std::int64_t from, std::int64_t length, std::int64_t areaFrom, std::int64_t areaTo) {
        return static_cast<std::int32_t>(std::max(std::min(from, areaTo - length), areaFrom));
    };
    return {onto(at.x, width, work.left, work.right), onto(at.y, height, work.top, work.bottom)};
}

}  // namespace floxa::player
