// The animation window: a borderless pop-up of one frame's size at the screen's top-left corner
// that steps through the frame sequence on a timer and carries the animation's sound.
#include "player/player.h"
#include "winui/boxes_win32.h"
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
    SetWindowPos(window, HWND_BOTTOM, 0, 0, header->width, header->height, 0);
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
        PaintFrame(display, dc, store, 0, 0, player.animation.paintOffset, SRCCOPY);
        UnlockFrameStore(display);
    }
    EndPaint(window, &ps);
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
        case WM_CLOSE:
            // A box up inside one of this window's handlers still uses what closing would free.
            if (ui::BoxIsUp()) return 0;
            break;
        case WM_DESTROY: Destroy(player, window); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace floxa::player
