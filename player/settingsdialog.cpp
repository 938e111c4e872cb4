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
int PlaceRadio(std::int32_t place) {
    if (place == Place::Screen) return kTopLeftRadio;
    return kTopLeftRadio + place - Place::TopLeft;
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

std::int32_t RadioPlace(int radio) { return Place::TopLeft + radio - kTopLeftRadio; }

// The controls over what the player holds. A place radio that is still the one the dialog opened
// with changes nothing, so that OK leaves the screen's corner, which shows as the top left, as it
// was. Choosing "where I last dragged it" keeps the window where it stands now.
PlayerSettings ReadControls(HWND dialog, const Player& player) {
    PlayerSettings settings = player.settings;
    const LRESULT scale = SendDlgItemMessageW(dialog, kScaleCombo, CB_GETCURSEL, 0, 0);
    settings.scale = scale >= 1 && scale <= kMaxChosenScale ? static_cast<int>(scale) : kAutomaticScale;
    settings.sound = IsChecked(dialog, kPlayerSoundCheck);
    for (int radio = kTopLeftRadio; radio <= kDraggedRadio; ++radio) {
        if (IsChecked(dialog, radio) && radio != PlaceRadio(player.settings.place)) settings.place = RadioPlace(radio);
    }
    if (settings.place == Place::Dragged && player.settings.place != Place::Dragged) {
        RECT r;
        if (player.animationWindow != nullptr && GetWindowRect(player.animationWindow, &r)) {
            settings.x = r.left;
            settings.y = r.top;
        } else if (player.draggedThisRun) {
            settings.x = player.draggedThisRun->x;
            settings.y = player.draggedThisRun->y;
        }
    }
    settings.topmost = IsChecked(dialog, kTopmostCheck);
    return settings;
}

}  // namespace

INT_PTR CALLBACK PlayerSettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            ShowSettings(dialog, ThePlayer().settings);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                    // Kept until the dialog has gone: applying may take a while (a sound that
                    // starts), and the user should not see the dialog wait for it.
                    *reinterpret_cast<PlayerSettings*>(GetWindowLongPtrA(dialog, DWLP_USER)) =
                        ReadControls(dialog, ThePlayer());
                    EndDialog(dialog, IDOK);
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
    PlayerSettings chosen;
    const INT_PTR result = DialogBoxParamW(resources, MAKEINTRESOURCEW(kPlayerSettingsDialog), owner,
                                           PlayerSettingsDialogProc, reinterpret_cast<LPARAM>(&chosen));
    if (result != IDOK) return result;
    Player& player = ThePlayer();
    // A place chosen anew takes the window there, away from where this run's drag left it.
    if (chosen.place != player.settings.place) player.draggedThisRun.reset();
    player.settings = chosen;
    SavePlayerSettings(player.settings);
    ApplyPlayerSettings(player);
    return result;
}

}  // namespace floxa::player
