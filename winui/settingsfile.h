// The settings file both programs keep their settings in, and the one form of its keys: a table of
// rows (key, reading, default, field, control) that each program gives for its own section, and the
// rules that turn a key's text into its field's value and the value back into text. Platform-free
// and header-only, so that the rules can be fed any text, natively too; the profile functions that
// read and write the rows are in settingsfile_win32.h.
//
// Limits: a text counts up to its first NUL and at most kTextSize - 1 characters (a file name
// kLongTextSize - 1); values are signed 32-bit numbers, written as "%d" writes them.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

namespace floxa::settings {

inline constexpr char kSettingsFile[] = "FLOXA.INI";  // no directory: it lives in the Windows directory
inline constexpr std::size_t kTextSize = 32;           // what is read of a key, with the NUL
inline constexpr std::size_t kLongTextSize = 256;      // ... of a file name

using LongText = std::array<char, kLongTextSize>;  // ANSI code page, always NUL-terminated

// How a key's text becomes its field's value.
enum class Reading {
    Text,    // the text itself, as LongText keeps it
    Choice,  // 1 for the row's word exactly, 0 for any other text
    Number,  // a signed 32-bit number, as the system's GetPrivateProfileIntA reads one
    Whole,   // one of the row's names, or the whole text a decimal number from `least` to `most`;
             // any other text leaves the field as it was
};

// A word that a Whole row takes for a value.
struct SettingName {
    const char* text;
    std::int32_t value;
};

// One key of a section: how it is read, what a missing key gives, which field of the record it
// fills, and the dialog's control that shows it.
template <typename Record>
struct SettingKey {
    const char* key;
    Reading reading;
    std::int32_t Record::*field = nullptr;  // every reading but Text
    LongText Record::*text = nullptr;        // Text
    const char* missingText = nullptr;       // Text's and Choice's default
    std::int32_t missingValue = 0;           // Number's and Whole's default
    const char* chosenWord = nullptr;        // Choice: the word for 1
    const char* otherWord = nullptr;         // Choice: what any other value writes
    std::span<const SettingName> names{};    // Whole
    std::int32_t least = 1, most = 0;        // Whole: the numbers it takes (none when least > most)
    int control = 0;                         // the edit, the list, the check box or the first radio
    int otherControl = 0;                    // Choice: the radio button for 0; 0 for a check box
};

template <typename Record>
constexpr SettingKey<Record> TextSetting(const char* key, LongText Record::*text, const char* missing, int edit) {
    return {key, Reading::Text, nullptr, text, missing, 0, nullptr, nullptr, {}, 1, 0, edit, 0};
}
template <typename Record>
constexpr SettingKey<Record> ChoiceSetting(const char* key, std::int32_t Record::*field, const char* missing,
                                           const char* chosenWord, const char* otherWord, int chosenButton,
                                           int otherRadio = 0) {
    return {key, Reading::Choice, field, nullptr, missing, 0, chosenWord, otherWord, {}, 1, 0, chosenButton, otherRadio};
}
template <typename Record>
constexpr SettingKey<Record> NumberSetting(const char* key, std::int32_t Record::*field, std::int32_t missing,
                                           int edit) {
    return {key, Reading::Number, field, nullptr, nullptr, missing, nullptr, nullptr, {}, 1, 0, edit, 0};
}
template <typename Record>
constexpr SettingKey<Record> WholeSetting(const char* key, std::int32_t Record::*field, std::int32_t missing,
                                          std::span<const SettingName> names, std::int32_t least, std::int32_t most,
                                          int control = 0) {
    return {key, Reading::Whole, field, nullptr, nullptr, missing, nullptr, nullptr, names, least, most, control, 0};
}

// A text as a program holds it after reading it into a buffer of `size` bytes: up to its first
// NUL, and no longer than the buffer leaves room for.
inline std::string_view AsRead(std::string_view text, std::size_t size = kTextSize) {
    return text.substr(0, std::min(text.find('\0'), size - 1));
}

// The decimal text of the signed value, as "%d" writes it.
inline std::string NumberText(std::int32_t value) {
    char text[16];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The whole text as one decimal number, an optional minus sign first; nothing else around it.
inline bool ReadWholeNumber(std::string_view text, std::int32_t& value) {
    if (text.empty() || text.front() == '+') return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc{} && result.ptr == text.data() + text.size();
}

// Copies `text` up to its first NUL and at most 255 characters into `into`, NUL after it.
inline void SetLongText(LongText& into, std::string_view text) {
    text = AsRead(text, kLongTextSize);
    std::memcpy(into.data(), text.data(), text.size());
    into[text.size()] = '\0';
}
inline std::string_view LongTextOf(const LongText& text) {
    return AsRead(std::string_view(text.data(), text.size()), kLongTextSize);
}

// Gives the record's field what `text` reads as, by the key's reading. False when a Whole key's
// text is none that it takes, which leaves the field as it was. A Number is read here as the text
// NumberText writes; the programs read it from the file through the system (settingsfile_win32.h).
template <typename Record>
bool ReadSetting(Record& record, const SettingKey<Record>& key, std::string_view text) {
    switch (key.reading) {
        case Reading::Text: SetLongText(record.*key.text, text); return true;
        case Reading::Choice: record.*key.field = AsRead(text) == key.chosenWord ? 1 : 0; return true;
        case Reading::Number: {
            std::int32_t value = 0;
            record.*key.field = ReadWholeNumber(AsRead(text), value) ? value : 0;
            return true;
        }
        case Reading::Whole: {
            text = AsRead(text);
            for (const SettingName& name : key.names) {
                if (text == name.text) {
                    record.*key.field = name.value;
                    return true;
                }
            }
            std::int32_t value = 0;
            if (!ReadWholeNumber(text, value) || value < key.least || value > key.most) return false;
            record.*key.field = value;
            return true;
        }
    }
    return false;
}

// The text written for the key's field: a Choice writes its word for 1 and the other for any
// other value; a Whole its value's name where it has one.
template <typename Record>
std::string WrittenText(const Record& record, const SettingKey<Record>& key) {
    switch (key.reading) {
        case Reading::Text: return std::string(LongTextOf(record.*key.text));
        case Reading::Choice: return record.*key.field == 1 ? key.chosenWord : key.otherWord;
        case Reading::Number: return NumberText(record.*key.field);
        case Reading::Whole:
            for (const SettingName& name : key.names) {
                if (record.*key.field == name.value) return name.text;
            }
            return NumberText(record.*key.field);
    }
    return {};
}

// One key and the text that is written for it.
struct SettingText {
    const char* key;
    std::string text;
    bool operator==(const SettingText& other) const {
        return std::string_view(key) == other.key && text == other.text;
    }
};

// Every key of the table in its order, each with its text.
template <typename Record, std::size_t count>
std::array<SettingText, count> SettingsTexts(const Record& record, const SettingKey<Record> (&keys)[count]) {
    std::array<SettingText, count> texts;
    for (std::size_t i = 0; i < count; ++i) texts[i] = {keys[i].key, WrittenText(record, keys[i])};
    return texts;
}

// Every key of `keys` given what a missing key reads as, in the table's order.
template <typename Record>
void SetMissing(Record& record, std::span<const SettingKey<Record>> keys) {
    for (const SettingKey<Record>& key : keys) {
        if (key.reading == Reading::Text) {
            SetLongText(record.*key.text, key.missingText);
        } else if (key.reading == Reading::Choice) {
            ReadSetting(record, key, key.missingText);
        } else {
            record.*key.field = key.missingValue;
        }
    }
}

}  // namespace floxa::settings
