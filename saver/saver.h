// The screen saver program: its entry decides between the settings dialog and the saver window.
#pragma once

#include <windows.h>

namespace floxa::saver {

// The saver proper: the full-screen window and its message loop. Returns the exit code.
int RunSaverWindow(HINSTANCE instance, int show);

}  // namespace floxa::saver
