#include <windows.h>

#include "player/aboutboxids.h"
#include "player/settingsdialog.h"
#include "winui/boxes_win32.h"
#include "winui/texts.h"

namespace floxa::player {
namespace {

// The menu's items by the names the menu shows them with, the underlined letter included.
void ShowItemNames(HWND dialog) {
    const struct {
        int control;
        const wchar_t* name;
    } items[] = {{PLAYER_ABOUT_OPEN_ITEM, ui::kOpenItem},
                 {PLAYER_ABOUT_DANCE_ITEM, ui::kDanceItem},
                 {PLAYER_ABOUT_STOP_ITEM, ui::kStopItem},
                 {PLAYER_ABOUT_SETTINGS_ITEM, ui::kSettingsItem},
                 {PLAYER_ABOUT_HELP_ITEM, ui::kHelpItem}};
    for (const auto& item : items) SetDlgItemTextW(dialog, item.control, item.name);
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            const auto resources = reinterpret_cast<HINSTANCE>(lParam);
            SendDlgItemMessageW(dialog, PLAYER_ABOUT_ICON, STM_SETICON,
                                reinterpret_cast<WPARAM>(LoadIconA(resources, MAKEINTRESOURCEA(5))), 0);
            ShowItemNames(dialog);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            break;
    }
    return FALSE;
}

}  // namespace

// Through the wide call, as the settings dialog, so that the Japanese reads the same in any code
// page.
INT_PTR RunAboutBox(HINSTANCE resources, HWND owner) {
    ui::CountedBox up;
    return DialogBoxParamW(resources, MAKEINTRESOURCEW(PLAYER_ABOUT_DIALOG), owner, AboutProc,
                           reinterpret_cast<LPARAM>(resources));
}

}  // namespace floxa::player
