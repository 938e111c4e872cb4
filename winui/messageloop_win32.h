// The one message loop of each program's one thread.
#pragma once

#include <windows.h>

namespace floxa::ui {

// Gets and dispatches every message of the thread, translated, until WM_QUIT, and returns its
// wParam, the program's exit code. GetMessageA's failure (-1) ends the loop too, returning 0:
// a test for non-zero would spin on the failing call for ever.
int RunMessageLoop();

}  // namespace floxa::ui
