#include "saver/settings_win32.h"

#include <windows.h>

namespace floxa::saver {

void LoadSaverSettings(SaverSettings& settings) {
    GetPrivateProfileStringA(kSettingsSection, kFileNameKey, kDefaultFileName, settings.fileName.data(),
                             kFileNameSize, kSettingsFile);
    settings.fileName.back() = '\0';
    char text[kChoiceTextSize] = {};
    GetPrivateProfileStringA(kSettingsSection, kWaitUseKey, kDefaultWaitUse, text, sizeof text, kSettingsFile);
    settings.waitUse = WaitUseFromText(std::string_view(text, sizeof text));
    // The system reads the number as unsigned; the setting keeps its 32 bits as a signed value.
    settings.wait = static_cast<std::int32_t>(GetPrivateProfileIntA(kSettingsSection, kWaitKey, kDefaultWait, kSettingsFile));
    GetPrivateProfileStringA(kSettingsSection, kSoundKey, kDefaultSound, text, sizeof text, kSettingsFile);
    settings.sound = SoundFromText(std::string_view(text, sizeof text));
    settings.figureCount =
        static_cast<std::int32_t>(GetPrivateProfileIntA(kSettingsSection, kFigureCountKey, kDefaultFigureCount, kSettingsFile));
}

void SaveSaverSettings(const SaverSettings& settings) {
    for (const SettingText& setting : SettingsTexts(settings)) {
        WritePrivateProfileStringA(kSettingsSection, setting.key, setting.text.c_str(), kSettingsFile);
    }
}

}  // namespace floxa::saver
