// The animation window: a borderless pop-up of one frame's size that steps through the frame
// sequence on a timer and carries the animation's sound. It stands where the settings say (the
// screen's top-left corner unless chosen otherwise) and grows by the chosen whole factor, or on a
// screen of 192 DPI and more by the DPI's (anim/scale.h). The user can drag it with the mouse.
#include <windowsx.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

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

// The settings with the place the window takes now: where it was dragged in this run, if it was,
// else the settings' own.
PlayerSettings PlaceNow(const Player& player) {
    PlayerSettings settings = player.settings;
    if (player.draggedThisRun) {
        settings.place = Place::Dragged;
        settings.x = player.draggedThisRun->x;
        settings.y = player.draggedThisRun->y;
    }
    return settings;
}

// The monitor a window at a dragged place is seen on, the nearest one when none shows that point
// (one was unplugged, or the file was edited).
HMONITOR MonitorAt(const PlayerSettings& settings) {
    const POINT at = settings.place == Place::Dragged ? POINT{settings.x, settings.y} : POINT{0, 0};
    return MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST);
}

// Where a window of `width` x `height` stands: a dragged place keeps a part of the window on a
// monitor that the user can see and grab again.
PlacePoint PlaceFor(const PlayerSettings& settings, int width, int height) {
    const PlacePoint place = WindowPlace(settings, WorkArea(), width, height);
    if (settings.place != Place::Dragged) return place;
    const auto clamp = [](std::int64_t v) {
        return static_cast<LONG>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    const RECT r{place.x, place.y, clamp(std::int64_t{place.x} + width), clamp(std::int64_t{place.y} + height)};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info)) return place;
    return KeepOnArea(place, width, height, {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom});
}

// The factor, size and place from the settings. The window is seen at the DPI of the monitor it
// stands on: the primary one for the corners, the one under a dragged place otherwise.
void Arrange(Player& player, HWND window, HWND layer, UINT flags) {
    PlayerAnimation& a = player.animation;
    const PlayerSettings settings = PlaceNow(player);
    a.scale = ChosenScale(settings, ui::MonitorScale(MonitorAt(settings)));
    const AnimationHeader& h = a.display.header;
    const int width = ScaledLength(h.width, a.scale);
    const int height = ScaledLength(h.height, a.scale);
    const PlacePoint place = PlaceFor(settings, width, height);
    SetWindowPos(window, layer, place.x, place.y, width, height, flags);
}

HWND Layer(const Player& player, HWND otherwise) { return player.settings.topmost ? HWND_TOPMOST : otherwise; }

// `file` is read only while the clips are decoded.
void StartSound(Player& player, HWND window, std::span<const std::uint8_t> file) {
    PlayerAnimation& a = player.animation;
    a.sounding = player.settings.sound;
    if (a.sounding) {
        StartWindowSound(a.sound, window, player.adpcm, a.display.header, file);
    } else {
        SilenceWindowSound(a.sound);  // no device is opened at all
    }
}

LRESULT Create(Player& player, HWND window) {
    PlayerAnimation& a = player.animation;
    a = PlayerAnimation{};
    // Creation reads the file from a copy, as the saver's does: a box may hold it up (the device's)
    // while the file is cut short, and the view would then fault where the file has gone. One that
    // already was is refused like a wrong header.
    std::vector<std::uint8_t> copy;
    const auto bytes = GuardedFileBytes(player.file, copy);
    const std::span<const std::uint8_t> file = bytes.value_or(std::span<const std::uint8_t>{});
    const auto header = bytes ? ParseAnimationHeader(file) : std::nullopt;
    if (!header) {
        // Refused: nothing is built or shown. Failing the creation destroys the window and tells
        // the controller that no animation window exists.
        CloseAnimationFile(player.file);
        return -1;
    }
    a.display.header = *header;  // Arrange sizes by it; the display's preparation sets it again
    Arrange(player, window, Layer(player, HWND_BOTTOM), 0);
    StartSound(player, window, file);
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
    const PlacePoint place = PlaceFor(PlaceNow(player), ScaledLength(h.width, scale), ScaledLength(h.height, scale));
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

// Where the drag left the window is where it stands for the rest of the run. It is written for
// the next start only when the user chose the dragged place in the settings: a user who never
// opened them finds the window where it always stood. A click that moved nothing changes nothing.
void EndDrag(Player& player, HWND window) {
    PlayerAnimation& a = player.animation;
    if (!a.dragging) return;
    a.dragging = false;
    RECT r;
    GetWindowRect(window, &r);
    if (r.left == a.dragWindow.x && r.top == a.dragWindow.y) return;
    player.draggedThisRun = PlacePoint{r.left, r.top};
    if (player.settings.place != Place::Dragged) return;
    player.settings.x = r.left;
    player.settings.y = r.top;
    SaveDraggedPlace(player.settings);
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
        // Off is silence at once: what plays is cut off and the end clip, which stopping plays,
        // is not. On starts from the start clip, as opening does.
        CutWindowSound(a.sound);
        std::vector<std::uint8_t> copy;
        const auto bytes = GuardedFileBytes(player.file, copy);
        StartSound(player, window, bytes.value_or(std::span<const std::uint8_t>{}));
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
