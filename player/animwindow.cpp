// The animation window: a borderless pop-up of one frame's size that steps through the frame
// sequence on a timer and carries the animation's sound. It stands where the settings say (the
// screen's top-left corner unless chosen otherwise) and grows by the chosen whole factor, or on a
// screen of 192 DPI and more by the DPI's (anim/scale.h). The user can drag it with the mouse.
#include <windowsx.h>

#include "anim/scale.h"
#include "player/player.h"
#include "player/settings_win32.h"
#include "winui/boxes_win32.h"
#include "winui/dpi_win32.h"
#include "winui/windowclass_win32.h"

namespace floxa::player {

namespace {

constexpr UINT_PTR kFrameTimer = 1;

void Repaint(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    InvalidateRect(window, &client, FALSE);
}

// The primary monitor's work area, where the corners are.
PlaceRect WorkArea() {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info)) {
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &info.rcWork, 0);
    }
    return {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
}

// The settings with a dragged place that no monitor shows any more (one was unplugged, or the file
// was edited) taken back to the screen's corner, where the window can be seen and dragged again.
PlayerSettings Reachable(PlayerSettings settings) {
    if (settings.place == Place::Dragged &&
        MonitorFromPoint(POINT{settings.x, settings.y}, MONITOR_DEFAULTTONULL) == nullptr) {
        settings.place = Place::Screen;
    }
    return settings;
}

// The factor, size and place from the settings. The window is seen at the DPI of the monitor it
// stands on: the primary one for the corners, the one under a dragged place otherwise.
void Arrange(Player& player, HWND window, HWND layer, UINT flags) {
    PlayerAnimation& a = player.animation;
    const PlayerSettings settings = Reachable(player.settings);
    const POINT at = settings.place == Place::Dragged ? POINT{settings.x, settings.y} : POINT{0, 0};
    a.scale = ChosenScale(settings, ui::MonitorScale(MonitorFromPoint(at, MONITOR_DEFAULTTOPRIMARY)));
    const AnimationHeader& h = a.display.header;
    const int width = ScaledLength(h.width, a.scale);
    const int height = ScaledLength(h.height, a.scale);
    const PlacePoint place = WindowPlace(settings, WorkArea(), width, height);
    SetWindowPos(window, layer, place.x, place.y, width, height, flags);
}

HWND Layer(const Player& player, HWND otherwise) { return player.settings.topmost ? HWND_TOPMOST : otherwise; }

void StartSound(Player& player, HWND window) {
    PlayerAnimation& a = player.animation;
    a.sounding = player.settings.sound;
    if (a.sounding) {
        StartWindowSound(a.sound, window, player.adpcm, a.display.header, FileBytes(player.file));
    } else {
        SilenceWindowSound(a.sound);  // no device is opened at all
    }
}

LRESULT Create(Player& player, HWND window) {
    PlayerAnimation& a = player.animation;
    a = PlayerAnimation{};
    const std::span<const std::uint8_t> file = FileBytes(player.file);
    const auto header = ParseAnimationHeader(file);
    if (!header) {
        // Refused: nothing is built or shown. Failing the creation destroys the window and tells
        // the controller that no animation window exists.
        CloseAnimationFile(player.file);
        return -1;
    }
    a.display.header = *header;  // Arrange sizes by it; the display's preparation sets it again
    Arrange(player, window, Layer(player, HWND_BOTTOM), 0);
    StartSound(player, window);
    PrepareAnimationDisplay(a.display, *header, file);
    a.clock = AnimationClock(a.display.header, FrameSequence(a.display));

    Repaint(window);
    HDC dc = GetDC(window);
    RealizeAnimationPalette(a.display, dc);
    ReleaseDC(window, dc);
    // The first picture is frame 0, whatever the sequence begins with.
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    SetTimer(window, kFrameTimer, header->frameWait * 17u, nullptr);
    return 0;
}

void Tick(Player& player, HWND window) {
    PlayerAnimation& a = player.animation;
    // The sound claims its tick first, so the hand-over comes on time while paused too.
    const bool handOver = ClaimSoundTick(a.sound);
    if (a.clock.Tick(handOver, player.playState == MF_CHECKED) != TickResult::Stepped) return;
    Repaint(window);
    UpdateWindow(window);
}

void Paint(Player& player, HWND window) {
    const AnimationDisplay& display = player.animation.display;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RealizeAnimationPalette(display, dc);
    if (const std::uint8_t* store = LockFrameStore(display)) {
        const std::uint32_t offset = player.animation.clock.Frame() * display.frameSize;
        PaintFrame(display, dc, store, 0, 0, offset, SRCCOPY, player.animation.scale);
        UnlockFrameStore(display);
    }
    EndPaint(window, &ps);
}

