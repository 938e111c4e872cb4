// What a program's window says, read from outside as a screen reader would, for the tests that
// walk a program through its pages:
//   windowtexts TITLE_START               prints the text of every visible control of the first
//                                         visible top-level window whose title starts so, a line
//                                         each, in UTF-8
//   windowtexts TITLE_START click TEXT    presses the visible button whose text is TEXT
// Exits 1 when there is no such window or button. Texts may be in any script: the command line is
// read wide.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::wstring TextOf(HWND window) {
    wchar_t text[4096];
    const int length = GetWindowTextW(window, text, static_cast<int>(std::size(text)));
    return std::wstring(text, length > 0 ? length : 0);
}

struct Search {
    const wchar_t* want;
    HWND found = nullptr;
};

BOOL CALLBACK FindTop(HWND window, LPARAM lp) {
    auto* search = reinterpret_cast<Search*>(lp);
    const std::wstring title = TextOf(window);
    if (IsWindowVisible(window) && title.compare(0, std::wcslen(search->want), search->want) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK FindControl(HWND window, LPARAM lp) {
    auto* search = reinterpret_cast<Search*>(lp);
    if (IsWindowVisible(window) && TextOf(window) == search->want) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK Print(HWND window, LPARAM) {
    const std::wstring text = TextOf(window);
    if (!IsWindowVisible(window) || text.empty()) return TRUE;
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                         nullptr);
    std::string utf8(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
    return TRUE;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || (argc != 2 && !(argc == 4 && std::wcscmp(argv[2], L"click") == 0))) {
        std::fputs("usage: windowtexts TITLE_START [click TEXT]\n", stderr);
        return 2;
    }
    Search top{argv[1]};
    EnumWindows(FindTop, reinterpret_cast<LPARAM>(&top));
    if (top.found == nullptr) {
        std::fputs("windowtexts: no such window\n", stderr);
        return 1;
    }
    if (argc == 2) {
        EnumChildWindows(top.found, Print, 0);
        return 0;
    }
    Search button{argv[3]};
    EnumChildWindows(top.found, FindControl, reinterpret_cast<LPARAM>(&button));
    if (button.found == nullptr) {
        std::fputs("windowtexts: no such button\n", stderr);
        return 1;
    }
    DWORD_PTR result = 0;
    SendMessageTimeoutW(button.found, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 10000, &result);
    return 0;
}
