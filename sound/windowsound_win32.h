// The sound of a window that shows an animation: the sound program on the winmm device, with the
// window as the receiver of completions. Both programs' windows call these from their handlers:
// start at creation, ClaimSoundTick first in every tick, HandleWindowWaveDone on MM_WOM_DONE, and
// EndWindowSound at destruction.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

#include "anim/animfile.h"
#include "sound/adpcm.h"
#include "sound/sounddevice_win32.h"
#include "sound/soundprogram.h"

namespace floxa {

struct WindowSound {
    SoundProgram program;
    WinmmSoundDevice device;
};

// Decodes the file's clips and queues the start clip, completions going to `window`; the program's
// decoder state runs on in `adpcm`. Returns once the start clip is queued or found unplayable.
void StartWindowSound(WindowSound& sound, HWND window, AdpcmState& adpcm, const AnimationHeader& header,
                      std::span<const std::uint8_t> file);

// A window that plays nothing for its whole life: phase 0, nothing decoded.
void SilenceWindowSound(WindowSound& sound);

// A window without an animation (the saver's failed state): phase -1, no sound operation runs.
void FailWindowSound(WindowSound& sound);

// Call first in every tick. True when the tick belongs to the sound (the start clip is over and
// the loop clip starts now): then the window steps no frame on it.
bool ClaimSoundTick(WindowSound& sound);

void HandleWindowWaveDone(WindowSound& sound);

// Cuts off what plays, plays the end clip to its end and frees every clip. Returns only then;
// afterwards the sound is silent, so a second call does nothing.
void EndWindowSound(WindowSound& sound);

// Cuts off what plays and frees every clip at once, without the end clip: for a user who turns
// the sound off and wants silence now. Afterwards the sound is silent, as after EndWindowSound.
void CutWindowSound(WindowSound& sound);

}  // namespace floxa
