// A sound device that plays nothing: the sound program runs over it as over the programs' device,
// every buffer done the moment it is queued, while it notes each voice's rate and the order the
// clips were queued in. What becomes of the decoded clips is its subclasses' part. Platform-free.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "anim/animfile.h"
#include "sound/adpcm.h"
#include "sound/soundprogram.h"

namespace floxa::tool {

class SilentDevice : public SoundDevice {
public:
    // An empty set stands for a device that accepts every rate.
    explicit SilentDevice(std::set<std::uint32_t> acceptedRates) : acceptedRates_(std::move(acceptedRates)) {}

    std::uint32_t NegotiateDeviceRate(std::uint32_t clipRate) override;
    bool OpenVoice(Clip clip, std::uint32_t pcmLength, std::uint32_t deviceRate, std::int32_t loopCount) override;
    bool WriteVoice(int copy) override;
    bool WriteSilence() override { return true; }
    // Nothing is played, so nothing is waited for.
    bool CopyDone(int) override { return true; }
    bool FinishVoiceIfDone() override { return true; }
    void StopVoice() override {}
    void AbandonVoice(Clip) override {}
    void UnlockPcm(Clip) override {}
    std::uint32_t Milliseconds() override { return 0; }
    void Pause(std::uint32_t) override {}

    // The rate each clip's voice opened at.
    std::array<std::uint32_t, 3> voiceRate{};
    // The clips in the order their voices were first queued; the loop clip's repeats are not noted.
    std::vector<Clip> queued;

protected:
    AdpcmState state_;  // one for the whole run, as in the programs

private:
    std::set<std::uint32_t> acceptedRates_;
    Clip open_ = kStartClip;
};

// When the start clip's completion reaches the window, counted from the window's creation: the
// first tick after it only hands over to the loop clip and steps no frame.
struct StartClipEnd {
    bool comes = true;  // false: no completion ever comes (a start clip the device did not take)
    std::uint32_t samples = 0;  // 0: nothing plays first, so the first tick hands over
    std::uint32_t rate = 1;
};

// The window's life in the programs: created, its start clip done, the hand-over tick, destroyed.
StartClipEnd RunSoundProgram(const AnimationHeader& header, std::span<const std::uint8_t> file, SoundDevice& device,
                             SoundProgram& program);

}  // namespace floxa::tool
