// Stands in for the Screen Saver control panel's preview: shows a small window, prints its handle
// as the control panel passes it to "/p", and after the given milliseconds prints what it holds
// ("child CLASS WIDTH HEIGHT" for each child window, or "no child") and closes; with "exit" it
// ends there without closing its window, as a host that dies does. "previewhost desktop" prints
// the handles of the desktop window and of the shell's, which are no preview window.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

BOOL CALLBACK Report(HWND child, LPARAM found) {
    char cls[64] = {};
    GetClassNameA(child, cls, sizeof cls);
    RECT r;
    GetClientRect(child, &r);
    std::printf("child %s %ld %ld\n", cls, r.right, r.bottom);
    *reinterpret_cast<bool*>(found) = true;
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    const bool dies = argc == 3 && std::strcmp(argv[2], "exit") == 0;
    if (argc == 2 && std::strcmp(argv[1], "desktop") == 0) {
        std::printf("desktop %lu shell %lu\n", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(GetDesktopWindow())),
                    static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(GetShellWindow())));
        return 0;
    }
    if (argc != 2 && !dies) {
        std::fputs("usage: previewhost MILLISECONDS [exit] | previewhost desktop\n", stderr);
        return 2;
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "FloxaPreviewHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, wc.lpszClassName, "preview host", WS_POPUP | WS_VISIBLE, 300, 200, 152, 112,
                                nullptr, nullptr, wc.hInstance, nullptr);
    if (host == nullptr) return 1;
    RECT client;
    GetClientRect(host, &client);
    std::printf("window %lu %ld %ld\n", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(host)), client.right,
                client.bottom);
    std::fflush(stdout);
    const DWORD until = GetTickCount() + static_cast<DWORD>(std::atoi(argv[1]));
    MSG msg;
    while (GetTickCount() < until) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(5);
    }
    bool found = false;
    EnumChildWindows(host, Report, reinterpret_cast<LPARAM>(&found));
    if (!found) std::puts("no child");
    std::fflush(stdout);
    if (dies) ExitProcess(0);
    DestroyWindow(host);
    return 0;
}
