// Catches the message boxes that the thread shows while it lives: notes caption, text, owner and
// buttons, and answers each with its first button so that nothing is left blocking. Open-file
// dialogs are answered too: with the file set in `openAnswer`, or cancelled when it is empty.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace floxa {

struct CaughtBox {
    std::wstring caption;
    std::wstring text;
    HWND owner;
    std::vector<std::wstring> buttons;
};

class DialogCatcher {
public:
    DialogCatcher() {
        current_ = this;
        hook_ = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());
    }
    ~DialogCatcher() {
        UnhookWindowsHookEx(hook_);
        current_ = nullptr;
    }
    DialogCatcher(const DialogCatcher&) = delete;
    DialogCatcher& operator=(const DialogCatcher&) = delete;

    std::vector<CaughtBox> boxes;
    std::string openAnswer;
    int openDialogs = 0;

private:
    static constexpr int kFileNameCombo = 0x47c;  // cmb13, the file name of the open dialog

    static std::wstring TextOf(HWND window) {
        wchar_t text[1024] = {};
        GetWindowTextW(window, text, 1024);
        return text;
    }
    static BOOL CALLBACK Child(HWND child, LPARAM lp) {
        auto& box = *reinterpret_cast<CaughtBox*>(lp);
        wchar_t cls[64] = {};
        GetClassNameW(child, cls, 64);
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        if (_wcsicmp(cls, L"Button") == 0) {
            box.buttons.push_back(TextOf(child));
        } else if (_wcsicmp(cls, L"Static") == 0 && (style & SS_TYPEMASK) != SS_ICON && box.text.empty()) {
            box.text = TextOf(child);
        }
        return TRUE;
    }
    static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp) {
        if (code == HCBT_ACTIVATE && current_) {
            const HWND window = reinterpret_cast<HWND>(wp);
            wchar_t cls[16] = {};
            GetClassNameW(window, cls, 16);
            if (std::wstring(cls) == L"#32770" && GetDlgItem(window, kFileNameCombo) != nullptr) {
                ++current_->openDialogs;
                if (current_->openAnswer.empty()) {
                    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
                } else {
                    SetDlgItemTextA(window, kFileNameCombo, current_->openAnswer.c_str());
                    PostMessageW(window, WM_COMMAND, IDOK, 0);
                }
            } else if (std::wstring(cls) == L"#32770") {  // the dialog class that message boxes use
                CaughtBox box{TextOf(window), L"", GetWindow(window, GW_OWNER), {}};
                EnumChildWindows(window, Child, reinterpret_cast<LPARAM>(&box));
                current_->boxes.push_back(box);
                PostMessageW(window, WM_COMMAND, IDOK, 0);
            }
        }
        return CallNextHookEx(nullptr, code, wp, lp);
    }
    static inline DialogCatcher* current_ = nullptr;
    HHOOK hook_;
};

}  // namespace floxa
