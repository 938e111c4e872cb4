/*
 * Fills a zeroed class record with the caller's values and a fixed style and cursor, then
 * registers it under its ANSI name, reporting success as a bool.
 */
#include "winui/windowclass_win32.h"

namespace floxa::ui {

bool RegisterWindowClass(HINSTANCE instance, const char* name, WNDPROC procedure, HICON icon, int stockBrush) {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(stockBrush));
    wc.lpszClassName = name;
    return RegisterClassA(&wc) != 0;
}

}  // namespace floxa::ui
