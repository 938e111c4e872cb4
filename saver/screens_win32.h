// The screens the saver shows on, as the system reports them: the virtual screen its full-screen
// window covers, and the monitors inside it in the window's coordinates with their scale factors.
#pragma once

#include <windows.h>

#include "saver/layout.h"

namespace floxa::saver {

// Every monitor's rectangle together, in screen coordinates; the desktop window's rectangle where
// the system reports no virtual screen.
RECT VirtualScreen();

// The full-screen window's monitors, each less the window's origin and scaled by its own DPI; the
// window as its one monitor when the system lists none. A preview child is its own one monitor at
// scale 1: it is a miniature of the screen inside the control panel.
ScreenLayout ReadScreens(HWND window, bool preview);

}  // namespace floxa::saver
