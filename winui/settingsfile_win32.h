// A section of the settings file read into a record and written from it, row by row of its key
// table (settingsfile.h), through the private-profile functions.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

#include "winui/settingsfile.h"

namespace floxa::settings {

// Every key of the table in its order, a missing key (or file) giving the row's default. Returns
// one bit for each row, in the table's order, set when the row took the file's text (a Whole row's
// bit is clear when the file has no text it takes); at most 32 rows.
template <typename Record>
std::uint32_t LoadSettings(Record& record, const char* section, std::span<const SettingKey<Record>> keys) {
    std::uint32_t taken = 0;
    for (std::size_t i = 0; i < keys.size() && i < 32; ++i) {
        const SettingKey<Record>& key = keys[i];
        bool took = true;
        switch (key.reading) {
            case Reading::Text: {
                LongText& text = record.*key.text;
                GetPrivateProfileStringA(section, key.key, key.missingText, text.data(), kLongTextSize, kSettingsFile);
                text.back() = '\0';
                break;
            }
            case Reading::Number:
                // The system reads the number as unsigned; the field keeps its 32 bits as a signed value.
                record.*key.field =
                    static_cast<std::int32_t>(GetPrivateProfileIntA(section, key.key, key.missingValue, kSettingsFile));
                break;
            case Reading::Choice:
            case Reading::Whole: {
                char text[kTextSize] = {};
                const char* missing = key.reading == Reading::Choice ? key.missingText : "";
                GetPrivateProfileStringA(section, key.key, missing, text, sizeof text, kSettingsFile);
                if (key.reading == Reading::Whole) record.*key.field = key.missingValue;
                took = ReadSetting(record, key, std::string_view(text, sizeof text));
                break;
            }
        }
        if (took) taken |= 1u << i;
    }
    return taken;
}

// Writes every key of the table in its order; the system creates the file or the section when
// needed. A failed write goes unnoticed: the settings have nowhere else to go.
template <typename Record>
void SaveSettings(const Record& record, const char* section, std::span<const SettingKey<Record>> keys) {
    for (const SettingKey<Record>& key : keys) {
        WritePrivateProfileStringA(section, key.key, WrittenText(record, key).c_str(), kSettingsFile);
    }
}

}  // namespace floxa::settings
