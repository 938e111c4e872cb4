#include "saver/settingsdialog.h"

#include <algorithm>
#include <string>

#include "saver/settings_win32.h"
#include "winui/boxes_win32.h"
#include "winui/filedialog_win32.h"
#include "winui/texts.h"

namespace floxa::saver {
namespace {

void SetWaitEditable(HWND dialog, bool editable) {
    SendDlgItemMessageA(dialog, SAVER_WAIT_EDIT, EM_SETREADONLY, editable ? FALSE : TRUE, 0);
}

bool IsChecked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }

void ShowSettings(HWND dialog) {
    SaverSettings settings;
    LoadSaverSettings(settings);
    for (const SettingKey& key : kSettingKeys) {
        switch (key.reading) {
            case Reading::Text: SetDlgItemTextA(dialog, key.control, (settings.*key.text).data()); break;
            case Reading::Choice: {
                const bool chosen = settings.*key.field == 1;
                if (key.otherControl == 0) {
                    CheckDlgButton(dialog, key.control, chosen ? BST_CHECKED : BST_UNCHECKED);
                } else {
                    CheckRadioButton(dialog, std::min(key.control, key.otherControl),
                                     std::max(key.control, key.otherControl), chosen ? key.control : key.otherControl);
                }
                break;
            }
            case Reading::Number:
                // Shown unsigned, so that a negative value in the file comes back unchanged after OK.
                SetDlgItemInt(dialog, key.control, static_cast<UINT>(settings.*key.field), FALSE);
                break;
            case Reading::Whole: break;  // the saver has no such key
        }
    }
    SetWaitEditable(dialog, IsChecked(dialog, SAVER_CUSTOM_WAIT_RADIO));
}

// Reads the controls into a fresh record and writes it. Text that is no unsigned number reads as 0;
// a choice is 1 only with its button checked and its other radio button not.
void SaveControls(HWND dialog) {
    SaverSettings settings;
    for (const SettingKey& key : kSettingKeys) {
        switch (key.reading) {
            case Reading::Text:
                GetDlgItemTextA(dialog, key.control, (settings.*key.text).data(), kFileNameSize);
                (settings.*key.text).back() = '\0';
                break;
            case Reading::Choice:
                settings.*key.field =
                    IsChecked(dialog, key.control) && !(key.otherControl != 0 && IsChecked(dialog, key.otherControl))
                        ? 1
                        : 0;
                break;
            case Reading::Number:
                settings.*key.field = static_cast<std::int32_t>(GetDlgItemInt(dialog, key.control, nullptr, FALSE));
                break;
            case Reading::Whole: break;
        }
    }
    SaveSaverSettings(settings);
}

// `name` in the ANSI code page, or false when it cannot be written there exactly. A character that
// the code page lacks would otherwise come out as '?' or as a look-alike (a best fit): a path to
// some other file, or to none, that nothing would report.
bool ToAnsi(const wchar_t* name, std::string& ansi) {
    // A code page of UTF-8 writes every name; it takes no best-fit flag and reports no default
    // character, but refuses what is no Unicode text (a lone surrogate).
    const bool utf8 = GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* const reportDefault = utf8 ? nullptr : &usedDefault;
    const int size = WideCharToMultiByte(CP_ACP, flags, name, -1, nullptr, 0, nullptr, reportDefault);
    if (size <= 0 || usedDefault) return false;
    ansi.assign(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(CP_ACP, flags, name, -1, ansi.data(), size, nullptr, reportDefault) != size || usedDefault)
        return false;
    ansi.pop_back();  // the terminator, which -1 counted
    return true;
}

// Why `name` cannot be kept in the settings, or null when it can, with its ANSI text in `ansi`.
// The file keeps ANSI text, as files written before rely on, so a name that the ANSI code page
// cannot write is refused; so is one longer than the settings hold, which saving would otherwise
// cut short without a word.
const wchar_t* WhyNotKept(const wchar_t* name, std::string& ansi) {
    if (!ToAnsi(name, ansi)) return ui::kNameNotKept;
    if (ansi.size() >= kFileNameSize) return ui::kNameTooLong;
    return nullptr;
}

// The picked path goes into the edit only; it reaches the file when the user then presses OK. A
// name the settings cannot keep is refused with a message and the edit keeps what it had.
void Browse(HWND dialog) {
    wchar_t picked[ui::kChosenFileSize];
    if (!ui::ChooseAnimationFile(dialog, picked)) return;
    std::string ansi;
    if (const wchar_t* why = WhyNotKept(picked, ansi)) {
        ui::ShowNameNotKept(dialog, why);
    } else {
        SetDlgItemTextA(dialog, SAVER_FILE_NAME_EDIT, ansi.c_str());
    }
}

// The edit is a wide control: it shows and takes any character, and under a code page with two
// bytes to a character 255 of them may be more than the settings hold. What cannot be kept as it
// reads is refused with the browse's message, and the dialog stays open on the edit.
bool FileNameIsKept(HWND dialog) {
    const HWND edit = GetDlgItem(dialog, SAVER_FILE_NAME_EDIT);
    std::wstring typed(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    typed.resize(static_cast<std::size_t>(GetWindowTextW(edit, typed.data(), static_cast<int>(typed.size()))));
    std::string ansi;
    const wchar_t* why = WhyNotKept(typed.c_str(), ansi);
    if (why == nullptr) return true;
    ui::ShowNameNotKept(dialog, why);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    return false;
}

INT_PTR Command(HWND dialog, WPARAM wParam) {
    switch (LOWORD(wParam)) {
        case IDOK:
            if (!FileNameIsKept(dialog)) return TRUE;
            SaveControls(dialog);
            EndDialog(dialog, static_cast<INT_PTR>(wParam));
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, static_cast<INT_PTR>(wParam));
            return TRUE;
        case SAVER_BROWSE_BUTTON:
            Browse(dialog);
            return TRUE;
        case SAVER_HEADER_WAIT_RADIO:
        case SAVER_CUSTOM_WAIT_RADIO:
            // The wait can be typed as soon as the custom wait is chosen, not only after the
            // dialog has been closed with OK and opened again.
            SetWaitEditable(dialog, IsChecked(dialog, SAVER_CUSTOM_WAIT_RADIO));
            return TRUE;
    }
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            // Typing stops where the settings end, rather than OK cutting the name short.
            SendDlgItemMessageW(dialog, SAVER_FILE_NAME_EDIT, EM_LIMITTEXT, kFileNameSize - 1, 0);
            ShowSettings(dialog);
            return TRUE;
        case WM_COMMAND:
            return Command(dialog, wParam);
    }
    return FALSE;
}

// Created through the wide call: the template's texts are UTF-16 and reach the controls as they
// are, where the ANSI call has them pass through the ANSI code page, which outside Japanese
// systems turns every one into question marks. The settings stay ANSI text all the same.
INT_PTR RunSettingsDialog(HINSTANCE resources) {
    return DialogBoxParamW(resources, MAKEINTRESOURCEW(SAVER_SETTINGS_DIALOG), nullptr, SettingsDialogProc, 0);
}

}  // namespace floxa::saver
