#include "player/settings.h"

#include <algorithm>
#include <charconv>

namespace floxa::player {
namespace {

constexpr char kAutomaticText[] = "AUTO";
constexpr char kOnText[] = "ON";
constexpr char kOffText[] = "OFF";

struct PlaceName {
    Place place;
    const char* text;
};
// The screen's corner is also what a missing key gives. The dialog shows it as the top-left
// corner, but it has a name of its own, so that OK with nothing changed keeps it as it was.
constexpr PlaceName kPlaceNames[] = {{Place::Screen, "SCREEN"},
                                     {Place::TopLeft, "TOPLEFT"},
                                     {Place::TopRight, "TOPRIGHT"},
                                     {Place::BottomLeft, "BOTTOMLEFT"},
                                     {Place::BottomRight, "BOTTOMRIGHT"},
                                     {Place::Dragged, "DRAGGED"}};

std::string_view AsRead(std::string_view text) {
    return text.substr(0, std::min(text.find('\0'), kPlayerTextSize - 1));
}

// The whole text as one decimal number, an optional minus sign first; nothing else around it.
bool ReadNumber(std::string_view text, std::int32_t& value) {
    if (text.empty() || text.front() == '+') return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc{} && result.ptr == text.data() + text.size();
}

std::string NumberText(std::int32_t value) {
    char text[16];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

const char* OnOff(bool on) { return on ? kOnText : kOffText; }

const char* PlaceText(Place place) {
    for (const PlaceName& name : kPlaceNames) {
        if (name.place == place) return name.text;
    }
    return kPlaceNames[0].text;
}

// Which of the two words the text is: 1 for `on`, 0 for OFF, -1 for anything else.
int OnOffFromText(std::string_view text) {
    if (text == kOnText) return 1;
    if (text == kOffText) return 0;
    return -1;
}

}  // namespace

void ReadPlayerSetting(PlayerSettings& settings, std::string_view key, std::string_view text) {
    text = AsRead(text);
    const std::string_view k = key;
    if (k == kScaleKey) {
        std::int32_t scale = 0;
        if (text == kAutomaticText) {
            settings.scale = kAutomaticScale;
        } else if (ReadNumber(text, scale) && scale >= 1 && scale <= kMaxChosenScale) {
            settings.scale = scale;
        }
    } else if (k == kSoundKey || k == kTopmostKey) {
        const int on = OnOffFromText(text);
        if (on >= 0) (k == kSoundKey ? settings.sound : settings.topmost) = on == 1;
    } else if (k == kPlaceKey) {
        for (const PlaceName& name : kPlaceNames) {
            if (text == name.text) settings.place = name.place;
        }
    } else if (k == kPlaceXKey) {
        if (!ReadNumber(text, settings.x) && settings.place == Place::Dragged) settings.place = Place::Screen;
    } else if (k == kPlaceYKey) {
        if (!ReadNumber(text, settings.y) && settings.place == Place::Dragged) settings.place = Place::Screen;
    }
}

std::array<PlayerSettingText, 6> PlayerSettingsTexts(const PlayerSettings& settings) {
    return {{{kScaleKey, settings.scale == kAutomaticScale ? kAutomaticText : NumberText(settings.scale)},
             {kSoundKey, OnOff(settings.sound)},
             {kPlaceKey, PlaceText(settings.place)},
             {kPlaceXKey, NumberText(settings.x)},
             {kPlaceYKey, NumberText(settings.y)},
             {kTopmostKey, OnOff(settings.topmost)}}};
}

std::array<PlayerSettingText, 3> DraggedPlaceTexts(std::int32_t x, std::int32_t y) {
    return {{{kPlaceKey, PlaceText(Place::Dragged)}, {kPlaceXKey, NumberText(x)}, {kPlaceYKey, NumberText(y)}}};
}

int ChosenScale(const PlayerSettings& settings, int monitorScale) {
    if (settings.scale >= 1 && settings.scale <= kMaxChosenScale) return settings.scale;
    return monitorScale < 1 ? 1 : monitorScale;
}

PlacePoint WindowPlace(const PlayerSettings& settings, const PlaceRect& work, int width, int height) {
    // In 64 bits, so that a work area at the edge of the 32-bit range cannot wrap a corner round.
    const auto clamp = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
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
