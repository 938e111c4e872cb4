// The player's settings dialog (resource 2004) and its about box.
#pragma once

#include <windows.h>

namespace floxa::player {

inline constexpr int kPlayerSettingsDialog = 2004;
inline constexpr int kScaleCombo = 1100;
inline constexpr int kPlayerSoundCheck = 1101;
inline constexpr int kTopLeftRadio = 1110;  // then top right, bottom left, bottom right, dragged
inline constexpr int kDraggedRadio = 1114;
inline constexpr int kTopmostCheck = 1120;

// Shows the player's settings; on OK, once the dialog has gone, writes them to the file and applies
// them to what plays; Cancel, Escape and the close box change nothing. Returns what the dialog ended with (IDOK,
// IDCANCEL, or -1 when it could not be made from the template in `resources`).
INT_PTR RunPlayerSettingsDialog(HINSTANCE resources, HWND owner);

INT_PTR CALLBACK PlayerSettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace floxa::player
