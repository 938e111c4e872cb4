// The player's settings and the rules that turn the texts of its section in the settings file
// into values and back. Platform-free, so that the rules can be fed any text.
//
// Limits: a text counts up to its first NUL and at most 31 characters; the factor is 1 to 8, or
// automatic; a dragged place is any pair of signed 32-bit numbers. Anything else reads as if the
// key were missing, and a missing key gives what the player did before it had settings: the
// factor of the monitor's DPI, sound, the screen's top-left corner, not on top.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace floxa::player {

inline constexpr char kPlayerSection[] = "Player";  // in the saver's FLOXA.INI
inline constexpr std::size_t kPlayerTextSize = 32;  // what is read of each key, with the NUL

inline constexpr char kScaleKey[] = "SCALE";
inline constexpr char kSoundKey[] = "SOUND";
inline constexpr char kPlaceKey[] = "PLACE";
inline constexpr char kPlaceXKey[] = "X";
inline constexpr char kPlaceYKey[] = "Y";
inline constexpr char kTopmostKey[] = "TOPMOST";

inline constexpr int kAutomaticScale = 0;
// The largest scale the settings dialog offers and the settings keep (drawing itself takes up to
// kMaxScale).
inline constexpr int kMaxChosenScale = 8;

enum class Place {
    Screen,  // the screen's 0, 0: where the player stood before it had settings
    TopLeft,  // the corners of the primary monitor's work area
    TopRight,
    BottomLeft,
    BottomRight,
    Dragged,  // where the user last dragged the window
};

struct PlayerSettings {
    int scale = kAutomaticScale;  // 1 to 8, or kAutomaticScale
    bool sound = true;
    Place place = Place::Screen;
    std::int32_t x = 0, y = 0;  // the dragged place; only meaningful with Place::Dragged
    bool topmost = false;
};

// One key and the text that is written for it.
struct PlayerSettingText {
    const char* key;
    std::string text;
};

// Reads one key's text into `settings`; a text the key cannot take leaves the default. Read the
// keys in the order of PlayerSettingsTexts: a dragged place without both numbers falls back to
// the screen's corner once Y has been read.
void ReadPlayerSetting(PlayerSettings& settings, std::string_view key, std::string_view text);

// The six keys in the order they are read and written, each with its text.
std::array<PlayerSettingText, 6> PlayerSettingsTexts(const PlayerSettings& settings);

// The three keys a drag writes: the place and its numbers.
std::array<PlayerSettingText, 3> DraggedPlaceTexts(std::int32_t x, std::int32_t y);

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
