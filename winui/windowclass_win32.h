// The window classes of both programs differ only in name, procedure, icon and background.
#pragma once

#include <windows.h>

namespace floxa::ui {

// Registers a class with CS_HREDRAW | CS_VREDRAW, no extra bytes, the arrow cursor, no menu and the
// given stock brush (BLACK_BRUSH, WHITE_BRUSH). False when the system refuses it.
bool RegisterWindowClass(HINSTANCE instance, const char* name, WNDPROC procedure, HICON icon, int stockBrush);

}  // namespace floxa::ui
