// Catches the message boxes that the thread shows while it lives: notes caption, text, owner and
// buttons once the box has set itself up, and answers each with OK so that nothing is left
// blocking. Open-file dialogs are answered too, unless `answerOpenDialogs` is false (another
// helper answers them): with the file set in `openAnswer`, or cancelled when it is empty. Every
// top-level dialog that sets itself up while the catcher lives counts as a box. `whileUp`, when
// set, runs while each box is up, inside the box's own loop, as anything the user does then would.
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
        initHook_ = SetWindowsHookExW(WH_CALLWNDPROCRET, InitHook, nullptr, GetCurrentThreadId());
    }
    ~DialogCatcher() {
        UnhookWindowsHookEx(hook_);
        UnhookWindowsHookEx(initHook_);
        current_ = nullptr;
    }
    DialogCatcher(const DialogCatcher&) = delete;
    DialogCatcher& operator=(const DialogCatcher&) = delete;

    std::vector<CaughtBox> boxes;
    std::wstring openAnswer;  // a name in any script
    bool answerOpenDialogs = true;
    int openDialogs = 0;
    void (*whileUp)(const CaughtBox& box) = nullptr;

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
    static bool IsDialog(HWND window) {
        wchar_t cls[16] = {};
        GetClassNameW(window, cls, 16);
        return std::wstring(cls) == L"#32770";  // the class of dialogs, message boxes among them
    }
    static bool IsOpenDialog(HWND window) { return IsDialog(window) && GetDlgItem(window, kFileNameCombo) != nullptr; }

    // A box is read when its WM_INITDIALOG has returned: before that, its text and buttons may not
    // be in place yet, however early the system activates it.
    static LRESULT CALLBACK InitHook(int code, WPARAM wp, LPARAM lp) {
        const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lp);
        if (code == HC_ACTION && current_ && call->message == WM_INITDIALOG && IsDialog(call->hwnd) &&
            !IsOpenDialog(call->hwnd) && !(GetWindowLongW(call->hwnd, GWL_STYLE) & WS_CHILD)) {
            const HWND window = call->hwnd;
            CaughtBox box{TextOf(window), L"", GetWindow(window, GW_OWNER), {}};
            EnumChildWindows(window, Child, reinterpret_cast<LPARAM>(&box));
            current_->boxes.push_back(box);
            PostMessageW(window, WM_COMMAND, IDOK, 0);
            if (current_->whileUp) current_->whileUp(box);
        }
        return CallNextHookEx(nullptr, code, wp, lp);
    }
    static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp) {
        if (code == HCBT_ACTIVATE && current_ && current_->answerOpenDialogs) {
            const HWND window = reinterpret_cast<HWND>(wp);
            if (IsOpenDialog(window)) {
                ++current_->openDialogs;
                if (current_->openAnswer.empty()) {
                    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
                } else {
                    SetDlgItemTextW(window, kFileNameCombo, current_->openAnswer.c_str());
                    PostMessageW(window, WM_COMMAND, IDOK, 0);
                }
            }
        }
        return CallNextHookEx(nullptr, code, wp, lp);
    }
    static inline DialogCatcher* current_ = nullptr;
    HHOOK hook_;
    HHOOK initHook_;
};

}  // namespace floxa
