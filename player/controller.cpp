// The controller: an icon that never opens, whose system menu opens, pauses and stops the
// animation, and onto which files can be dropped.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>

#include "player/player.h"
#include "player/settings_win32.h"
#include "player/settingsdialog.h"
#include "winui/boxes_win32.h"
#include "winui/messageloop_win32.h"
#include "winui/filedialog_win32.h"
#include "winui/latecall_win32.h"
#include "winui/texts.h"
#include "winui/windowclass_win32.h"

namespace floxa::player {

Player& ThePlayer() {
    static Player player;
    return player;
}

const wchar_t* SkipProgramName(const wchar_t* commandLine) {
    const wchar_t* p = commandLine;
    if (*p == L'"') {
        ++p;
        while (*p != L'\0' && *p != L'"') ++p;
        if (*p == L'"') ++p;
    } else {
        while (*p != L'\0' && *p != L' ' && *p != L'\t') ++p;
    }
    while (*p == L' ' || *p == L'\t') ++p;
    return p;
}

void SetCurrentFileName(Player& player, const wchar_t* commandLine) {
    std::size_t length = std::wcslen(commandLine);
    if (length >= 2 && commandLine[0] == L'"' && commandLine[length - 1] == L'"') {
        ++commandLine;  // no Windows file name holds a double quote, so these can only be wrapping
        length -= 2;
    }
    if (length > kFileNameSize - 1) length = kFileNameSize - 1;
    std::wmemcpy(player.currentFileName, commandLine, length);
    player.currentFileName[length] = L'\0';
}

namespace {

void RewriteDanceItem(const Player& player) {
    ModifyMenuW(GetSystemMenu(player.controller, FALSE), kDanceCommand, MF_BYCOMMAND | MF_STRING | player.playState,
                kDanceCommand, ui::kDanceItem);
}

// Opens the file named in currentFileName and shows it; the play state follows what came of it.
// A file whose header the animation window refuses leaves nothing playing, so the item is grayed
// rather than checked.
bool OpenCurrentFile(Player& player) {
    if (OpenAnimationFile(player.file, player.currentFileName) == nullptr) {
        player.playState = MF_GRAYED;
        return false;
    }
    player.playState = MF_CHECKED;
    player.animationWindow = CreateAnimationWindow(player.instance);
    if (player.animationWindow == nullptr) player.playState = MF_GRAYED;
    return true;
}

void CloseAnimation(Player& player) {
    if (player.animationWindow != nullptr) {
        // Returns only once the window's end clip has played out.
        DestroyWindow(player.animationWindow);
        player.animationWindow = nullptr;
    }
}

void OpenAnotherFile(Player& player, const wchar_t* failure) {
    CloseAnimation(player);
    CloseAnimationFile(player.file);  // every open must find the previous file released
    if (!OpenCurrentFile(player)) ui::ShowOpenFailure(player.controller, failure, player.currentFileName);
    RewriteDanceItem(player);
}

void ChooseFile(Player& player) {
    static_assert(ui::kChosenFileSize == kFileNameSize);
    if (!ui::ChooseAnimationFile(player.controller, player.currentFileName)) return;  // whatever plays goes on
    OpenAnotherFile(player, ui::kNotAnAnimation);
}

void ToggleDance(Player& player) {
    player.playState = player.playState == MF_CHECKED ? MF_UNCHECKED : MF_CHECKED;
    CheckMenuItem(GetSystemMenu(player.controller, FALSE), kDanceCommand, MF_BYCOMMAND | player.playState);
}

void Stop(Player& player) {
    CloseAnimation(player);
    player.playState = MF_GRAYED;
    RewriteDanceItem(player);
}

LRESULT Create(Player& player, HWND window, const CREATESTRUCTA& create) {
    player.controller = window;
    player.animationWindow = nullptr;
    player.settings = LoadPlayerSettings();
    if (!RegisterAnimationClass(create.hInstance)) return 0;  // an icon without commands
    OpenCurrentFile(player);  // silent at start-up, whatever happens
    HMENU menu = GetSystemMenu(window, FALSE);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kOpenCommand, ui::kOpenItem);
    AppendMenuW(menu, MF_STRING | player.playState, kDanceCommand, ui::kDanceItem);
    AppendMenuW(menu, MF_STRING, kStopCommand, ui::kStopItem);
    AppendMenuW(menu, MF_STRING, kSettingsCommand, ui::kSettingsItem);
    AppendMenuW(menu, MF_STRING, kHelpCommand, ui::kHelpItem);
    return 0;
}

// shell32 comes in with the first drop, not at the program's start: a drop reaches the window
// through its WS_EX_ACCEPTFILES style alone. Without shell32 no drop can be read or given back.
struct DropCalls {
    decltype(DragQueryFileW)* queryFile = ui::LateCall<decltype(DragQueryFileW)>(L"shell32.dll", "DragQueryFileW");
    decltype(DragFinish)* finish = ui::LateCall<decltype(DragFinish)>(L"shell32.dll", "DragFinish");
};

const DropCalls& Shell() {
    static const DropCalls calls;
    return calls;
}

void FinishDrop(HDROP drop) {
    if (Shell().finish != nullptr) Shell().finish(drop);
}

void Drop(Player& player, HDROP drop) {
    if (Shell().queryFile == nullptr) {
        FinishDrop(drop);
        return;
    }
    Shell().queryFile(drop, 0, player.currentFileName, kFileNameSize);
    FinishDrop(drop);
    // Wine makes the files of a Linux drop whose lines end in a bare line feed one name with the
    // line breaks inside it (and a single file one name with a line feed at its end). No Windows
    // file name holds a control character, so the first file's name ends at the first one.
    for (wchar_t* c = player.currentFileName; *c != L'\0'; ++c) {
        if (*c < L' ') {
            *c = L'\0';
            break;
        }
    }
    OpenAnotherFile(player, ui::kFileMissing);
}

void End(Player& player) {
    if (player.animationWindow != nullptr) {
        CloseAnimation(player);
        CloseAnimationFile(player.file);
    }
    PostQuitMessage(0);
}

}  // namespace

