#include "saver/screens_win32.h"

#include "winui/dpi_win32.h"

namespace floxa::saver {
namespace {

struct Gathering {
    ScreenLayout* layout;
    POINT origin;
};

BOOL CALLBACK AddOne(HMONITOR monitor, HDC, LPRECT rect, LPARAM data) {
    Gathering& g = *reinterpret_cast<Gathering*>(data);
    const PlacementArea r{rect->left - g.origin.x, rect->top - g.origin.y, rect->right - g.origin.x,
                          rect->bottom - g.origin.y};
    return AppendMonitor(*g.layout, r, ui::MonitorScale(monitor)) ? TRUE : FALSE;  // 16 are plenty
}

}  // namespace

RECT VirtualScreen() {
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int cx = GetSystemMetrics(SM_CXVIRTUALSCREEN), cy = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    RECT screen{x, y, x + cx, y + cy};
    if (cx <= 0 || cy <= 0) GetWindowRect(GetDesktopWindow(), &screen);
    return screen;
}

ScreenLayout ReadScreens(HWND window, bool preview) {
    RECT r;
    if (preview) {
        GetClientRect(window, &r);
        return OneMonitor({r.left, r.top, r.right, r.bottom});
    }
    // Painting takes the window's own coordinates, whose corner is the virtual screen's, which
    // lies left of or above the main monitor's corner when a monitor stands there.
    GetWindowRect(window, &r);
    const PlacementArea own{0, 0, r.right - r.left, r.bottom - r.top};
    ScreenLayout layout;
    layout.window = own;
    Gathering g{&layout, {r.left, r.top}};
    EnumDisplayMonitors(nullptr, nullptr, AddOne, reinterpret_cast<LPARAM>(&g));
    if (layout.count == 0) {
        return OneMonitor(own, ui::MonitorScale(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY)));
    }
    return layout;
}

}  // namespace floxa::saver
