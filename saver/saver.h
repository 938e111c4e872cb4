// The screen saver program: its entry decides between the settings dialog, the preview in the
// control panel and the full-screen window, which shows the troupe with the animation's sound.
#pragma once

#include <windows.h>

#include <cstdint>

#include "anim/animfile_win32.h"
#include "anim/display_win32.h"
#include "saver/commandline.h"
#include "saver/inputguard.h"
#include "saver/random.h"
#include "saver/resourceids.h"
#include "saver/settings.h"
#include "saver/troupe.h"
#include "sound/adpcm.h"
#include "sound/soundprogram.h"
#include "sound/windowsound_win32.h"

namespace floxa::saver {

inline constexpr char kSaverClass[] = "FloxaForWin32";
inline constexpr char kSaverTitle[] = "FLOXA for Win32 ScreenSaver";

// What one window of the saver holds, from its creation to its destruction. Creation makes it
// anew in one stroke, so that nothing of an earlier window carries over into a field that a
// hand-written reset forgot (the program has one window, its tests make hundreds in one process).
struct SaverWindow {
    HWND handle = nullptr;
    SaverSettings settings;
    AnimationDisplay display;
    WindowSound sound;
    Troupe troupe;
    ScreenLayout screens;  // where the figures stand: read at creation and when the screens change
    RandomSource random;
    InputGuard guard;
    bool closing = false;  // WM_CLOSE has been taken: the window is on its way out
    std::uint32_t timerPeriodMs = 0;  // what the timer was started with; the failed state starts none
};

// Whether the window shows an animation: the failed state (a file missing or refused) shows
// black, and its sound program runs no operation.
inline bool HasAnimation(const SaverWindow& window) { return window.sound.program.phase != kSoundFailed; }

// Everything the saver holds, program-wide: it has one window and one thread.
struct Saver {
    HINSTANCE instance = nullptr;
    // The control panel's preview window that the saver's window sits in; null for the full screen.
    HWND previewParent = nullptr;
    MappedFile file;  // open from the window's creation to the program's end
    // The sound's decoder state, which runs on from clip to clip, as the player's does.
    AdpcmState adpcm;
    SaverWindow window;
};

Saver& TheSaver();

bool RegisterSaverClass(HINSTANCE instance);
// The full-screen window over `desktop` (the virtual screen: every monitor), or with a preview
// parent a child that fills its client area. Creation loads the settings and the animation; the
// window exists even when they fail. It is made hidden: the caller shows it, once.
HWND CreateSaverWindow(HINSTANCE instance, const RECT& desktop, HWND previewParent);
LRESULT CALLBACK SaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Draws every figure from the display: the frame on show, or black where a figure is blanked.
void PaintFigures(const SaverWindow& window, HDC dc);

// The saver proper, full screen or in a preview window (as the command line asked), shown with
// `show`, with its message loop. Returns the exit code.
int RunSaver(HINSTANCE instance, const SaverRequest& request, int show);

}  // namespace floxa::saver
