// The sound program's device on SDL audio, and the sound of a Linux window that shows an
// animation: the shared window sound (sound/windowsound.h) on it, as the Windows programs run it.
//
// One SDL device is opened at the first voice, for 8-bit mono at 44100 Hz, and kept until the end:
// every clip is negotiated to that rate by the programs' own series and resampled by the programs'
// own decoder, as on a Windows device that takes 44100 Hz alone, so SDL converts nothing but what
// the sound server wants, and no stream starts afresh between clips. While no clip plays the
// device plays silence (level 128), so a gap is silence and never a burst.
//
// A sound server that stops answering holds SDL's audio calls for as long as it does: the device
// is opened and closed on a thread of its own and waited for a few seconds at most, and a stream
// that the server has not taken from for a while is let go, so that a window still ends in time.
// Such a device is never closed (SDL would wait for its thread); the process's end takes it.
#pragma once

#include <SDL.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <span>
#include <vector>

#include "anim/animfile.h"
#include "sound/adpcm.h"
#include "sound/soundprogram.h"
#include "sound/windowsound.h"

namespace floxa::sdl {

inline constexpr std::uint32_t kDeviceRate = 44100;

class SdlSoundDevice final : public SoundDevice {
public:
    SdlSoundDevice() = default;
    SdlSoundDevice(const SdlSoundDevice&) = delete;
    SdlSoundDevice& operator=(const SdlSoundDevice&) = delete;
    ~SdlSoundDevice() { Release(); }

    // `state` is the run's decoder state; `wake` is called on SDL's audio thread each time a
    // copy comes back, so that the program's loop calls HandleWaveDone. SDL's audio must be
    // initialised.
    void Bind(AdpcmState& state, std::function<void()> wake);
    // Closes the device (what it still holds is cut off), and SDL's audio with it, and frees every
    // clip; a device that no longer answers is left open.
    void Release();

    std::uint32_t NegotiateDeviceRate(std::uint32_t clipRate) override;
    bool DecodeClip(Clip clip, std::span<const std::uint8_t> data, std::uint32_t clipRate, std::uint32_t deviceRate,
                    std::uint32_t& pcmLength) override;
    bool OpenVoice(Clip clip, std::uint32_t pcmLength, std::uint32_t deviceRate, std::int32_t loopCount) override;
    bool WriteVoice(int copy) override;
    bool WriteSilence() override;
    bool CopyDone(int copy) override;
    bool FinishVoiceIfDone() override;
    void StopVoice() override;
    void AbandonVoice(Clip clip) override;
    void UnlockPcm(Clip) override {}
    std::uint32_t Milliseconds() override { return SDL_GetTicks(); }
    void Pause(std::uint32_t ms) override { SDL_Delay(ms); }

private:
    static void Fill(void* self, Uint8* stream, int length);
    bool OpenDevice();
    // True when the device has started and the server has taken nothing lately.
    bool Stalled() const;

    static constexpr int kSilence = -1;  // a queue entry that plays silence until the voice stops

    AdpcmState* state_ = nullptr;
    std::function<void()> wake_;
    std::array<std::vector<std::uint8_t>, 3> pcm_;
    SDL_AudioDeviceID device_ = 0;
    std::uint32_t bufferMs_ = 0;  // what one of SDL's buffers holds
    bool started_ = false;
    bool failed_ = false;  // the device could not be opened
    // SDL's clock at the audio thread's last call; read by the window's thread without the lock.
    std::atomic<std::uint32_t> lastFill_{0};
    // Shared with the audio thread, under SDL's device lock.
    const std::vector<std::uint8_t>* voice_ = nullptr;
    std::deque<int> queue_;  // copies and silence, in playing order
    std::size_t position_ = 0;  // within the queue's first copy
    std::array<bool, kLoopCopies> done_{};
    std::array<std::uint32_t, kLoopCopies> doneAt_{};  // SDL's clock when the copy was taken whole
};

using SdlSound = WindowSoundOf<SdlSoundDevice>;

// Decodes the clips and queues the start clip; `wake` as for SdlSoundDevice::Bind. The rest of the
// window's sound is the shared one: ClaimSoundTick, HandleWindowWaveDone, EndWindowSound.
inline void StartSdlSound(SdlSound& sound, AdpcmState& adpcm, std::function<void()> wake,
                          const AnimationHeader& header, std::span<const std::uint8_t> file) {
    sound.device.Bind(adpcm, std::move(wake));
    StartWindowSound(sound, header, file);
}

}  // namespace floxa::sdl
