#include "tools/devices/recordingdevice.h"

#include "tools/io/readfile.h"

namespace floxa::tool {

bool RecordingDevice::DecodeClip(Clip clip, std::span<const std::uint8_t> data, std::uint32_t clipRate,
                                 std::uint32_t deviceRate, std::uint32_t& pcmLength) {
    const auto length = DecodedLength(static_cast<std::uint32_t>(data.size()), clipRate, deviceRate);
    // As in the programs, a clip whose buffer cannot be had is simply not played.
    if (!length || !TryResize(pcm[clip], *length)) return false;
    if (!DecodeClipSamples(state_, data, clipRate, deviceRate, pcm[clip])) return false;
    pcmLength = *length;
    return true;
}

}  // namespace floxa::tool
