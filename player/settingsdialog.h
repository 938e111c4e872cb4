// The player's settings dialog (PLAYER_SETTINGS_DIALOG, its controls' ids in
// player/settingsdialogids.h) and its about box (player/aboutboxids.h).
#pragma once

#include <windows.h>

#include "player/settingsdialogids.h"

namespace floxa::player {

inline constexpr int kPlayerSettingsDialog = PLAYER_SETTINGS_DIALOG;
inline constexpr int kScaleCombo = PLAYER_SCALE_COMBO;
inline constexpr int kPlayerSoundCheck = PLAYER_SOUND_CHECK;
inline constexpr int kTopLeftRadio = PLAYER_TOP_LEFT_RADIO;  // then top right, bottom left, bottom right, dragged
inline constexpr int kDraggedRadio = PLAYER_DRAGGED_RADIO;
inline constexpr int kTopmostCheck = PLAYER_TOPMOST_CHECK;

// Shows the player's settings; on OK, once the dialog has gone, writes them to the file and applies
// them to what plays; Cancel, Escape and the close box change nothing. Returns what the dialog ended with (IDOK,
// IDCANCEL, or -1 when it could not be made from the template in `resources`).
INT_PTR RunPlayerSettingsDialog(HINSTANCE resources, HWND owner);

INT_PTR CALLBACK PlayerSettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The about box: the program's icon, name and version, and what each item of the icon's menu
// does, owned by `owner`; from the template in `resources`. Counted as a box while it is up
// (winui/boxes_win32.h).
INT_PTR RunAboutBox(HINSTANCE resources, HWND owner);

}  // namespace floxa::player
