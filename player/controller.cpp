// The controller: an icon that never opens, whose system menu opens, pauses and stops the
// animation, and onto which files can be dropped.
#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

#include <cstring>

#include "player/player.h"
#include "player/texts.h"

namespace floxa::player {

Player& ThePlayer() {
    static Player player;
    return player;
}

void SetCurrentFileName(Player& player, const char* commandLine) {
    std::size_t length = std::strlen(commandLine);
    if (length >= 2 && commandLine[0] == '"' && commandLine[length - 1] == '"') {
        ++commandLine;  // no Windows file name holds a double quote, so these can only be wrapping
        length -= 2;
    }
    if (length > kFileNameSize - 1) length = kFileNameSize - 1;
    std::memcpy(player.currentFileName, commandLine, length);
    player.currentFileName[length] = '\0';
}

namespace {

void RewriteDanceItem(const Player& player) {
    ModifyMenuW(GetSystemMenu(player.controller, FALSE), kDanceCommand, MF_BYCOMMAND | MF_STRING | player.playState,
                kDanceCommand, kDanceItem);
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
    if (!OpenCurrentFile(player)) {
        MessageBoxW(player.controller, failure, kErrorCaption, MB_OK);
        MessageBoxA(player.controller, player.currentFileName, "Error!", MB_OK);
    }
    RewriteDanceItem(player);
}

void ChooseFile(Player& player) {
    char file[kFileNameSize] = "*.flx";
    char title[256] = {};
    OPENFILENAMEA ofn{};
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;  // 76 bytes
    ofn.hwndOwner = player.controller;
    ofn.lpstrFilter = "FLOXA (*.flx)\0*.flx\0";
    ofn.nFilterIndex = 0;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    ofn.lpstrDefExt = "flx";
    if (!GetOpenFileNameA(&ofn)) return;  // cancelled: whatever plays goes on
    std::memcpy(player.currentFileName, file, sizeof file);
    player.currentFileName[kFileNameSize - 1] = '\0';
    OpenAnotherFile(player, kDialogOpenFailed);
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
    if (!RegisterAnimationClass(create.hInstance)) return 0;  // an icon without commands
    OpenCurrentFile(player);  // silent at start-up, whatever happens
    HMENU menu = GetSystemMenu(window, FALSE);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kOpenCommand, kOpenItem);
    AppendMenuW(menu, MF_STRING | player.playState, kDanceCommand, kDanceItem);
    AppendMenuW(menu, MF_STRING, kStopCommand, kStopItem);
    AppendMenuW(menu, MF_STRING, kSettingsCommand, kSettingsItem);
    AppendMenuW(menu, MF_STRING, kHelpCommand, kHelpItem);
    return 0;
}

void Drop(Player& player, HDROP drop) {
    DragQueryFileA(drop, 0, player.currentFileName, kFileNameSize);
    DragFinish(drop);
    OpenAnotherFile(player, kDropOpenFailed);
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
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ControllerProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(5));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kControllerClass;
    return RegisterClassA(&wc) != 0;
}

HWND CreateControllerWindow(HINSTANCE instance) {
    return CreateWindowExA(WS_EX_ACCEPTFILES, kControllerClass, "FLOXA for Win32", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
}

LRESULT CALLBACK ControllerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Player& player = ThePlayer();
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
                case kOpenCommand: ChooseFile(player); return 0;
                case kDanceCommand: ToggleDance(player); return 0;
                case kStopCommand: Stop(player); return 0;
            }
            break;
        case WM_DROPFILES:
            Drop(player, reinterpret_cast<HDROP>(wParam));
            return 0;
        case WM_DESTROY:
            End(player);
            return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int RunPlayer(HINSTANCE instance, const char* commandLine) {
    Player& player = ThePlayer();
    if (!RegisterControllerClass(instance)) return 0;
    player.instance = instance;
    SetCurrentFileName(player, commandLine);  // before creation: the controller opens it then
    HWND window = CreateControllerWindow(instance);
    if (window == nullptr) return 0;
    ShowWindow(window, SW_SHOWMINIMIZED);
    UpdateWindow(window);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace floxa::player