// The DPI of the window's monitor changed (the user rescaled the screen): with the automatic size
// the window takes the new factor's size and repaints. It stays at its chosen place rather than
// where the system suggests; a chosen factor stays as it is.
void DpiChanged(Player& player, HWND window, WPARAM wParam) {
    PlayerAnimation& a = player.animation;
    const int scale = ChosenScale(player.settings, ScaleForDpi(LOWORD(wParam)));
    if (scale == a.scale) return;
    a.scale = scale;
    const AnimationHeader& h = a.display.header;
    const PlacePoint place = WindowPlace(Reachable(player.settings), WorkArea(), ScaledLength(h.width, scale),
                                         ScaledLength(h.height, scale));
    SetWindowPos(window, nullptr, place.x, place.y, ScaledLength(h.width, scale), ScaledLength(h.height, scale),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    Repaint(window);
    UpdateWindow(window);
}

// The drag follows the cursor by its own capture rather than the system's move loop, which would
// hold every other message of the program in a loop of its own while the button is down.
POINT CursorOnScreen(HWND window, LPARAM lParam) {
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(window, &p);
    return p;
}

void BeginDrag(Player& player, HWND window, LPARAM lParam) {
    PlayerAnimation& a = player.animation;
    RECT r;
    GetWindowRect(window, &r);
    a.dragWindow = POINT{r.left, r.top};
    a.dragCursor = CursorOnScreen(window, lParam);
    a.dragging = true;
    SetCapture(window);
}

void Drag(Player& player, HWND window, LPARAM lParam) {
    PlayerAnimation& a = player.animation;
    if (!a.dragging) return;
    const POINT cursor = CursorOnScreen(window, lParam);
    SetWindowPos(window, nullptr, a.dragWindow.x + cursor.x - a.dragCursor.x, a.dragWindow.y + cursor.y - a.dragCursor.y,
                 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Where the drag left the window becomes the place it stands in, now and at the next start. A
// click that moved nothing changes no setting.
void EndDrag(Player& player, HWND window) {
    PlayerAnimation& a = player.animation;
    if (!a.dragging) return;
    a.dragging = false;
    RECT r;
    GetWindowRect(window, &r);
    if (r.left == a.dragWindow.x && r.top == a.dragWindow.y) return;
    player.settings.place = Place::Dragged;
    player.settings.x = r.left;
    player.settings.y = r.top;
    SaveDraggedPlace(r.left, r.top);
}

// Also runs for a window that refused its file, which built nothing: then it releases nothing and
// plays nothing.
void Destroy(Player& player, HWND window) {
    KillTimer(window, kFrameTimer);
    EndWindowSound(player.animation.sound);  // returns once the end clip has played out
    ReleaseAnimationDisplay(player.animation.display);
}

}  // namespace

void ApplyPlayerSettings(Player& player) {
    const HWND window = player.animationWindow;
    if (window == nullptr) return;
    PlayerAnimation& a = player.animation;
    // A window that was not on top keeps its place among the others.
    const bool wasTopmost = (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    const bool layerChanges = player.settings.topmost || wasTopmost;
    Arrange(player, window, Layer(player, HWND_NOTOPMOST), SWP_NOACTIVATE | (layerChanges ? 0 : SWP_NOZORDER));
    if (player.settings.sound != a.sounding) {
        // Off cuts off what plays and plays the end clip, as stopping does; on starts from the
        // start clip, as opening does.
        EndWindowSound(a.sound);
        StartSound(player, window);
    }
    Repaint(window);
    UpdateWindow(window);
}

bool RegisterAnimationClass(HINSTANCE instance) {
    return ui::RegisterWindowClass(instance, kAnimationClass, AnimationProc, LoadIconA(nullptr, IDI_APPLICATION),
                                   BLACK_BRUSH);
}

HWND CreateAnimationWindow(HINSTANCE instance) {
    return CreateWindowExA(0, kAnimationClass, "FLOXA", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
}

LRESULT CALLBACK AnimationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Player& player = ThePlayer();
    switch (message) {
        case WM_CREATE: return Create(player, window);
        case WM_TIMER: Tick(player, window); return 0;
        case WM_PAINT: Paint(player, window); return 0;
        case MM_WOM_DONE: HandleWindowWaveDone(player.animation.sound); return 0;
        case WM_DPICHANGED: DpiChanged(player, window, wParam); return 0;
        case WM_LBUTTONDOWN: BeginDrag(player, window, lParam); return 0;
        case WM_MOUSEMOVE: Drag(player, window, lParam); return 0;
        case WM_LBUTTONUP: ReleaseCapture(); return 0;  // the drag ends in WM_CAPTURECHANGED
        case WM_CAPTURECHANGED: EndDrag(player, window); return 0;
        case WM_CLOSE:
            // A box up inside one of this window's handlers still uses what closing would free.
            if (ui::BoxIsUp()) return 0;
            break;
        case WM_DESTROY: Destroy(player, window); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace floxa::player
