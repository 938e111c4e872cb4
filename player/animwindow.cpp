// The animation window: a borderless pop-up of one frame's size at the screen's top-left corner
// that steps through the frame sequence on a timer and carries the animation's sound. On a screen
// of 192 DPI and more the frame, and so the window, grows by a whole factor (anim/scale.h).
#include "anim/scale.h"
#include "player/player.h"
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
    // The window stands at 0, 0, so the primary monitor's DPI is the one it is seen at.
    a.scale = ui::MonitorScale(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
    SetWindowPos(window, HWND_BOTTOM, 0, 0, ScaledLength(header->width, a.scale),
                 ScaledLength(header->height, a.scale), 0);
    StartWindowSound(a.sound, window, player.adpcm, *header, file);
    PrepareAnimationDisplay(a.display, *header, file);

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
    if (ClaimSoundTick(a.sound)) return;  // this tick belongs to the sound: no frame steps
    if (player.playState != MF_CHECKED) return;
    const AnimationHeader& h = a.display.header;
    // The header check guarantees loopStart < sequenceLength, so the cursor stays in the sequence.
    a.paintOffset = a.display.sequence[a.sequenceCursor] * a.display.frameSize;
    if (++a.sequenceCursor >= h.sequenceLength) a.sequenceCursor = h.loopStart;
    Repaint(window);
    UpdateWindow(window);
}

void Paint(Player& player, HWND window) {
    const AnimationDisplay& display = player.animation.display;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RealizeAnimationPalette(display, dc);
    if (const std::uint8_t* store = LockFrameStore(display)) {
        PaintFrame(display, dc, store, 0, 0, player.animation.paintOffset, SRCCOPY, player.animation.scale);
        UnlockFrameStore(display);
    }
    EndPaint(window, &ps);
}

// The DPI of the window's monitor changed (the user rescaled the screen): the window takes the new
// factor's size and repaints. It stays at the screen's corner rather than where the system
// suggests, which is where a window dragged across monitors would go; this one is never dragged.
void DpiChanged(Player& player, HWND window, WPARAM wParam) {
    PlayerAnimation& a = player.animation;
    const int scale = ScaleForDpi(LOWORD(wParam));
    if (scale == a.scale) return;
    a.scale = scale;
    const AnimationHeader& h = a.display.header;
    SetWindowPos(window, nullptr, 0, 0, ScaledLength(h.width, scale), ScaledLength(h.height, scale),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    Repaint(window);
    UpdateWindow(window);
}

// Also runs for a window that refused its file, which built nothing: then it releases nothing and
// plays nothing.
void Destroy(Player& player, HWND window) {
    KillTimer(window, kFrameTimer);
    EndWindowSound(player.animation.sound);  // returns once the end clip has played out
    ReleaseAnimationDisplay(player.animation.display);
}

}  // namespace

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
        case WM_CLOSE:
            // A box up inside one of this window's handlers still uses what closing would free.
            if (ui::BoxIsUp()) return 0;
            break;
        case WM_DESTROY: Destroy(player, window); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace floxa::player
