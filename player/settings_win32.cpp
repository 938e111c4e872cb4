/*
 * Carries the settings between the private profile file and a PlayerSettings one key at a time,
 * walking the key and text arrays that the platform-free rules return.
 */
#include "player/settings_win32.h"

#include <windows.h>

#include "saver/settings.h"

namespace floxa::player {

PlayerSettings LoadPlayerSettings() {
    PlayerSettings settings;
    // The array is built once, from the defaults, before any key is read; only its keys and their
    // order matter here.
    for (const PlayerSettingText& key : PlayerSettingsTexts(settings)) {
        char text[kPlayerTextSize] = {};
        GetPrivateProfileStringA(kPlayerSection, key.key, "", text, sizeof text, saver::kSettingsFile);
        ReadPlayerSetting(settings, key.key, std::string_view(text, sizeof text));
    }
    return settings;
}

void SavePlayerSettings(const PlayerSettings& settings) {
    for (const PlayerSettingText& key : PlayerSettingsTexts(settings)) {
        WritePrivateProfileStringA(kPlayerSection, key.key, key.text.c_str(), saver::kSettingsFile);
    }
}

void SaveDraggedPlace(std::int32_t x, std::int32_t y) {
    for (const PlayerSettingText& key : DraggedPlaceTexts(x, y)) {
        WritePrivateProfileStringA(kPlayerSection, key.key, key.text.c_str(), saver::kSettingsFile);
    }
}

}  // namespace floxa::player
