// The saver's window: black, borderless and topmost over every monitor with the cursor hidden,
// or a quiet child of the control panel's preview window. It shows the troupe on its timer, carries
// the animation's sound and closes on the first key, mouse or deactivation once it has warmed up.
#include <windows.h>

#include <vector>

#include "saver/saver.h"
#include "saver/screens_win32.h"
#include "saver/settings_win32.h"
#include "winui/boxes_win32.h"
#include "winui/messageloop_win32.h"
#include "winui/windowclass_win32.h"

namespace floxa::saver {

namespace {

constexpr UINT_PTR kFrameTimer = 1;

bool InPreview(const Saver& saver) { return saver.previewParent != nullptr; }

// Where the figures stand. Asking the system for every monitor and its DPI on each tick would
// answer the same nearly always, so the layout is read at creation and again when the system says
// the screens, a DPI or the window's size changed; figures take it from their next move.
void ReadScreensOf(Saver& saver) { saver.window.screens = ReadScreens(saver.window.handle, InPreview(saver)); }

TroupeAnimation Animation(const SaverWindow& w) {
    const AnimationHeader& h = w.display.header;
    return {h.width, h.height, w.display.frameSize, FrameSequence(w.display), h.loopStart};
}

void Repaint(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    InvalidateRect(window, &client, FALSE);
    UpdateWindow(window);
}

// The settings' file cannot be shown: the window stays up, black, until closed.
LRESULT Fail(SaverWindow& w) {
    FailWindowSound(w.sound);
    return 0;
}

// The window is shown by whoever created it, once creation is over.
LRESULT CreateParts(Saver& saver, HWND window) {
    saver.window = SaverWindow{};  // every field anew
    SaverWindow& w = saver.window;
    w.handle = window;
    // Input during creation (a box may be up) finds the warm-up running, not a guard of zeros.
    w.guard = StartInputGuard(GetTickCount());
    ReadScreensOf(saver);
    LoadSaverSettings(w.settings);
    w.settings.figureCount = ClampFigureCount(w.settings.figureCount);

    if (OpenAnimationFile(saver.file, w.settings.fileName.data()) == nullptr) {
        CloseAnimationFile(saver.file);  // what the failed steps got
        // A box in the control panel's little window, each time the user looks at the saver's
        // settings, would only be in the way; the full screen says what went wrong.
        if (!InPreview(saver)) ui::ShowFileMissing(window);
        return Fail(w);
    }
    // Creation reads the file from a copy, so that one cut short meanwhile cannot fault it; one
    // that already was shows the failed state.
    std::vector<std::uint8_t> copy;
    const auto bytes = GuardedFileBytes(saver.file, copy);
    const std::span<const std::uint8_t> file = bytes.value_or(std::span<const std::uint8_t>{});
    const auto header = bytes ? ParseAnimationHeader(file) : std::nullopt;
    if (!header) {
        CloseAnimationFile(saver.file);
        return Fail(w);
    }
    if (w.settings.sound == 1 && !InPreview(saver)) {
        StartWindowSound(w.sound, window, saver.adpcm, *header, file);
    } else {
        SilenceWindowSound(w.sound);  // phase 0 for the window's life: every tick steps
    }
    PrepareAnimationDisplay(w.display, *header, file);

    RECT client;
    GetClientRect(window, &client);
    InvalidateRect(window, &client, FALSE);
    HDC dc = GetDC(window);
    RealizeAnimationPalette(w.display, dc);
    ReleaseDC(window, dc);

    SYSTEMTIME now;
    FILETIME stamp;
    GetSystemTime(&now);
    SystemTimeToFileTime(&now, &stamp);
    w.random = SeedRandom(stamp.dwLowDateTime);
    InitFigures(w.troupe, w.settings.figureCount, w.random, w.screens, Animation(w));

    w.timerPeriodMs = TroupeTickPeriod(w.settings, header->frameWait);
    SetTimer(window, kFrameTimer, w.timerPeriodMs, nullptr);
    return 0;
}

// The warm-up counts from the end of creation, not its start: a box up meanwhile (the missing
// file, the device for the start clip) or a slow decode would otherwise use it up, and the mouse
// move the system sends as the window appears would close it with no input from the user.
LRESULT Create(Saver& saver, HWND window) {
    const LRESULT result = CreateParts(saver, window);
    saver.window.guard = StartInputGuard(GetTickCount());
    return result;
}

void Tick(Saver& saver) {
    SaverWindow& w = saver.window;
    CountWarmUpTick(w.guard, GetTickCount());
    if (InPreview(saver) && !IsWindow(saver.previewParent)) {
        DestroyWindow(w.handle);  // the control panel has gone
        return;
    }
    if (ClaimSoundTick(w.sound)) return;  // the hand-over tick: every figure stands still
    StepFigures(w.troupe, w.random, w.screens, Animation(w));
    Repaint(w.handle);
}

void Paint(const SaverWindow& w, HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (HasAnimation(w)) PaintFigures(w, dc);
    EndPaint(window, &ps);
}

// Input closes the window once it is armed. A box up inside one of the window's own handlers
// (the sound device's) still uses what closing would free, so input waits until it is answered.
// Closing deactivates the window, which is input too: once closing has begun, nothing closes it
// again from inside its own destruction.
void CloseOnInput(SaverWindow& w, HWND window) {
    if (w.closing || ui::BoxIsUp() || !IsArmed(w.guard, GetTickCount())) return;
    SendMessageA(window, WM_CLOSE, 0, 0);
}

void Destroy(SaverWindow& w, HWND window) {
    w.closing = true;
    if (HasAnimation(w)) {
        KillTimer(window, kFrameTimer);
        EndWindowSound(w.sound);  // with sound off there is nothing to play or wait for
    }
    ReleaseAnimationDisplay(w.display);
    w.handle = nullptr;
    PostQuitMessage(0);
}

}  // namespace

Saver& TheSaver() {
    static Saver saver;
    return saver;
}

bool RegisterSaverClass(HINSTANCE instance) {
    return ui::RegisterWindowClass(instance, kSaverClass, SaverProc, LoadIconA(instance, MAKEINTRESOURCEA(SAVER_ICON)),
                                   BLACK_BRUSH);
}

HWND CreateSaverWindow(HINSTANCE instance, const RECT& desktop, HWND previewParent) {
    TheSaver().previewParent = previewParent;
    if (previewParent != nullptr) {
        RECT client;
        GetClientRect(previewParent, &client);
        return CreateWindowExA(0, kSaverClass, kSaverTitle, WS_CHILD, 0, 0, client.right, client.bottom,
                               previewParent, nullptr, instance, nullptr);
    }
    return CreateWindowExA(WS_EX_TOPMOST, kSaverClass, kSaverTitle, WS_POPUP, desktop.left, desktop.top,
                           desktop.right - desktop.left, desktop.bottom - desktop.top, nullptr, nullptr, instance,
                           nullptr);
}

LRESULT CALLBACK SaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Saver& saver = TheSaver();
    SaverWindow& w = saver.window;
    // The preview lives in another program's window: it takes no input and leaves the cursor be.
    const bool preview = InPreview(saver);
    switch (message) {
        case WM_CREATE: return Create(saver, window);
        case WM_TIMER: Tick(saver); return 0;
        case MM_WOM_DONE: HandleWindowWaveDone(w.sound); return 0;
        case WM_PAINT: Paint(w, window); return 0;
        case WM_DESTROY: Destroy(w, window); return 0;
        case WM_NCDESTROY:
            // A preview's host that dies without destroying its windows (ended, or killed) takes
            // the child with it, and Wine sends the child only this: the program ends all the same.
            if (w.handle == window) Destroy(w, window);
            break;
        case WM_DISPLAYCHANGE:
        case WM_DPICHANGED:
        case WM_SIZE:
            ReadScreensOf(saver);
            break;
        case WM_SETCURSOR:
            if (preview) break;
            SetCursor(nullptr);
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            if (preview) break;
            CloseOnInput(w, window);
            return 0;
        case WM_ACTIVATE:
        case WM_ACTIVATEAPP:
        case WM_NCACTIVATE:
            if (preview) break;
            if (wParam == 0) CloseOnInput(w, window);
            return 0;
        case WM_SYSCOMMAND: {
            // The same clock as input's: the guard's stored flag is set only by ticks, which a long
            // custom wait brings late and a failed window, which has no timer, never.
            const WPARAM command = wParam & 0xFFFF;
            const bool closeCommand = command == SC_CLOSE || command == SC_SCREENSAVE;
            if (!preview && closeCommand && IsArmed(w.guard, GetTickCount())) return 0;
            break;
        }
        case WM_CLOSE:
            if (ui::BoxIsUp() || w.closing) return 0;
            w.closing = true;
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int RunSaver(HINSTANCE instance, const SaverRequest& request, int show) {
    Saver& saver = TheSaver();
    saver.instance = instance;
    HWND parent = nullptr;
    if (request.mode == SaverMode::Preview) {
        parent = reinterpret_cast<HWND>(static_cast<UINT_PTR>(request.previewWindow));
        // Nothing to show the preview in. The desktop and the shell's window are no control
        // panel's: a child of theirs would be a full-screen saver that nothing closes.
        if (parent == nullptr || !IsWindow(parent) || parent == GetDesktopWindow() || parent == GetShellWindow()) {
            return 0;
        }
    }
    // Every monitor, not only the main one: the desktop window covers just that.
    const RECT desktop = VirtualScreen();
    if (!RegisterSaverClass(instance)) return 0;
    const HWND window = CreateSaverWindow(instance, desktop, parent);
    if (window == nullptr) return 0;
    ShowWindow(window, show);
    UpdateWindow(window);
    const int exitCode = ui::RunMessageLoop();
    CloseAnimationFile(saver.file);
    return exitCode;
}

}  // namespace floxa::saver
