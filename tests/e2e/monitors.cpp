// Prints the screens as a Windows program sees them, for the tests across monitors to say what
// Wine made of the X display: one "virtual X Y WIDTH HEIGHT" line, then one
// "monitor LEFT TOP RIGHT BOTTOM" line a monitor in the order the system lists them.
#include <windows.h>

#include <cstdio>

namespace {

BOOL CALLBACK PrintOne(HMONITOR, HDC, LPRECT r, LPARAM) {
    std::printf("monitor %ld %ld %ld %ld\n", r->left, r->top, r->right, r->bottom);
    return TRUE;
}

}  // namespace

int main() {
    std::printf("virtual %d %d %d %d\n", GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    return EnumDisplayMonitors(nullptr, nullptr, PrintOne, 0) ? 0 : 1;
}
