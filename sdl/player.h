// `flxtool play`'s player module: one animation in a borderless SDL window of the frame's size times a whole
// factor, stepping on a timer of wait x 17 ms with the sound program on SDL audio, as the Windows
// player's animation window does: frame 0 first, then the sequence with its loop, and the tick that
// hands over from the start clip to the loop clip steps no frame. Escape, the window's close or the
// end of `seconds` close it; the end clip then plays whole before the call returns. As the Windows
// player's pet: its title is the file's name, Space pauses and resumes it (the frame holds, the
// sound goes on), and it can be dragged with the left button.
#pragma once

#include <cstdint>
#include <string>

namespace floxa::sdl {

struct PlayOptions {
    std::string file;
    int scale = 0;               // 0: 240 px on the longer side, times the display's DPI factor
    std::uint32_t seconds = 0;   // 0: until closed
    bool mute = false;
    int x = 0, y = 0;            // the window's top-left corner, where Windows puts the player's
    bool onTop = false;          // above the other windows
};

// The exit code: 0 once closed, 1 when the file, the window or the module cannot be had (one line
// says why). It loads the module (which brings SDL and the window and sound systems under it,
// for this command alone), and runs its PlayInWindow.
int PlayAnimation(const PlayOptions& options);

// In the module: the window, its loop and its sound.
int PlayInWindow(const PlayOptions& options);

// The module's one entry, looked up by this name once it is loaded: PlayInWindow.
inline constexpr char kPlayEntry[] = "FloxaPlayAnimation";
using PlayEntry = int (*)(const PlayOptions* options);

}  // namespace floxa::sdl

extern "C" int FloxaPlayAnimation(const floxa::sdl::PlayOptions* options);
