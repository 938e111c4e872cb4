// A sound device that plays nothing and keeps what it is given. flxtool runs the programs' own
// sound program over it, so the clips it writes are the ones the programs play, decoded by the
// same calls, in the same order and from the same running decoder state. Platform-free.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "sound/adpcm.h"
#include "sound/soundprogram.h"

namespace floxa::tool {

class RecordingDevice final : public SoundDevice {
public:
    // An empty set stands for a device that accepts every rate.
    explicit RecordingDevice(std::set<std::uint32_t> acceptedRates) : acceptedRates_(std::move(acceptedRates)) {}

    std::uint32_t NegotiateDeviceRate(std::uint32_t clipRate) override;
    bool DecodeClip(Clip clip, std::span<const std::uint8_t> data, std::uint32_t clipRate,
                    std::uint32_t deviceRate, std::uint32_t& pcmLength) override;
    bool OpenVoice(Clip clip, std::uint32_t pcmLength, std::uint32_t deviceRate, std::int32_t loopCount) override;
    bool WriteVoice() override;
    // Every buffer is done the moment it is queued: nothing is played, so nothing is waited for.
    bool FinishVoiceIfDone() override { return true; }
    void StopVoice() override {}
    void UnlockPcm(Clip) override {}
    std::uint32_t Milliseconds() override { return 0; }
    void Pause() override {}

    // What the device was given: each clip's decoded samples and the rate its voice opened at.
    std::array<std::vector<std::uint8_t>, 3> pcm;
    std::array<std::uint32_t, 3> voiceRate{};
    // The clips in the order their voices were first queued; the loop clip's repeats are not noted.
    std::vector<Clip> queued;

private:
    std::set<std::uint32_t> acceptedRates_;
    AdpcmState state_;  // one for the whole run, as in the programs
    Clip open_ = kStartClip;
};

// The window's life in the programs: created, its start clip done, the hand-over tick, destroyed.
void RunSoundProgram(const AnimationHeader& header, std::span<const std::uint8_t> file, SoundDevice& device,
                     SoundProgram& program);

}  // namespace floxa::tool
