// The animation window: a borderless pop-up of one frame's size at the screen's top-left corner
// that steps through the frame sequence on a timer and carries the animation's sound.
#include "player/animation_window.h"

#include <memory>
#include <new>

#include "anim/frames.h"
#include "anim/palette_win32.h"
#include "player/player.h"

namespace floxa::player {

namespace {

constexpr UINT_PTR kFrameTimer = 1;

std::unique_ptr<AnimationWindowState> animation;

LRESULT Create(HWND window) {
    Player& player = ThePlayer();
    animation = std::make_unique<AnimationWindowState>();
    AnimationWindowState& a = *animation;
    const std::span<const std::uint8_t> file = FileBytes(player.file);
    a.header = ParseAnimationHeader(file);
    if (!a.header) {
        // Refused: nothing is built or shown. Failing the creation destroys the window and tells
        // the controller that no animation window exists.
        CloseAnimationFile(player.file);
        return -1;
    }
    const AnimationHeader& h = *a.header;
    SetWindowPos(window, HWND_BOTTOM, 0, 0, h.width, h.height, 0);

    a.device.emplace(window, player.adpcm);
    ResetSoundProgram(a.sound);
    StartSoundProgram(a.sound, *a.device, h, file);

    // Without a description there is nothing to paint with; the window stays black.
    a.bitmapInfo.reset(new (std::nothrow) BitmapDescription);
    if (a.bitmapInfo) a.frameStore = PrepareAnimationDisplay(h, *a.bitmapInfo, file, a.palette);
    a.frameSize = MeasureFrames(h, file).frameSize;

    RECT client;
    GetClientRect(window, &client);
    InvalidateRect(window, &client, FALSE);
    HDC dc = GetDC(window);
    SelectPalette(dc, a.palette, TRUE);
    RealizePalette(dc);
    ReleaseDC(window, dc);

    a.sequenceCursor = 0;
    a.paintOffset = 0;  // the first picture is frame 0, whatever the sequence begins with
    a.sequence = file.data() + h.sequenceOffset;
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    SetTimer(window, kFrameTimer, h.frameWait * 17u, nullptr);
    return 0;
}

void Tick(HWND window) {
    AnimationWindowState& a = *animation;
    if (a.sound.phase == kStartFinished) {
        StartLoopClip(a.sound, *a.device);  // this tick belongs to the sound: no frame steps
        return;
    }
    if (ThePlayer().playState != MF_CHECKED) return;
    const AnimationHeader& h = *a.header;
    // The header check guarantees loopStart < sequenceLength, so the cursor stays in the sequence.
    a.paintOffset = a.sequence[a.sequenceCursor] * a.frameSize;
    if (++a.sequenceCursor >= h.sequenceLength) a.sequenceCursor = h.loopStart;
    RECT client;
    GetClientRect(window, &client);
    InvalidateRect(window, &client, FALSE);
    UpdateWindow(window);
}

void Paint(HWND window) {
    AnimationWindowState& a = *animation;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    SelectPalette(dc, a.palette, TRUE);
    RealizePalette(dc);
    if (a.frameStore != nullptr) {
        const auto* store = static_cast<const std::uint8_t*>(GlobalLock(a.frameStore));
        if (store != nullptr) {
            const AnimationHeader& h = *a.header;
            StretchDIBits(dc, 0, 0, h.width, h.height, 0, 0, h.width, h.height, store + a.paintOffset,
                          AsBitmapInfo(*a.bitmapInfo), DIB_RGB_COLORS, SRCCOPY);
            GlobalUnlock(a.frameStore);
        }
    }
    EndPaint(window, &ps);
}

void Destroy(HWND window) {
    if (!animation) return;
    AnimationWindowState& a = *animation;
    if (a.header) {  // a window that refused its file built nothing
        KillTimer(window, kFrameTimer);
        EndSoundProgram(a.sound, *a.device);  // returns once the end clip has played out
        if (a.frameStore != nullptr) GlobalFree(a.frameStore);
        if (a.palette != nullptr) DeleteObject(a.palette);
    }
    animation.reset();  // the description, the clips' PCM buffers and the header go with it
}

}  // namespace

AnimationWindowState* TheAnimation() { return animation.get(); }

bool RegisterAnimationClass(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = AnimationProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kAnimationClass;
    return RegisterClassA(&wc) != 0;
}

HWND CreateAnimationWindow(HINSTANCE instance) {
    return CreateWindowExA(0, kAnimationClass, "FLOXA", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
}

LRESULT CALLBACK AnimationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: return Create(window);
        case WM_TIMER: Tick(window); return 0;
        case WM_PAINT: Paint(window); return 0;
        case MM_WOM_DONE:
            if (animation && animation->device) HandleWaveDone(animation->sound, *animation->device);
            return 0;
        case WM_DESTROY: Destroy(window); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace floxa::player
