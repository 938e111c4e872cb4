#include "player/settingsdialog.h"

#include <cwchar>

#include "player/player.h"
#include "player/settings_win32.h"
#include "winui/boxes_win32.h"
#include "winui/texts.h"

namespace floxa::player {
namespace {

bool IsChecked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }

// The radios in the order of Place from TopLeft on; the screen's corner shows as the top left.
int PlaceRadio(Place place) {
    if (place == Place::Screen) return kTopLeftRadio;
    return kTopLeftRadio + static_cast<int>(place) - static_cast<int>(Place::TopLeft);
}

void ShowSettings(HWND dialog, const PlayerSettings& settings) {
    const HWND combo = GetDlgItem(dialog, kScaleCombo);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ui::kAutomaticScaleItem));
    for (int scale = 1; scale <= kMaxChosenScale; ++scale) {
        // One digit and the unit; no formatting call, which would bring in the runtime's streams.
        wchar_t item[16] = {static_cast<wchar_t>(L'0' + scale)};
        std::wcscat(item, ui::kScaleItemUnit);
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(settings.scale), 0);  // item 0 is the automatic one
    CheckDlgButton(dialog, kPlayerSoundCheck, settings.sound ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(dialog, kTopLeftRadio, kDraggedRadio, PlaceRadio(settings.place));
    CheckDlgButton(dialog, kTopmostCheck, settings.topmost ? BST_CHECKED : BST_UNCHECKED);
}

// The controls over what the player holds. "Where I last dragged it" without a drag on record
// keeps the window where it stands now.
PlayerSettings ReadControls(HWND dialog, const Player& player) {
    PlayerSettings settings = player.settings;
    const LRESULT scale = SendDlgItemMessageW(dialog, kScaleCombo, CB_GETCURSEL, 0, 0);
    settings.scale = scale >= 1 && scale <= kMaxChosenScale ? static_cast<int>(scale) : kAutomaticScale;
    settings.sound = IsChecked(dialog, kPlayerSoundCheck);
    for (int radio = kTopLeftRadio; radio <= kDraggedRadio; ++radio) {
        if (IsChecked(dialog, radio)) settings.place = static_cast<Place>(static_cast<int>(Place::TopLeft) + radio - kTopLeftRadio);
    }
    if (settings.place == Place::Dragged && player.settings.place != Place::Dragged && player.animationWindow != nullptr) {
        RECT r;
        GetWindowRect(player.animationWindow, &r);
        settings.x = r.left;
        settings.y = r.top;
    }
    settings.topmost = IsChecked(dialog, kTopmostCheck);
    return settings;
}

}  // namespace

INT_PTR CALLBACK PlayerSettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    Player& player = ThePlayer();
    switch (message) {
        case WM_INITDIALOG:
            ShowSettings(dialog, player.settings);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                    player.settings = ReadControls(dialog, player);
                    SavePlayerSettings(player.settings);
                    EndDialog(dialog, IDOK);
                    ApplyPlayerSettings(player);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dialog, IDCANCEL);
                    return TRUE;
            }
            break;
    }
    return FALSE;
}

// Through the wide call, so that the template's Japanese reaches the controls in any code page.
INT_PTR RunPlayerSettingsDialog(HINSTANCE resources, HWND owner) {
    return DialogBoxParamW(resources, MAKEINTRESOURCEW(kPlayerSettingsDialog), owner, PlayerSettingsDialogProc, 0);
}

}  // namespace floxa::player
