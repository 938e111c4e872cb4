// The saver's settings in the private profile file "FLOXA.INI", section "ScreenSaver".
#pragma once

#include "saver/settings.h"

namespace floxa::saver {

// Fills every field from the file, in the order of its keys, with the defaults for missing keys;
// a missing or unreadable file gives the defaults throughout.
void LoadSaverSettings(SaverSettings& settings);

// Writes every key in its order; the system creates the file or the section when needed. A
// failed write goes unnoticed: the settings have nowhere else to go.
void SaveSaverSettings(const SaverSettings& settings);

}  // namespace floxa::saver
