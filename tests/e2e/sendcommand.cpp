// Sends a running program's window what its menu or the system would send it, from outside:
//   sendcommand CLASS syscommand ID    posts WM_SYSCOMMAND with the item's id
//   sendcommand CLASS close            posts WM_CLOSE, as the system menu's close does
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const bool syscommand = argc == 4 && std::strcmp(argv[2], "syscommand") == 0;
    const bool close = argc == 3 && std::strcmp(argv[2], "close") == 0;
    if (!syscommand && !close) {
        std::fputs("usage: sendcommand CLASS syscommand ID | sendcommand CLASS close\n", stderr);
        return 2;
    }
    HWND window = FindWindowA(argv[1], nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "sendcommand: no window of class %s\n", argv[1]);
        return 1;
    }
    const BOOL posted = syscommand ? PostMessageA(window, WM_SYSCOMMAND, std::strtoul(argv[3], nullptr, 10), 0)
                                   : PostMessageA(window, WM_CLOSE, 0, 0);
    return posted ? 0 : 1;
}
