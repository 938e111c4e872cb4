// Catches the message boxes that the thread shows while it lives: notes caption, text, owner and
// buttons, and answers each with its first button so that nothing is left blocking.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace floxa {

// One message box as it stood when it was activated; owner is null for a box shown without one.
struct CaughtBox {
    std::wstring caption;
    std::wstring text;
    HWND owner;
    std::vector<std::wstring> buttons;
};

class MessageBoxCatcher {
public:
    MessageBoxCatcher() {
        // A hook procedure is given no pointer of the caller's, so it finds the catcher through
        // this static; it must be set before the hook can run, and it holds one catcher at a time.
        current_ = this;
        hook_ = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());
    }
    ~MessageBoxCatcher() {
        UnhookWindowsHookEx(hook_);
        current_ = nullptr;
    }
    MessageBoxCatcher(const MessageBoxCatcher&) = delete;
    MessageBoxCatcher& operator=(const MessageBoxCatcher&) = delete;

    std::vector<CaughtBox> boxes;

private:
    static std::wstring TextOf(HWND window) {
        wchar_t text[1024] = {};
        GetWindowTextW(window, text, 1024);
        return text;
    }
    // Called for each child window of the box; returning TRUE keeps the enumeration going.
    static BOOL CALLBACK Child(HWND child, LPARAM lp) {
        auto& box = *reinterpret_cast<CaughtBox*>(lp);
        wchar_t cls[64] = {};
        GetClassNameW(child, cls, 64);
        const std::wstring name = cls;
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        if (_wcsicmp(cls, L"Button") == 0) {
            // The type bits are masked out before comparing because SS_ICON is a value, not a
            // flag. The icon is passed over, and the first static with any text wins.
            box.buttons.push_back(TextOf(child));
        } else if (_wcsicmp(cls, L"Static") == 0 && (style & SS_TYPEMASK) != SS_ICON && box.text.empty()) {
            box.text = TextOf(child);
        }
        return TRUE;
    }
    static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp) {
        // By activation the box's children exist, so their texts can be read.
        if (code == HCBT_ACTIVATE && current_) {
            const HWND window = reinterpret_cast<HWND>(wp);
            wchar_t cls[16] = {};
            GetClassNameW(window, cls, 16);
            if (std::wstring(cls) == L"#32770") {  // the dialog class that message boxes use
                CaughtBox box{TextOf(window), L"", GetWindow(window, GW_OWNER), {}};
                EnumChildWindows(window, Child, reinterpret_cast<LPARAM>(&box));
                current_->boxes.push_back(box);
                // Posted, not sent: the box is still being activated, and takes the answer once
                // its own message loop runs.
                PostMessageW(window, WM_COMMAND, IDOK, 0);
            }
        }
        return CallNextHookEx(nullptr, code, wp, lp);
    }
    static inline MessageBoxCatcher* current_ = nullptr;
    HHOOK hook_;
};

}  // namespace floxa
