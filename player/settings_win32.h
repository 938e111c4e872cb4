// The player's settings in the private profile file "FLOXA.INI" (the saver's), section "Player".
#pragma once

#include "player/settings.h"

namespace floxa::player {

// Every key from the file; missing keys, bad values and a missing file give the defaults.
PlayerSettings LoadPlayerSettings();

// Writes the six keys; a failed write goes unnoticed, as the saver's does.
void SavePlayerSettings(const PlayerSettings& settings);

// Writes only the place and its numbers, where a drag left the window, so that the next start
// stands there too.
void SaveDraggedPlace(const PlayerSettings& settings);

}  // namespace floxa::player
