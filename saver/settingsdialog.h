// The settings dialog (SAVER_SETTINGS_DIALOG, its controls' ids in saver/resourceids.h): shows the
// settings file's values in its controls and writes them back on OK.
#pragma once

#include <windows.h>

#include "saver/resourceids.h"

namespace floxa::saver {

// The dialog keeps nothing between messages: the controls hold the values, and each message that
// needs the settings reads or builds a fresh record. Ends with 1 for OK (after saving) and 2 for
// Cancel, Escape or the close box (saving nothing); OK on a file name that the settings cannot
// keep says so and leaves the dialog open.
INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the dialog modally from the template in `resources`, with no owner; returns what it ended
// with (-1 when it could not be created).
INT_PTR RunSettingsDialog(HINSTANCE resources);

}  // namespace floxa::saver
