/*
 * Runs a window's sound from start to teardown, with the program's phase deciding whether a tick
 * starts the loop clip.
 */
#include "sound/windowsound_win32.h"

namespace floxa {

void StartWindowSound(WindowSound& sound, HWND window, AdpcmState& adpcm, const AnimationHeader& header,
                      std::span<const std::uint8_t> file) {
    // Bound first, because the start below already decodes clips and opens a voice.
    sound.device.Bind(window, adpcm);
    ResetSoundProgram(sound.program);
    StartSoundProgram(sound.program, sound.device, header, file);
}

void SilenceWindowSound(WindowSound& sound) { ResetSoundProgram(sound.program); }

void FailWindowSound(WindowSound& sound) {
    ResetSoundProgram(sound.program);
    sound.program.phase = kSoundFailed;
}

bool ClaimSoundTick(WindowSound& sound) {
    if (sound.program.phase != kStartFinished) return false;
    // Moves the phase to kLoopPlaying even without a loop clip, so one start claims at most one
    // tick.
    StartLoopClip(sound.program, sound.device);
    return true;
}

void HandleWindowWaveDone(WindowSound& sound) { HandleWaveDone(sound.program, sound.device); }

void EndWindowSound(WindowSound& sound) {
    EndSoundProgram(sound.program, sound.device);
    sound.device.FreeClips();
    ResetSoundProgram(sound.program);  // nothing left to play: a second call does nothing
}

void CutWindowSound(WindowSound& sound) {
    if (sound.program.voiceOpen) sound.device.StopVoice();
    sound.device.FreeClips();
    // Clears voiceOpen, which stopping the device directly leaves set.
    ResetSoundProgram(sound.program);
}

}  // namespace floxa
