// A sound device that plays nothing and keeps what it is given. flxtool runs the programs' own
// sound program over it, so the clips it keeps are the ones the programs play, decoded by the
// same calls, in the same order and from the same running decoder state. Platform-free.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "tools/devices/silentdevice.h"

namespace floxa::tool {

class RecordingDevice final : public SilentDevice {
public:
    using SilentDevice::SilentDevice;

    bool DecodeClip(Clip clip, std::span<const std::uint8_t> data, std::uint32_t clipRate,
                    std::uint32_t deviceRate, std::uint32_t& pcmLength) override;

    // Each clip's decoded samples.
    std::array<std::vector<std::uint8_t>, 3> pcm;
};

}  // namespace floxa::tool
