#include "saver/settingsdialog.h"

#include "saver/settings_win32.h"
#include "winui/filedialog_win32.h"

namespace floxa::saver {
namespace {

void SetWaitEditable(HWND dialog, bool editable) {
    SendDlgItemMessageA(dialog, kWaitEdit, EM_SETREADONLY, editable ? FALSE : TRUE, 0);
}

bool IsChecked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }

void ShowSettings(HWND dialog) {
    SaverSettings settings;
    LoadSaverSettings(settings);
    SetDlgItemTextA(dialog, kFileNameEdit, settings.fileName.data());
    // Shown unsigned, so that a negative value in the file comes back unchanged after OK.
    SetDlgItemInt(dialog, kWaitEdit, static_cast<UINT>(settings.wait), FALSE);
    const bool custom = settings.waitUse != 0;
    CheckRadioButton(dialog, kHeaderWaitRadio, kCustomWaitRadio, custom ? kCustomWaitRadio : kHeaderWaitRadio);
    SetWaitEditable(dialog, custom);
    CheckDlgButton(dialog, kSoundCheck, settings.sound == 1 ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemInt(dialog, kFigureCountEdit, static_cast<UINT>(settings.figureCount), FALSE);
}

// Reads the controls into a fresh record and writes it. Text that is no unsigned number reads as 0.
void SaveControls(HWND dialog) {
    SaverSettings settings;
    GetDlgItemTextA(dialog, kFileNameEdit, settings.fileName.data(), kFileNameSize);
    settings.fileName.back() = '\0';
    settings.wait = static_cast<std::int32_t>(GetDlgItemInt(dialog, kWaitEdit, nullptr, FALSE));
    settings.waitUse = IsChecked(dialog, kHeaderWaitRadio) ? 0 : IsChecked(dialog, kCustomWaitRadio) ? 1 : 0;
    settings.sound = IsChecked(dialog, kSoundCheck) ? 1 : 0;
    settings.figureCount = static_cast<std::int32_t>(GetDlgItemInt(dialog, kFigureCountEdit, nullptr, FALSE));
    SaveSaverSettings(settings);
}

// The picked path goes into the edit only; it reaches the file when the user then presses OK.
void Browse(HWND dialog) {
    char file[ui::kChosenFileSize];
    if (ui::ChooseAnimationFile(dialog, file)) SetDlgItemTextA(dialog, kFileNameEdit, file);
}

INT_PTR Command(HWND dialog, WPARAM wParam) {
    switch (LOWORD(wParam)) {
        case IDOK:
            SaveControls(dialog);
            EndDialog(dialog, static_cast<INT_PTR>(wParam));
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, static_cast<INT_PTR>(wParam));
            return TRUE;
        case kBrowseButton:
            Browse(dialog);
            return TRUE;
        case kHeaderWaitRadio:
        case kCustomWaitRadio:
            // The wait can be typed as soon as the custom wait is chosen, not only after the
            // dialog has been closed with OK and opened again.
            SetWaitEditable(dialog, IsChecked(dialog, kCustomWaitRadio));
            return TRUE;
    }
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            ShowSettings(dialog);
            return TRUE;
        case WM_COMMAND:
            return Command(dialog, wParam);
    }
    return FALSE;
}

}  // namespace floxa::saver
