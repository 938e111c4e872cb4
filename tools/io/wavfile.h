// The header of the WAV files flxtool writes: 8-bit unsigned mono PCM, as the programs play it.
// Platform-free.
//
// Limits: a data chunk of at most UINT32_MAX - 37 bytes. A chunk of odd length is followed by one
// pad byte, which the RIFF size counts and the writer adds after the samples: readers that walk
// the chunks find the next one at an even offset.
#pragma once

#include <cstdint>
#include <vector>

namespace floxa::tool {

inline constexpr std::uint32_t kWavHeaderBytes = 44;

// The RIFF header of `bytes` samples at `rate`.
std::vector<std::uint8_t> WavHeader(std::uint32_t rate, std::uint32_t bytes);

}  // namespace floxa::tool
