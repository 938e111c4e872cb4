// The sound program's device on winmm: the clips' movable PCM buffers and the one wave voice of
// an animation window.
#pragma once

#include <windows.h>

#include <array>

#include "sound/adpcm.h"
#include "sound/soundprogram.h"
#include "sound/waveout_win32.h"

namespace floxa {

class WinmmSoundDevice final : public SoundDevice {
public:
    // Completions go to `window`; `state` is the program's decoder state, which runs on from clip
    // to clip and from file to file. A device that was never bound decodes and plays nothing.
    void Bind(HWND window, AdpcmState& state) {
        window_ = window;
        state_ = &state;
    }

    // Frees every PCM buffer; the window's sound calls it at teardown, after the end clip. The
    // device holds its buffers by handle, like a MappedFile: copies share them, and one frees them.
    void Release();
    HGLOBAL Pcm(Clip clip) const { return pcm_[clip]; }
    const WaveVoice& Voice() const { return voice_; }

    std::uint32_t NegotiateDeviceRate(std::uint32_t clipRate) override;
    bool DecodeClip(Clip clip, std::span<const std::uint8_t> data, std::uint32_t clipRate, std::uint32_t deviceRate,
                    std::uint32_t& pcmLength) override;
    bool OpenVoice(Clip clip, std::uint32_t pcmLength, std::uint32_t deviceRate, std::int32_t loopCount) override;
    bool WriteVoice(int copy) override;
    bool WriteSilence() override;
    bool CopyDone(int copy) override;
    bool FinishVoiceIfDone() override;
    void StopVoice() override;
    // Stops the voice on a thread of its own: a device that no longer answers blocks that thread,
    // not the window's, and the process can still end.
    void AbandonVoice(Clip clip) override;
    void UnlockPcm(Clip clip) override;
    std::uint32_t Milliseconds() override { return GetTickCount(); }
    void Pause(std::uint32_t ms) override { Sleep(ms); }

private:
    HWND window_ = nullptr;
    AdpcmState* state_ = nullptr;
    std::array<HGLOBAL, 3> pcm_{};
    WaveVoice voice_;
};

}  // namespace floxa
