/*
 * Hands the same key table to loading and saving, so a row added there takes effect both ways.
 */
#include "saver/settings_win32.h"

#include "winui/settingsfile_win32.h"

namespace floxa::saver {

void LoadSaverSettings(SaverSettings& s) {
    settings::LoadSettings<SaverSettings>(s, kSettingsSection, kSettingKeys);
}

void SaveSaverSettings(const SaverSettings& s) {
    settings::SaveSettings<SaverSettings>(s, kSettingsSection, kSettingKeys);
}

}  // namespace floxa::saver
