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

namespace floxa::saver {

inline constexpr std::size_t kFileNameSize = 256;
inline constexpr std::size_t kChoiceTextSize = 32;  // what is read of WAITUSE and SOUND, with the NUL

inline constexpr char kSettingsFile[] = "FLOXA.INI";  // no directory: it lives in the Windows directory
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
    std::array<char, kFileNameSize> fileName{};  // ANSI code page, always NUL-terminated
    std::int32_t waitUse = 0;                    // 1: the period comes from `wait`; 0: from the header
    std::int32_t wait = 0;                       // in units of 17 ms
    std::int32_t sound = 0;                      // 1: the sound program runs
    std::int32_t figureCount = 0;                // as the file holds it; see ClampFigureCount
};

// Only the exact upper-case words choose the custom wait or sound; any other text, lower case
// included, chooses the header's period or silence.
std::int32_t WaitUseFromText(std::string_view text);
std::int32_t SoundFromText(std::string_view text);
const char* WaitUseText(std::int32_t waitUse);  // "CUSTOM" for 1, else "DEFAULT"
const char* SoundText(std::int32_t sound);      // "ON" for 1, else "OFF"

// The decimal text of the signed value, as "%d" writes it.
std::string NumberText(std::int32_t value);

// Copies `text` up to its first NUL and at most 255 characters into the record's file name.
void SetFileName(SaverSettings& settings, std::string_view text);
std::string_view FileNameText(const SaverSettings& settings);

// How a key's text in the file becomes its value.
enum class SettingKind {
    FileName,  // the text itself, as the rules for the file name keep it
    Choice,    // 1 for the one upper-case word that chooses, 0 for any other text
    Number,    // a signed 32-bit number, as the system reads one
};

// One key of the settings file: how it is read, what a missing key reads as, which field of the
// record it fills, the words of a choice, and the dialog's control that shows it.
struct SettingKey {
    const char* key;
    SettingKind kind;
    std::int32_t SaverSettings::*field = nullptr;  // a choice's or a number's value
    const char* missingText = nullptr;             // the file name's and a choice's
    std::int32_t missingNumber = 0;                // a number's
    const char* chosenWord = nullptr;              // a choice's word for 1
    const char* otherWord = nullptr;               // what a choice writes for any other value
    int control = 0;                               // the edit, or the button checked for 1
    int otherControl = 0;                          // a choice's radio button for 0; 0 for a check box
};

constexpr SettingKey FileNameSetting(const char* key, const char* missing, int edit) {
    return {key, SettingKind::FileName, nullptr, missing, 0, nullptr, nullptr, edit, 0};
}
constexpr SettingKey ChoiceSetting(const char* key, std::int32_t SaverSettings::*field, const char* missing,
                                   const char* chosenWord, const char* otherWord, int chosenButton,
                                   int otherRadio = 0) {
    return {key, SettingKind::Choice, field, missing, 0, chosenWord, otherWord, chosenButton, otherRadio};
}
constexpr SettingKey NumberSetting(const char* key, std::int32_t SaverSettings::*field, std::int32_t missing,
                                   int edit) {
    return {key, SettingKind::Number, field, nullptr, missing, nullptr, nullptr, edit, 0};
}

// Every key, in the order the settings are read, written and shown: a new setting is one more
// row here and one more control in the dialog.
inline constexpr SettingKey kSettingKeys[] = {
    FileNameSetting(kFileNameKey, kDefaultFileName, SAVER_FILE_NAME_EDIT),
    ChoiceSetting(kWaitUseKey, &SaverSettings::waitUse, kDefaultWaitUse, kCustomWaitText, kDefaultWaitText,
                  SAVER_CUSTOM_WAIT_RADIO, SAVER_HEADER_WAIT_RADIO),
    NumberSetting(kWaitKey, &SaverSettings::wait, kDefaultWait, SAVER_WAIT_EDIT),
    ChoiceSetting(kSoundKey, &SaverSettings::sound, kDefaultSound, kSoundOnText, kSoundOffText, SAVER_SOUND_CHECK),
    NumberSetting(kFigureCountKey, &SaverSettings::figureCount, kDefaultFigureCount, SAVER_FIGURE_COUNT_EDIT),
};
inline constexpr std::size_t kSettingCount = std::size(kSettingKeys);

// A choice's value from its text, and the text written for a value, by the rules above.
std::int32_t ChoiceFromText(const SettingKey& key, std::string_view text);
const char* ChoiceText(const SettingKey& key, std::int32_t value);

// One key and the text that is written for it.
struct SettingText {
    const char* key;
    std::string text;
};
// Every key in the order they are written, each with its text.
std::array<SettingText, kSettingCount> SettingsTexts(const SaverSettings& settings);

// 64 or more becomes 64; zero and below stay as they are and mean no figures.
std::int32_t ClampFigureCount(std::int32_t figureCount);

// The timer period in milliseconds: 17 x the custom wait when `waitUse` is 1, else 17 x the
// header's frameWait. A custom wait below 1 counts as 1, since 17 x a negative wait would be a timer
// that never fires and the saver could never be closed; a product beyond 32 bits is held at the
// largest period rather than wrapping round to a short one.
std::uint32_t TimerPeriodMs(const SaverSettings& settings, std::uint16_t frameWait);

}  // namespace floxa::saver
