/*
 * Stands in for the sound hardware and takes the sound program through one whole run. Decoding
 * fills `pcm`, opening a voice notes its clip and rate, and queueing adds that clip to `queued`.
 */
#include "tools/recordingdevice.h"

#include <algorithm>

#include "sound/waveout.h"
#include "tools/flxtool.h"

namespace floxa::tool {

std::uint32_t RecordingDevice::NegotiateDeviceRate(std::uint32_t clipRate) {
    // Qualified, because the member of the same name hides the free function.
    return floxa::NegotiateDeviceRate(
        clipRate, [&](std::uint32_t rate) { return acceptedRates_.empty() || acceptedRates_.count(rate) != 0; });
}

bool RecordingDevice::DecodeClip(Clip clip, std::span<const std::uint8_t> data, std::uint32_t clipRate,
                                 std::uint32_t deviceRate, std::uint32_t& pcmLength) {
    const auto length = DecodedLength(static_cast<std::uint32_t>(data.size()), clipRate, deviceRate);
    // As in the programs, a clip whose buffer cannot be had is simply not played.
    if (!length || !TryResize(pcm[clip], *length)) return false;
    // The decoder state runs on from clip to clip, so decoding them in another order could change
    // the samples.
    if (!DecodeClipSamples(state_, data, clipRate, deviceRate, pcm[clip])) return false;
    pcmLength = *length;
    return true;
}

bool RecordingDevice::OpenVoice(Clip clip, std::uint32_t, std::uint32_t deviceRate, std::int32_t) {
    open_ = clip;
    voiceRate[clip] = deviceRate;
    return true;
}

bool RecordingDevice::WriteVoice() {
    // The call names no clip, so it means the one OpenVoice last set; a clip queued again is not
    // added twice.
    if (std::find(queued.begin(), queued.end(), open_) == queued.end()) queued.push_back(open_);
    return true;
}

void RunSoundProgram(const AnimationHeader& header, std::span<const std::uint8_t> file, SoundDevice& device,
                     SoundProgram& program) {
    ResetSoundProgram(program);
    StartSoundProgram(program, device, header, file);
    HandleWaveDone(program, device);
    // No wait is needed before this: the device reports each voice done at once, so one
    // HandleWaveDone call is enough.
    if (program.phase == kStartFinished) StartLoopClip(program, device);
    EndSoundProgram(program, device);
}

}  // namespace floxa::tool
