// A window that runs the sound program on one animation file as an animation window does: start
// at creation, the loop on the hand-over tick, completions on MM_WOM_DONE, and the end clip at
// destruction, which comes after the given number of milliseconds. Prints when each step happened.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "anim/animfile_win32.h"
#include "sound/windowsound_win32.h"

namespace {

using namespace floxa;

constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT_PTR kDestroyTimer = 2;

// Global because the window procedure gets no pointer of its own; main must fill file, header and
// destroyAfter before it creates the window.
struct Probe {
    MappedFile file;
    AnimationHeader header;
    WindowSound sound;
    AdpcmState adpcm;
    DWORD started = 0;
    UINT destroyAfter = 0;
} probe;

void Note(const char* event) {
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32
    // ms.
    std::printf("%s %lu\n", event, GetTickCount() - probe.started);
    // Output to a pipe is buffered in blocks, so without the flush a reader would get the lines
    // late.
    std::fflush(stdout);
}

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    switch (message) {
        case WM_CREATE:
            StartWindowSound(probe.sound, window, probe.adpcm, probe.header, FileBytes(probe.file));
            Note(probe.sound.program.phase == kStartPlaying ? "start-playing" : "start-finished");
            // The frame wait counts in units of 17 ms, so a wait of 20 ticks every 340 ms.
            SetTimer(window, kFrameTimer, probe.header.frameWait * 17u, nullptr);
            SetTimer(window, kDestroyTimer, probe.destroyAfter, nullptr);
            return 0;
        case WM_TIMER:
            if (wp == kDestroyTimer) {
                // WM_DESTROY is handled inside this call, end clip included, before the timer
                // message returns.
                DestroyWindow(window);
            } else if (ClaimSoundTick(probe.sound)) {
                Note("loop-started");
            }
            return 0;
        case MM_WOM_DONE:
            // Read before the handler below, which is given the same state and may move the phase
            // on.
            Note(probe.sound.program.phase == kStartPlaying ? "start-done" : "loop-done");
            HandleWindowWaveDone(probe.sound);
            return 0;
        case WM_DESTROY: {
            KillTimer(window, kFrameTimer);
            KillTimer(window, kDestroyTimer);
            Note("destroy-begins");
            // The notes on either side show how long this call held the window procedure.
            EndWindowSound(probe.sound);
            Note("end-clip-over");
            PostQuitMessage(0);
            return 0;
        }
    }
    return DefWindowProcA(window, message, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: soundwindow FILE.flx MILLISECONDS\n", stderr);
        return 2;
    }
    probe.started = GetTickCount();
    probe.destroyAfter = static_cast<UINT>(std::atoi(argv[2]));
    if (!OpenAnimationFile(probe.file, argv[1])) return 1;
    const auto header = ParseAnimationHeader(FileBytes(probe.file));
    if (!header) return 1;
    probe.header = *header;

    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "FloxaSoundWindow";
    if (!RegisterClassA(&wc)) return 1;
    // Never shown, but still a target for timers and wave messages. WM_CREATE arrives before this
    // call returns.
    if (!CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr)) {
        return 1;
    }
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    // Unmapped only after the loop ends, when WM_DESTROY has finished with the sound.
    CloseAnimationFile(probe.file);
    return 0;
}
