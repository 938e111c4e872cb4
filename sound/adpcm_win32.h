// Decoding a clip into the movable PCM buffer that the wave-out device plays.
#pragma once

#include <windows.h>

#include <cstdint>

#include "sound/adpcm.h"

namespace floxa {

// A new GMEM_MOVEABLE block of the decoded samples, returned unlocked, with its size in pcmLength;
// nothing, leaving pcmLength alone, when the rates cannot be used or the block cannot be had.
HGLOBAL DecodeClip(AdpcmState& state, const std::uint8_t* data, std::uint32_t length, std::uint32_t clipRate,
                   std::uint32_t deviceRate, std::uint32_t& pcmLength);

}  // namespace floxa
