// The player's settings, its section of the settings file as a key table in the one form both
// programs use (winui/settingsfile.h), and the rules for where the window stands. Platform-free,
// so that the rules can be fed any text.
//
// Limits: a text counts up to its first NUL and at most 31 characters; the factor is 1 to 8, or
// automatic; a dragged place is any pair of signed 32-bit numbers. Anything else reads as if the
// key were missing, and a missing key gives what the player did before it had settings: the
// factor of the monitor's DPI, sound, the screen's top-left corner, not on top.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

#include "player/settingsdialogids.h"
#include "winui/settingsfile.h"

namespace floxa::player {

inline constexpr char kPlayerSection[] = "Player";  // in the saver's FLOXA.INI
using settings::kSettingsFile;

inline constexpr char kScaleKey[] = "SCALE";
inline constexpr char kSoundKey[] = "SOUND";
inline constexpr char kPlaceKey[] = "PLACE";
inline constexpr char kPlaceXKey[] = "X";
inline constexpr char kPlaceYKey[] = "Y";
inline constexpr char kTopmostKey[] = "TOPMOST";

inline constexpr std::int32_t kAutomaticScale = 0;
// The largest scale the settings dialog offers and the settings keep (drawing itself takes up to
// kMaxScale).
inline constexpr std::int32_t kMaxChosenScale = 8;

// The places, as the settings' PLACE holds them.
struct Place {
    enum : std::int32_t {
        Screen,  // the screen's 0, 0: where the player stood before it had settings
        TopLeft,  // the corners of the primary monitor's work area
        TopRight,
        BottomLeft,
        BottomRight,
        Dragged,  // where the user last dragged the window
    };
};

struct PlayerSettings {
    std::int32_t scale = kAutomaticScale;  // 1 to 8, or kAutomaticScale
    std::int32_t sound = 1;                // 1 on, 0 off
    std::int32_t place = Place::Screen;
    std::int32_t x = 0, y = 0;  // the dragged place; only meaningful with Place::Dragged
    std::int32_t topmost = 0;   // 1 on top of the other windows
};

inline constexpr settings::SettingName kScaleNames[] = {{"AUTO", kAutomaticScale}};
inline constexpr settings::SettingName kOnOffNames[] = {{"ON", 1}, {"OFF", 0}};
// The screen's corner is also what a missing key gives. The dialog shows it as the top-left
// corner, but it has a name of its own, so that OK with nothing changed keeps it as it was.
inline constexpr settings::SettingName kPlaceNames[] = {{"SCREEN", Place::Screen},
                                                        {"TOPLEFT", Place::TopLeft},
                                                        {"TOPRIGHT", Place::TopRight},
                                                        {"BOTTOMLEFT", Place::BottomLeft},
                                                        {"BOTTOMRIGHT", Place::BottomRight},
                                                        {"DRAGGED", Place::Dragged}};

using PlayerSettingKey = settings::SettingKey<PlayerSettings>;

// Every key, in the order the settings are read and written. The place's numbers come right after
// it: a drag writes those three rows alone.
inline constexpr PlayerSettingKey kPlayerSettingKeys[] = {
    settings::WholeSetting(kScaleKey, &PlayerSettings::scale, kAutomaticScale, kScaleNames, 1, kMaxChosenScale,
                           PLAYER_SCALE_COMBO),
    settings::WholeSetting(kSoundKey, &PlayerSettings::sound, 1, kOnOffNames, 1, 0, PLAYER_SOUND_CHECK),
    settings::WholeSetting(kPlaceKey, &PlayerSettings::place, Place::Screen, kPlaceNames, 1, 0, PLAYER_TOP_LEFT_RADIO),
    settings::WholeSetting(kPlaceXKey, &PlayerSettings::x, 0, {}, INT32_MIN, INT32_MAX),
    settings::WholeSetting(kPlaceYKey, &PlayerSettings::y, 0, {}, INT32_MIN, INT32_MAX),
    settings::WholeSetting(kTopmostKey, &PlayerSettings::topmost, 0, kOnOffNames, 1, 0, PLAYER_TOPMOST_CHECK),
};
inline constexpr std::size_t kPlaceRow = 2;
inline constexpr std::span<const PlayerSettingKey> kDraggedPlaceKeys = std::span(kPlayerSettingKeys).subspan(kPlaceRow, 3);

// The keys and their texts in the order they are written.
inline std::array<settings::SettingText, std::size(kPlayerSettingKeys)> PlayerSettingsTexts(const PlayerSettings& s) {
    return settings::SettingsTexts(s, kPlayerSettingKeys);
}

// After every key has been read, with one bit of `taken` for each row that took its text (in the
// table's order): a dragged place without both of its numbers falls back to the screen's corner.
void SettleDraggedPlace(PlayerSettings& settings, std::uint32_t taken);

// The factor to grow by: the chosen one, or the monitor's when it is automatic.
int ChosenScale(const PlayerSettings& settings, int monitorScale);

struct PlaceRect {
    std::int32_t left, top, right, bottom;
};
struct PlacePoint {
    std::int32_t x, y;
};

// Where the window's top-left corner stands for a window of `width` x `height` pixels, in a work
// area `work` of the primary monitor.
PlacePoint WindowPlace(const PlayerSettings& settings, const PlaceRect& work, int width, int height);

// How much of a dragged window must stand on a monitor's work area each way for the user to see it
// and grab it again (all of it, where the window is smaller).
inline constexpr int kUsablePart = 32;

// Where a window of `width` x `height` pixels at `at` stands so that a usable part of it is on
// `work`, the work area of the monitor nearest to it: where it is when that part is there, else
// moved the least way that brings all of it onto the area (its top-left corner onto the area's,
// where the window is the larger).
PlacePoint KeepOnArea(PlacePoint at, int width, int height, const PlaceRect& work);

}  // namespace floxa::player
