// The sound of a Win32 window that shows an animation: the shared window sound (sound/windowsound.h)
// on the winmm device, with the window as the receiver of completions (MM_WOM_DONE).
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

#include "anim/animfile.h"
#include "sound/adpcm.h"
#include "sound/sounddevice_win32.h"
#include "sound/windowsound.h"

namespace floxa {

using WindowSound = WindowSoundOf<WinmmSoundDevice>;

// Completions go to `window`; the program's decoder state runs on in `adpcm`.
inline void StartWindowSound(WindowSound& sound, HWND window, AdpcmState& adpcm, const AnimationHeader& header,
                             std::span<const std::uint8_t> file) {
    sound.device.Bind(window, adpcm);
    StartWindowSound(sound, header, file);
}

}  // namespace floxa
