// The player: a controller window that lives as a minimised icon and whose system menu carries
// the commands, and the one animation window that it creates for the open file.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "anim/animfile_win32.h"
#include "anim/clock.h"
#include "anim/display_win32.h"
#include "player/settings.h"
#include "sound/adpcm.h"
#include "sound/windowsound_win32.h"

namespace floxa::player {

inline constexpr UINT kOpenCommand = 200;
inline constexpr UINT kDanceCommand = 201;
inline constexpr UINT kStopCommand = 203;
inline constexpr UINT kSettingsCommand = 204;
inline constexpr UINT kHelpCommand = 205;

inline constexpr char kControllerClass[] = "FloxaForWin32";
inline constexpr char kAnimationClass[] = "FLOXA";
inline constexpr std::size_t kFileNameSize = 1024;

// What the animation window holds while it shows the player's file. Made anew when the window is
// created and released when it is destroyed, so a new window starts from nothing.
struct PlayerAnimation {
    AnimationDisplay display;
    WindowSound sound;
    AnimationClock clock;             // the frame on show and the next entry, over display.sequence
    int scale = 1;                    // each frame pixel is a scale x scale block on the screen
    bool sounding = false;            // the sound was started, rather than silenced
    // A drag with the left button: the window's place and the cursor's when it began.
    bool dragging = false;
    POINT dragWindow = {};
    POINT dragCursor = {};
};

// Everything the player holds, program-wide: it has one controller and at most one animation.
struct Player {
    HINSTANCE instance = nullptr;
    wchar_t currentFileName[kFileNameSize] = {};  // in any script
    MappedFile file;
    HWND controller = nullptr;
    HWND animationWindow = nullptr;
    // The flags of menu item 201: MF_CHECKED playing, MF_UNCHECKED paused, MF_GRAYED nothing open.
    UINT playState = MF_GRAYED;
    // The ADPCM decoder runs on from clip to clip and from file to file for the whole run.
    AdpcmState adpcm;
    PlayerAnimation animation;
    PlayerSettings settings;  // read from the settings file when the controller is made
    // Where the user last dragged the window in this run. It stands there, whatever file it shows,
    // until the program ends or the settings dialog chooses another place; it is kept for later
    // runs only when the settings' place is the dragged one.
    std::optional<PlacePoint> draggedThisRun;
};

Player& ThePlayer();

// What follows the program's name in a whole command line (GetCommandLineW): the name is skipped
// as Windows' own parser (CommandLineToArgvW) skips it, from a leading double quote to the next one
// or else up to the first blank, and so are the blanks after it.
const wchar_t* SkipProgramName(const wchar_t* commandLine);

// The command line as the name of the file to open. One pair of double quotes around the whole
// line, as Windows passes a path with blanks, is removed; the rest stays as it is, cut to 1023
// characters.
void SetCurrentFileName(Player& player, const wchar_t* commandLine);

bool RegisterControllerClass(HINSTANCE instance);
HWND CreateControllerWindow(HINSTANCE instance);
LRESULT CALLBACK ControllerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

bool RegisterAnimationClass(HINSTANCE instance);
// Creates the animation window for the player's open file; null when the window refused the file.
HWND CreateAnimationWindow(HINSTANCE instance);
LRESULT CALLBACK AnimationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Gives the animation window, if there is one, the size, place, layer and sound of the player's
// settings as they are now. Sound turned off falls silent at once, without the end clip.
void ApplyPlayerSettings(Player& player);

// The whole program: registration, the controller, the message loop, with the command line after
// the program's name. Returns the exit code.
int RunPlayer(HINSTANCE instance, const wchar_t* commandLine);

}  // namespace floxa::player
