// WAV (or any file libsndfile reads) to the samples of one clip, for flxtool pack. Linux-only.
//
// Limits: any channel count, mixed to mono by their mean; any rate, resampled to the nearest rate
// a rate code names (averaging over each output period going down, a linear ramp going up); 8-bit
// unsigned output, 128 the middle level. At most 2 x (2^32 - 2) samples, what one clip of 32-bit length can hold. A file
// that does not decode, or holds no samples, is refused with the library's reason.
#pragma once

#include <cstdint>
#include <functional>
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

// The same a piece at a time, for a sound of `total` samples that is never held whole: each output
// sample is made as soon as the input it needs has come.
class Resampler {
public:
    Resampler(std::uint32_t from, std::uint32_t to, std::uint64_t total);
    // The next input samples, `end` with the last; appends what they complete to `out`.
    void Push(std::span<const float> in, bool end, std::vector<float>& out);

private:
    double step_;
    bool same_;
    std::uint64_t total_, count_, made_ = 0, base_ = 0;
    std::vector<float> held_;  // input from `base_` on that outputs still need
};

// Decodes the bytes of a sound file; false with the reason.
bool DecodeSound(std::span<const std::uint8_t> bytes, ClipSamples& clip, std::string& error);

// Decodes the sound file at `path` a piece at a time, handing on its 8-bit samples at the clip
// rate as they are made (`clip.samples` stays empty); false with the reason. Its memory is a
// piece's, whatever the file's length.
using SampleSink = std::function<void(std::span<const std::uint8_t> samples, double done)>;
bool DecodeSoundFile(const std::string& path, ClipSamples& clip, const SampleSink& take, std::string& error);

}  // namespace floxa::tool
