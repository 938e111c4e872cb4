#include "web/webdevice.h"

#include "sound/waveout.h"
#include "web/floxacore.h"

namespace floxa::web {

std::uint32_t WebAudioDevice::NegotiateDeviceRate(std::uint32_t clipRate) {
    return floxa::NegotiateDeviceRate(clipRate, [&](std::uint32_t rate) { return audio_ && rate == kWebRate; });
}

bool WebAudioDevice::DecodeClip(Clip clip, std::span<const std::uint8_t> data, std::uint32_t clipRate,
                                std::uint32_t deviceRate, std::uint32_t& pcmLength) {
    const auto length = DecodedLength(static_cast<std::uint32_t>(data.size()), clipRate, deviceRate);
    if (!length || *length == 0) return false;
    // The module's memory grows only so far: a clip whose buffer cannot be had is not played, as
    // in the programs.
    Pcm pcm{std::unique_ptr<std::uint8_t[], Free>(static_cast<std::uint8_t*>(std::malloc(*length))), *length};
    if (!pcm.bytes || !DecodeClipSamples(state_, data, clipRate, deviceRate, {pcm.bytes.get(), *length})) return false;
    pcm_[clip] = std::move(pcm);
    rate_[clip] = deviceRate;
    pcmLength = *length;
    return true;
}

bool WebAudioDevice::OpenVoice(Clip clip, std::uint32_t, std::uint32_t, std::int32_t) {
    if (!audio_ || !pcm_[clip].bytes) return false;
    open_ = clip;
    return true;
}

bool WebAudioDevice::WriteVoice(int copy) {
    // The loop's second copy is the looped source's next round.
    if (copy == 0) FloxaVoice(open_, pcm_[open_].bytes.get(), pcm_[open_].length, rate_[open_], open_ == kLoopClip);
    return true;
}

void WebAudioDevice::StopVoice() { FloxaSilence(); }

}  // namespace floxa::web
