#include "winui/dpi_win32.h"

#include "anim/scale.h"

namespace floxa::ui {

namespace {

// GetDpiForMonitor's signature; MDT_EFFECTIVE_DPI (0) is the DPI the user chose for that monitor,
// the one a per-monitor-aware program is meant to scale by.
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int kEffectiveDpi = 0;

GetDpiForMonitorFn FindGetDpiForMonitor() {
    // Loaded once and kept: the library stays for the program's life, as the system's own do.
    static const GetDpiForMonitorFn found = [] {
        HMODULE shcore = LoadLibraryA("shcore.dll");
        if (shcore == nullptr) return GetDpiForMonitorFn{nullptr};
        return reinterpret_cast<GetDpiForMonitorFn>(
            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
    }();
    return found;
}

UINT ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

}  // namespace

UINT MonitorDpi(HMONITOR monitor) {
    if (monitor != nullptr) {
        if (const GetDpiForMonitorFn getDpi = FindGetDpiForMonitor()) {
            UINT x = 0;
            UINT y = 0;
            if (SUCCEEDED(getDpi(monitor, kEffectiveDpi, &x, &y)) && x > 0) return x;
        }
    }
    return ScreenDpi();
}

int MonitorScale(HMONITOR monitor) { return ScaleForDpi(MonitorDpi(monitor)); }

}  // namespace floxa::ui
