/*
 * Turns setting texts into field values and back, with the row in kSettingKeys deciding which rule
 * a key follows. Loading sends choice texts through ChoiceFromText, and saving takes one text per
 * key from SettingsTexts. The figure count and timer period are bounded in returned values only,
 * so the record keeps its raw numbers.
 */
#include "saver/settings.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace floxa::saver {
namespace {

// A text as the program holds it after reading it into a buffer of `size` bytes: up to its first
// NUL, and no longer than the buffer leaves room for.
std::string_view AsRead(std::string_view text, std::size_t size) {
    // Without a NUL, find gives npos, the largest size, so the minimum falls to size - 1: of 40
    // characters, a size of 32 keeps 31. A size of 0 would wrap round.
    text = text.substr(0, std::min(text.find('\0'), size - 1));
    return text;
}

// Only the exact word, as a choice's text is read, chooses.
std::int32_t Chooses(std::string_view text, const char* word) { return AsRead(text, kChoiceTextSize) == word ? 1 : 0; }

}  // namespace

std::int32_t ChoiceFromText(const SettingKey& key, std::string_view text) { return Chooses(text, key.chosenWord); }

const char* ChoiceText(const SettingKey& key, std::int32_t value) {
    return value == 1 ? key.chosenWord : key.otherWord;
}

std::int32_t WaitUseFromText(std::string_view text) { return Chooses(text, kCustomWaitText); }

std::int32_t SoundFromText(std::string_view text) { return Chooses(text, kSoundOnText); }

const char* WaitUseText(std::int32_t waitUse) { return waitUse == 1 ? kCustomWaitText : kDefaultWaitText; }

const char* SoundText(std::int32_t sound) { return sound == 1 ? kSoundOnText : kSoundOffText; }

std::string NumberText(std::int32_t value) {
    char text[16];
    const auto result = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no NUL, so the length comes from result.ptr; the longest value,
    // "-2147483648", takes 11 of the 16 characters.
    return std::string(text, result.ptr);
}

void SetFileName(SaverSettings& settings, std::string_view text) {
    text = AsRead(text, kFileNameSize);
    std::memcpy(settings.fileName.data(), text.data(), text.size());
    // At most 255 bytes were copied, so this index stays inside the array; older bytes behind the
    // NUL are never read back.
    settings.fileName[text.size()] = '\0';
}

std::string_view FileNameText(const SaverSettings& settings) {
    return AsRead(std::string_view(settings.fileName.data(), settings.fileName.size()), kFileNameSize);
}

std::array<SettingText, kSettingCount> SettingsTexts(const SaverSettings& settings) {
    std::array<SettingText, kSettingCount> texts;
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        const SettingKey& key = kSettingKeys[i];
        texts[i].key = key.key;
        switch (key.kind) {
            // A file name's row has a null field pointer, so it must not reach the field access
            // below.
            case SettingKind::FileName: texts[i].text = FileNameText(settings); break;
            case SettingKind::Choice: texts[i].text = ChoiceText(key, settings.*key.field); break;
            case SettingKind::Number: texts[i].text = NumberText(settings.*key.field); break;
        }
    }
    return texts;
}

std::int32_t ClampFigureCount(std::int32_t figureCount) { return std::min(figureCount, kMaxFigureCount); }

std::uint32_t TimerPeriodMs(const SaverSettings& settings, std::uint16_t frameWait) {
    const std::int64_t wait = settings.waitUse == 1 ? std::max(settings.wait, std::int32_t{1}) : frameWait;
    const std::int64_t period = wait * kTickUnitMs;  // at most 17 x (2^31 - 1): no overflow in 64 bits
    // A custom wait of 300000000 gives 5100000000, which is held at 4294967295.
    return static_cast<std::uint32_t>(std::min<std::int64_t>(period, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace floxa::saver
