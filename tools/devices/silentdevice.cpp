/*
 * Runs the sound program from start to end without a real device, recording voice rates and clip
 * order on the way.
 */
#include "tools/devices/silentdevice.h"

#include <algorithm>

#include "sound/waveout.h"

namespace floxa::tool {

std::uint32_t SilentDevice::NegotiateDeviceRate(std::uint32_t clipRate) {
    return floxa::NegotiateDeviceRate(
        clipRate, [&](std::uint32_t rate) { return acceptedRates_.empty() || acceptedRates_.count(rate) != 0; });
}

bool SilentDevice::OpenVoice(Clip clip, std::uint32_t, std::uint32_t deviceRate, std::int32_t) {
    // WriteVoice is not told the clip, so the one opened last is remembered here.
    open_ = clip;
    voiceRate[clip] = deviceRate;
    return true;
}

bool SilentDevice::WriteVoice(int) {
    if (std::find(queued.begin(), queued.end(), open_) == queued.end()) queued.push_back(open_);
    return true;
}

StartClipEnd RunSoundProgram(const AnimationHeader& header, std::span<const std::uint8_t> file, SoundDevice& device,
                             SoundProgram& program) {
    ResetSoundProgram(program);
    StartSoundProgram(program, device, header, file);
    // Read from the program as it stands after its start, as the window's ticks would find it.
    StartClipEnd end;
    // In any other phase the defaults stand: a completion that comes after 0 samples.
    if (program.phase == kStartPlaying) {
        end.comes = program.voiceQueued;
        end.samples = program.pcmLength[kStartClip];
        // A rate of 0 becomes 1, so the rate handed back is never 0.
        end.rate = program.deviceRate[kStartClip] != 0 ? program.deviceRate[kStartClip] : 1;
    }
    HandleWaveDone(program, device);
    // The loop clip starts only if the call above moved the phase on; the program is ended either
    // way.
    if (program.phase == kStartFinished) StartLoopClip(program, device);
    EndSoundProgram(program, device);
    return end;
}

}  // namespace floxa::tool
