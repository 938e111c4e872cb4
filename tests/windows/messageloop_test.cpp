// The programs' one message loop: every message dispatched, key presses translated into their
// characters, and WM_QUIT's code handed back.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "winui/messageloop_win32.h"

namespace {

std::vector<UINT> seen;

LRESULT CALLBACK Note(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP || message == WM_KEYDOWN || message == WM_CHAR) seen.push_back(message);
    if (message == WM_APP) PostQuitMessage(static_cast<int>(wParam));
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(MessageLoop, DispatchesTranslatesAndGivesBackTheQuitCode) {
    WNDCLASSA c{};
    c.lpfnWndProc = Note;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "FloxaLoopTest";
    ASSERT_NE(RegisterClassA(&c), 0);
    const HWND window = CreateWindowExA(0, c.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                        c.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    // The key as the system posts it: the loop's TranslateMessage adds its character.
    PostMessageA(window, WM_KEYDOWN, 'A', MAKELPARAM(1, MapVirtualKeyA('A', MAPVK_VK_TO_VSC)));
    PostMessageA(window, WM_APP, 7, 0);
    EXPECT_EQ(floxa::ui::RunMessageLoop(), 7);
    // The character comes behind what was queued before it; the quit waits for the queue to empty.
    EXPECT_EQ(seen, (std::vector<UINT>{WM_KEYDOWN, WM_APP, WM_CHAR}));
    DestroyWindow(window);
}

}  // namespace