bool RegisterControllerClass(HINSTANCE instance) {
    return ui::RegisterWindowClass(instance, kControllerClass, ControllerProc, LoadIconA(instance, MAKEINTRESOURCEA(5)),
                                   WHITE_BRUSH);
}

HWND CreateControllerWindow(HINSTANCE instance) {
    return CreateWindowExA(WS_EX_ACCEPTFILES, kControllerClass, "FLOXA for Win32", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
}

LRESULT CALLBACK ControllerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Player& player = ThePlayer();
    // A box runs its own message loop inside the handler that showed it, often the animation
    // window's creation, tick or teardown. Opening, dropping, stopping or closing then would free
    // or replace what that handler still uses, so they wait until the box has been answered.
    const bool busy = ui::BoxIsUp();
    switch (message) {
        case WM_CREATE:
            return Create(player, window, *reinterpret_cast<const CREATESTRUCTA*>(lParam));
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(window, &ps);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_QUERYOPEN:
            return 0;  // the icon is never opened into a window
        case WM_SYSCOMMAND:
            switch (wParam) {
                case kOpenCommand: if (!busy) ChooseFile(player); return 0;
                case kDanceCommand: ToggleDance(player); return 0;
                case kStopCommand: if (!busy) Stop(player); return 0;
                // The dialog's OK rearranges the window and may restart its sound.
                case kSettingsCommand: if (!busy) RunPlayerSettingsDialog(player.instance, window); return 0;
                case kHelpCommand: RunAboutBox(player.instance, window); return 0;
            }
            break;
        case WM_DROPFILES:
            if (busy) {
                FinishDrop(reinterpret_cast<HDROP>(wParam));
            } else {
                Drop(player, reinterpret_cast<HDROP>(wParam));
            }
            return 0;
        case WM_CLOSE:
            if (busy) return 0;
            break;
        case WM_DESTROY:
            End(player);
            return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int RunPlayer(HINSTANCE instance, const wchar_t* commandLine) {
    Player& player = ThePlayer();
    if (!RegisterControllerClass(instance)) return 0;
    player.instance = instance;
    SetCurrentFileName(player, commandLine);  // before creation: the controller opens it then
    HWND window = CreateControllerWindow(instance);
    if (window == nullptr) return 0;
    ShowWindow(window, SW_SHOWMINIMIZED);
    UpdateWindow(window);
    return ui::RunMessageLoop();
}

}  // namespace floxa::player
