// The screen saver program: its entry decides between the settings dialog, the preview in the
// control panel and the full-screen window, which shows the troupe with the animation's sound.
#pragma once

#include <windows.h>

#include <cstdint>

#include "anim/animfile_win32.h"
#include "anim/display_win32.h"
#include "saver/inputguard.h"
#include "saver/random.h"
#include "saver/settings.h"
#include "saver/troupe.h"
#include "sound/adpcm.h"
#include "sound/windowsound_win32.h"

namespace floxa::saver {

inline constexpr char kSaverClass[] = "FloxaForWin32";
inline constexpr char kSaverTitle[] = "FLOXA for Win32 ScreenSaver";
inline constexpr int kSaverIcon = 100;

// Everything the saver holds, program-wide: it has one window and one thread.
struct Saver {
    HINSTANCE instance = nullptr;
    // The control panel's preview window that the saver's window sits in; null for the full screen.
    HWND previewParent = nullptr;
    HWND window = nullptr;
    SaverSettings settings;
    MappedFile file;  // open from the window's creation to the program's end
    AnimationDisplay display;
    // Its phase also tells whether there is an animation at all: -1 is the failed state.
    WindowSound sound;
    AdpcmState adpcm;
    Troupe troupe;
    ScreenLayout screens;  // where the figures stand: read at creation and when the screens change
    RandomSource random;
    InputGuard guard;
    bool closing = false;  // WM_CLOSE has been taken: the window is on its way out
    std::uint32_t timerPeriodMs = 0;  // what the timer was started with; the failed state starts none
};

Saver& TheSaver();

bool RegisterSaverClass(HINSTANCE instance);
// The full-screen window over `desktop` (the virtual screen: every monitor), or with a preview
// parent a child that fills its client area. Creation loads the settings and the animation; the
// window exists even when they fail.
HWND CreateSaverWindow(HINSTANCE instance, const RECT& desktop, HWND previewParent);
LRESULT CALLBACK SaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Draws every figure from the display: the frame on show, or black where a figure is blanked.
void PaintFigures(const Saver& saver, HDC dc);

// The saver proper, full screen or in a preview window, with its message loop. Returns the exit
// code.
int RunSaver(HINSTANCE instance, const char* commandLine, int show);

}  // namespace floxa::saver
