/*
 * Carries the settings between the record and the profile file. Both directions follow the order
 * of kSettingKeys: loading reads each key by its kind, and saving writes the texts that
 * SettingsTexts builds.
 */
#include "saver/settings_win32.h"

#include <windows.h>

namespace floxa::saver {

void LoadSaverSettings(SaverSettings& settings) {
    for (const SettingKey& key : kSettingKeys) {
        switch (key.kind) {
            case SettingKind::FileName:
                GetPrivateProfileStringA(kSettingsSection, key.key, key.missingText, settings.fileName.data(),
                                         kFileNameSize, kSettingsFile);
                settings.fileName.back() = '\0';
                break;
            case SettingKind::Choice: {
                char text[kChoiceTextSize] = {};
                GetPrivateProfileStringA(kSettingsSection, key.key, key.missingText, text, sizeof text, kSettingsFile);
                // The view covers all 32 bytes, and ChoiceFromText cuts it at the first NUL, so
                // the padding does not spoil the comparison.
                settings.*key.field = ChoiceFromText(key, std::string_view(text, sizeof text));
                break;
            }
            // A stored "-5" arrives as 4294967291, and the cast makes it -5 again.
            case SettingKind::Number:
                // The system reads the number as unsigned; the setting keeps its 32 bits as a signed value.
                settings.*key.field = static_cast<std::int32_t>(
                    GetPrivateProfileIntA(kSettingsSection, key.key, key.missingNumber, kSettingsFile));
                break;
        }
    }
}

void SaveSaverSettings(const SaverSettings& settings) {
    for (const SettingText& setting : SettingsTexts(settings)) {
        WritePrivateProfileStringA(kSettingsSection, setting.key, setting.text.c_str(), kSettingsFile);
    }
}

}  // namespace floxa::saver
