// The screen saver's settings and the rules that turn the texts of its settings file into
// values and values back into texts. Platform-free, so that the rules can be fed any text.
//
// Limits: a file name keeps at most 255 characters (and its NUL); a choice text ("WAITUSE",
// "SOUND") counts up to its first NUL and at most 31 characters; numbers are any signed 32-bit
// value, written as "%d" writes them; the file keeps whatever numbers it is given. The figure count
// is clamped to 64 only for showing; the timer period lifts a custom wait below 1 to 1 and holds a
// period beyond 32 bits at the largest one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "saver/resourceids.h"
#include "winui/settingsfile.h"

namespace floxa::saver {

inline constexpr std::size_t kFileNameSize = settings::kLongTextSize;
inline constexpr std::size_t kChoiceTextSize = settings::kTextSize;  // what is read of WAITUSE and SOUND, with the NUL

using settings::kSettingsFile;
inline constexpr char kSettingsSection[] = "ScreenSaver";
inline constexpr char kFileNameKey[] = "FILENAME";
inline constexpr char kWaitUseKey[] = "WAITUSE";
inline constexpr char kWaitKey[] = "WAIT";
inline constexpr char kSoundKey[] = "SOUND";
inline constexpr char kFigureCountKey[] = "FLOXING";

inline constexpr char kCustomWaitText[] = "CUSTOM";
inline constexpr char kDefaultWaitText[] = "DEFAULT";
inline constexpr char kSoundOnText[] = "ON";
inline constexpr char kSoundOffText[] = "OFF";
// What a missing key reads as.
inline constexpr char kDefaultFileName[] = "";
inline constexpr const char* kDefaultWaitUse = kDefaultWaitText;
inline constexpr std::int32_t kDefaultWait = 10;
inline constexpr const char* kDefaultSound = kSoundOnText;
inline constexpr std::int32_t kDefaultFigureCount = 1;

inline constexpr std::int32_t kMaxFigureCount = 64;
inline constexpr std::uint32_t kTickUnitMs = 17;  // frame periods count in units of 17 ms

struct SaverSettings {
    settings::LongText fileName{};  // ANSI code page, always NUL-terminated
    std::int32_t waitUse = 0;       // 1: the period comes from `wait`; 0: from the header
    std::int32_t wait = 0;          // in units of 17 ms
    std::int32_t sound = 0;         // 1: the sound program runs
    std::int32_t figureCount = 0;   // as the file holds it; see ClampFigureCount
};

using SettingKey = settings::SettingKey<SaverSettings>;
using settings::NumberText;
using settings::Reading;
using settings::SettingText;

// Copies `text` up to its first NUL and at most 255 characters into the record's file name.
inline void SetFileName(SaverSettings& s, std::string_view text) { settings::SetLongText(s.fileName, text); }
inline std::string_view FileNameText(const SaverSettings& s) { return settings::LongTextOf(s.fileName); }

// Every key, in the order the settings are read, written and shown: a new setting is one more
// row here and one more control in the dialog. Only the exact upper-case words choose the custom
// wait or sound; any other text, lower case included, chooses the header's period or silence.
inline constexpr SettingKey kSettingKeys[] = {
    settings::TextSetting(kFileNameKey, &SaverSettings::fileName, kDefaultFileName, SAVER_FILE_NAME_EDIT),
    settings::ChoiceSetting(kWaitUseKey, &SaverSettings::waitUse, kDefaultWaitUse, kCustomWaitText, kDefaultWaitText,
                            SAVER_CUSTOM_WAIT_RADIO, SAVER_HEADER_WAIT_RADIO),
    settings::NumberSetting(kWaitKey, &SaverSettings::wait, kDefaultWait, SAVER_WAIT_EDIT),
    settings::ChoiceSetting(kSoundKey, &SaverSettings::sound, kDefaultSound, kSoundOnText, kSoundOffText,
                            SAVER_SOUND_CHECK),
    settings::NumberSetting(kFigureCountKey, &SaverSettings::figureCount, kDefaultFigureCount, SAVER_FIGURE_COUNT_EDIT),
};
inline constexpr std::size_t kSettingCount = std::size(kSettingKeys);

// Every key in the order they are written, each with its text.
inline std::array<SettingText, kSettingCount> SettingsTexts(const SaverSettings& s) {
    return settings::SettingsTexts(s, kSettingKeys);
}

// 64 or more becomes 64; zero and below stay as they are and mean no figures.
std::int32_t ClampFigureCount(std::int32_t figureCount);

// The timer period in milliseconds: 17 x the custom wait when `waitUse` is 1, else 17 x the
// header's frameWait. A custom wait below 1 counts as 1, since 17 x a negative wait would be a timer
// that never fires and the saver could never be closed; a product beyond 32 bits is held at the
// largest period rather than wrapping round to a short one.
std::uint32_t TimerPeriodMs(const SaverSettings& settings, std::uint16_t frameWait);

}  // namespace floxa::saver
