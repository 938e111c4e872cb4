// The browser's sound device: the sound program's operations handed to the page's Web Audio, and
// each clip decoded here, by the programs' decoder, into a buffer the page reads in place.
// Platform-free apart from the page's two functions that it calls.
//
// Limits: one rate, kWebRate, which every browser's audio buffers take and which the programs'
// rate negotiation reaches from every clip rate; no rate at all when the page has no audio. The
// loop clip's copies go round as one looped buffer source, so no copy ever comes back and none
// needs queuing again; a clip played once is played out whole by the browser, so the end clip's
// wait has nothing to wait for.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "sound/adpcm.h"
#include "sound/soundprogram.h"

namespace floxa::web {

inline constexpr std::uint32_t kWebRate = 44100;

class WebAudioDevice final : public SoundDevice {
public:
    // A device of a window opened anew: no clips, the decoder at its starting state. `audio` false
    // stands for a page whose audio cannot run: the device then takes no rate at all.
    explicit WebAudioDevice(bool audio) : audio_(audio) {}

    std::uint32_t NegotiateDeviceRate(std::uint32_t clipRate) override;
    bool DecodeClip(Clip clip, std::span<const std::uint8_t> data, std::uint32_t clipRate,
                    std::uint32_t deviceRate, std::uint32_t& pcmLength) override;
    bool OpenVoice(Clip clip, std::uint32_t pcmLength, std::uint32_t deviceRate, std::int32_t loopCount) override;
    bool WriteVoice(int copy) override;
    bool WriteSilence() override { return true; }
    bool CopyDone(int) override { return true; }
    bool FinishVoiceIfDone() override { return true; }
    void StopVoice() override;
    void AbandonVoice(Clip) override { StopVoice(); }
    void UnlockPcm(Clip) override {}
    std::uint32_t Milliseconds() override { return 0; }
    void Pause(std::uint32_t) override {}

private:
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    struct Pcm {
        std::unique_ptr<std::uint8_t[], Free> bytes;
        std::uint32_t length = 0;
    };
    bool audio_;
    AdpcmState state_;
    std::array<Pcm, 3> pcm_;
    std::array<std::uint32_t, 3> rate_{};
    Clip open_ = kStartClip;
};

}  // namespace floxa::web
