/*
 * Carries the player's settings between memory and the settings file, with the key table deciding
 * which rows are read or written.
 */
#include "player/settings_win32.h"

#include "winui/settingsfile_win32.h"

namespace floxa::player {

PlayerSettings LoadPlayerSettings() {
    PlayerSettings settings;
    // The load fills `settings` before the check runs: DRAGGED with X but no Y leaves bit 4 of the
    // mask 24 unset, so the place becomes Screen.
    SettleDraggedPlace(settings, settings::LoadSettings<PlayerSettings>(settings, kPlayerSection, kPlayerSettingKeys));
    return settings;
}

void SavePlayerSettings(const PlayerSettings& settings) {
    settings::SaveSettings<PlayerSettings>(settings, kPlayerSection, kPlayerSettingKeys);
}

void SaveDraggedPlace(const PlayerSettings& settings) {
    settings::SaveSettings(settings, kPlayerSection, kDraggedPlaceKeys);
}

}  // namespace floxa::player
