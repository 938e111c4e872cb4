// Sends a running program's window what its menu or the system would send it, from outside:
//   sendcommand CLASS syscommand ID    posts WM_SYSCOMMAND with the item's id
//   sendcommand CLASS close            posts WM_CLOSE, as the system menu's close does
//   sendcommand CLASS open FILE        chooses item 200 and answers the open dialog with FILE,
//                                      as a user picking the file would; FILE may be in any script
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kFileNameCombo = 0x47c;  // cmb13, the open dialog's file name

struct Search {
    HWND dialog = nullptr;
};

BOOL CALLBACK FindOpenDialog(HWND window, LPARAM lp) {
    char cls[16] = {};
    GetClassNameA(window, cls, sizeof cls);
    if (std::strcmp(cls, "#32770") == 0 && GetDlgItem(window, kFileNameCombo) != nullptr && IsWindowVisible(window)) {
        reinterpret_cast<Search*>(lp)->dialog = window;
        return FALSE;
    }
    return TRUE;
}

bool Open(HWND window, const wchar_t* file) {
    if (!PostMessageA(window, WM_SYSCOMMAND, 200, 0)) return false;
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    Search search;
    for (int i = 0; i < 500 && search.dialog == nullptr; ++i) {
        Sleep(20);
        EnumThreadWindows(thread, FindOpenDialog, reinterpret_cast<LPARAM>(&search));
    }
    if (search.dialog == nullptr) {
        std::fputs("sendcommand: no open dialog came up\n", stderr);
        return false;
    }
    SetDlgItemTextW(search.dialog, kFileNameCombo, file);
    return PostMessageA(search.dialog, WM_COMMAND, IDOK, 0) != FALSE;
}

}  // namespace

int main(int argc, char** argv) {
    const bool syscommand = argc == 4 && std::strcmp(argv[2], "syscommand") == 0;
    const bool close = argc == 3 && std::strcmp(argv[2], "close") == 0;
    const bool open = argc == 4 && std::strcmp(argv[2], "open") == 0;
    if (!syscommand && !close && !open) {
        std::fputs("usage: sendcommand CLASS syscommand ID | sendcommand CLASS close | sendcommand CLASS open FILE\n",
                   stderr);
        return 2;
    }
    HWND window = FindWindowA(argv[1], nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "sendcommand: no window of class %s\n", argv[1]);
        return 1;
    }
    if (open) {
        // The name from the wide command line: main's argv holds it in the ANSI code page, which
        // may not be able to write it.
        int count = 0;
        wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
        const bool done = wide != nullptr && count == 4 && Open(window, wide[3]);
        LocalFree(wide);
        return done ? 0 : 1;
    }
    const BOOL posted = syscommand ? PostMessageA(window, WM_SYSCOMMAND, std::strtoul(argv[3], nullptr, 10), 0)
                                   : PostMessageA(window, WM_CLOSE, 0, 0);
    return posted ? 0 : 1;
}
