// WAV (or any file libsndfile reads) to the samples of one clip, for flxtool pack. Linux-only.
//
// Limits: any channel count, mixed to mono by their mean; any rate, resampled to the nearest rate
// a rate code names (averaging over each output period going down, a linear ramp going up); 8-bit
// unsigned output, 128 the middle level. At most 2 x (2^32 - 2) samples, what one clip of 32-bit length can hold. A file
// that does not decode, or holds no samples, is refused with the library's reason.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace floxa::tool {

struct ClipSamples {
    std::vector<std::uint8_t> samples;  // 8-bit unsigned mono at `rate`
    std::uint16_t rateCode = 0;
    std::uint32_t rate = 0;
    std::uint32_t fileRate = 0;
    std::uint32_t fileChannels = 0;
};

// The rate code whose rate lies nearest `rate`; the higher one of two as near.
std::uint16_t NearestRateCode(std::uint32_t rate);

// `samples` at `from` Hz as `to` Hz.
std::vector<float> Resample(std::span<const float> samples, std::uint32_t from, std::uint32_t to);

// Decodes the bytes of a sound file; false with the reason.
bool DecodeSound(std::span<const std::uint8_t> bytes, ClipSamples& clip, std::string& error);

}  // namespace floxa::tool
