// The sound of a window that shows an animation, in every shell: the sound program on the shell's
// device. The Win32 programs' windows and the Linux programs' call these from their handlers: start
// at creation, ClaimSoundTick first in every tick, HandleWindowWaveDone when the device gives a
// buffer back, and EndWindowSound at destruction. Platform-free; the shell binds its device (the
// window or the wake-up that completions go to, the decoder state) before the start.
//
// `Device` is a SoundDevice with Release(), which frees every clip (and, where the device is
// opened once for all clips, closes it) after the end clip.
#pragma once

#include <cstdint>
#include <span>

#include "anim/animfile.h"
#include "sound/soundprogram.h"

namespace floxa {

template <class Device>
struct WindowSoundOf {
    SoundProgram program;
    Device device;
};

// Decodes the file's clips and queues the start clip. Returns once the start clip is queued or
// found unplayable.
template <class Device>
void StartWindowSound(WindowSoundOf<Device>& sound, const AnimationHeader& header, std::span<const std::uint8_t> file) {
    ResetSoundProgram(sound.program);
    StartSoundProgram(sound.program, sound.device, header, file);
}

// A window that plays nothing for its whole life: phase 0, nothing decoded, no device opened.
template <class Device>
void SilenceWindowSound(WindowSoundOf<Device>& sound) {
    ResetSoundProgram(sound.program);
}

// A window without an animation (the saver's failed state): phase -1, no sound operation runs.
template <class Device>
void FailWindowSound(WindowSoundOf<Device>& sound) {
    ResetSoundProgram(sound.program);
    sound.program.phase = kSoundFailed;
}

// Call first in every tick. True when the tick belongs to the sound (the start clip is over and
// the loop clip starts now): then the window steps no frame on it.
template <class Device>
bool ClaimSoundTick(WindowSoundOf<Device>& sound) {
    if (sound.program.phase != kStartFinished) return false;
    StartLoopClip(sound.program, sound.device);
    return true;
}

template <class Device>
void HandleWindowWaveDone(WindowSoundOf<Device>& sound) {
    HandleWaveDone(sound.program, sound.device);
}

// Cuts off what plays, plays the end clip to its end and frees every clip. Returns only then;
// afterwards the sound is silent, so a second call does nothing.
template <class Device>
void EndWindowSound(WindowSoundOf<Device>& sound) {
    EndSoundProgram(sound.program, sound.device);
    sound.device.Release();
    ResetSoundProgram(sound.program);
}

// Cuts off what plays and frees every clip at once, without the end clip: for a user who turns
// the sound off and wants silence now. Afterwards the sound is silent, as after EndWindowSound.
template <class Device>
void CutWindowSound(WindowSoundOf<Device>& sound) {
    if (sound.program.voiceOpen) sound.device.StopVoice();
    sound.device.Release();
    ResetSoundProgram(sound.program);
}

}  // namespace floxa
