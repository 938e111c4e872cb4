// Runs the settings dialog for real in this process, on the resources built into FLXSCRS.SCR, as
// the program's entry runs it, and drives it from inside its own modal loop as a user would.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "saver/settingsdialog.h"

namespace floxa::saver::test {

// The built program, by its Unix path, which Wine reaches through drive Z:.
inline const std::string kProgram = std::string("Z:") + FLXSCRS_PATH;

inline constexpr int kOpenFileNameCombo = 0x47c;  // cmb13 of the open dialog
inline constexpr int kOpenFilterCombo = 0x470;    // cmb1
inline constexpr UINT kGiveUpMs = 20000;

inline std::string Text(HWND dialog, int control) {
    char text[1024] = {};
    GetDlgItemTextA(dialog, control, text, sizeof text);
    return text;
}

inline bool Checked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }

inline bool ReadOnly(HWND dialog, int control) {
    return (GetWindowLongA(GetDlgItem(dialog, control), GWL_STYLE) & ES_READONLY) != 0;
}

inline void Click(HWND dialog, int control) { SendMessageA(GetDlgItem(dialog, control), BM_CLICK, 0, 0); }

// Runs the settings dialog modally and, once it is up, calls `script` with it from inside the
// dialog's own message loop. The script ends the dialog; if it does not, the dialog is ended with
// -2 after a while, so that a fault cannot hang the test. Open-file dialogs that the script brings
// up are answered with `openAnswer`, or cancelled when it is empty.
//
// The dialogs are found by a thread timer that looks at this thread's windows, rather than by
// their activation: other programs' windows on the same display can keep activation away from a
// dialog or take it and give it back, while the timer fires inside whichever modal loop is running
// and so only once that dialog is fully set up.
class DialogRun {
public:
    std::function<void(HWND)> script;
    std::wstring openAnswer;  // a name in any script
    int openDialogs = 0;
    std::string openInitialName, openFilter;
    int filterCount = 0;

    INT_PTR Run() {
        module_ = LoadLibraryExA(kProgram.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        EXPECT_NE(module_, nullptr) << kProgram;
        if (module_ == nullptr) return -3;
        current_ = this;
        const UINT_PTR look = SetTimer(nullptr, 0, 10, Look);
        const UINT_PTR giveUp = SetTimer(nullptr, 0, kGiveUpMs, GiveUp);
        const INT_PTR result = RunSettingsDialog(module_);
        KillTimer(nullptr, look);
        KillTimer(nullptr, giveUp);
        current_ = nullptr;
        FreeLibrary(module_);
        return result;
    }

private:
    struct Found {
        HWND settings = nullptr, open = nullptr;
    };
    static BOOL CALLBACK Visit(HWND window, LPARAM lp) {
        Found& found = *reinterpret_cast<Found*>(lp);
        if (!IsWindowVisible(window)) return TRUE;
        if (GetDlgItem(window, kOpenFileNameCombo) != nullptr) found.open = window;
        if (GetDlgItem(window, SAVER_FIGURE_COUNT_EDIT) != nullptr) found.settings = window;
        return TRUE;
    }
    static void CALLBACK Look(HWND, UINT, UINT_PTR, DWORD) {
        DialogRun& run = *current_;
        Found found;
        EnumThreadWindows(GetCurrentThreadId(), Visit, reinterpret_cast<LPARAM>(&found));
        if (found.open != nullptr && found.open != run.openDialog_) {
            run.openDialog_ = found.open;
            run.Answer(found.open);
        } else if (found.settings != nullptr && run.dialog_ == nullptr) {
            run.dialog_ = found.settings;
            if (run.script) run.script(found.settings);  // its own modal loops run this timer again
        }
    }
    static void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD) {
        ADD_FAILURE() << "the dialog was still open after " << kGiveUpMs << " ms";
        if (current_->openDialog_ != nullptr) EndDialog(current_->openDialog_, IDCANCEL);
        if (current_->dialog_ != nullptr) EndDialog(current_->dialog_, -2);
    }
    void Answer(HWND window) {
        ++openDialogs;
        char text[1024] = {};
        GetDlgItemTextA(window, kOpenFileNameCombo, text, sizeof text);
        openInitialName = text;
        filterCount = static_cast<int>(SendDlgItemMessageA(window, kOpenFilterCombo, CB_GETCOUNT, 0, 0));
        text[0] = '\0';
        SendDlgItemMessageA(window, kOpenFilterCombo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
        openFilter = text;
        if (openAnswer.empty()) {
            PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        } else {
            SetDlgItemTextW(window, kOpenFileNameCombo, openAnswer.c_str());
            PostMessageA(window, WM_COMMAND, IDOK, 0);
        }
    }

    static inline DialogRun* current_ = nullptr;
    HMODULE module_ = nullptr;
    HWND dialog_ = nullptr, openDialog_ = nullptr;
};

}  // namespace floxa::saver::test
