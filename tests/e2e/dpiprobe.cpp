// Says what a program sees of the screen's DPI, one `name: value` a line: the screen DC's
// LOGPIXELSX, the primary monitor's DPI as the programs ask for it, the factor they grow by,
// whether the system counts the program as DPI-aware, and the dpiAware setting of the activation
// context the loader made from the program's manifest (empty without one). It carries the
// programs' manifest.
#include <windows.h>

#include <cstdio>
#include <string>

#include "winui/dpi_win32.h"

namespace {

// The awareness of this thread: 0 unaware, 1 system aware, 2 per monitor; -1 where the system has
// no such call (before Windows 10), looked up at run time for that reason.
int ThreadAwareness() {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    using GetContextFn = DPI_AWARENESS_CONTEXT(WINAPI*)();
    using GetAwarenessFn = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
    const auto getContext = reinterpret_cast<GetContextFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
    const auto getAwareness = reinterpret_cast<GetAwarenessFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
    if (getContext == nullptr || getAwareness == nullptr) return -1;
    return static_cast<int>(getAwareness(getContext()));
}

// The loader's reading of the running program's own manifest: the process default context.
std::string ManifestDpiAware() {
    wchar_t value[64] = {};
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, nullptr, L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware",
                              value, 64, &written)) {
        return "";
    }
    char narrow[64] = {};
    WideCharToMultiByte(CP_ACP, 0, value, -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}

}  // namespace

int main() {
    HDC screen = GetDC(nullptr);
    const int logPixels = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    std::printf("logpixels: %d\n", logPixels);
    std::printf("monitordpi: %u\n", floxa::ui::MonitorDpi(primary));
    std::printf("scale: %d\n", floxa::ui::MonitorScale(primary));
    std::printf("aware: %d\n", IsProcessDPIAware() ? 1 : 0);
    std::printf("awareness: %d\n", ThreadAwareness());
    std::printf("manifestdpiaware: %s\n", ManifestDpiAware().c_str());
    return 0;
}
