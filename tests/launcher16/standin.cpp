// Stands in for FLXSCRS.SCR in the launcher's tests. It appends the command line it was started
// with, as the system passed it, to received.txt beside itself, one line a start. Then it runs a
// message loop for a moment before it ends: the 16-bit side waits until a program it started
// reaches one, and one that never does can leave that side hanging.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr UINT kLoopMilliseconds = 500;

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 1;
    char* name = std::strrchr(path, '\\');
    if (name == nullptr || static_cast<size_t>(name + 1 - path) + sizeof "received.txt" > MAX_PATH) return 1;
    std::strcpy(name + 1, "received.txt");
    if (FILE* out = std::fopen(path, "ab")) {
        std::fprintf(out, "%s\n", GetCommandLineA());
        std::fclose(out);
    }
    SetTimer(nullptr, 0, kLoopMilliseconds, nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER) break;
        DispatchMessageA(&message);
    }
    return 0;
}
