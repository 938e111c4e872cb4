/*
 * Turns a sound file in memory into one channel of unsigned 8-bit samples at a rate that a clip
 * can have. DecodeSound has libsndfile read the bytes through the MemoryFile callbacks and
 * averages the channels into floats. NearestRateCode then picks the rate, Resample converts to it,
 * and the result is rounded to bytes around 128. The samples stay floats until that last step, so
 * rounding happens once.
 */
#include "tools/authoring/packsound.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "anim/animfile.h"

namespace floxa::tool {

namespace {

// libsndfile reads from memory through these, so the file is read once, by the caller's reader.
struct MemoryFile {
    std::span<const std::uint8_t> bytes;
    // Stays between 0 and the size: Seek refuses anything else and Read stops at the end.
    sf_count_t at = 0;
};

sf_count_t Length(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    const sf_count_t size = static_cast<sf_count_t>(f->bytes.size());
    const sf_count_t base = whence == SEEK_CUR ? f->at : whence == SEEK_END ? size : 0;
    // Compared this way round, base + offset is never formed for an offset out of range, so it
    // cannot overflow. Seeking to the very end is allowed; a refused seek leaves the position as
    // it was.
    if (offset < -base || offset > size - base) return -1;
    f->at = base + offset;
    return f->at;
}

sf_count_t Read(void* to, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    // Gives a short count near the end and 0 at it. `count` must not be negative, as clamp needs
    // its bounds in order.
    const sf_count_t n = std::clamp<sf_count_t>(static_cast<sf_count_t>(f->bytes.size()) - f->at, 0, count);
    std::memcpy(to, f->bytes.data() + f->at, static_cast<std::size_t>(n));
    f->at += n;
    return n;
}

// Needed only to fill the table of callbacks; the sound is opened for reading.
sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->at; }

}  // namespace

std::uint16_t NearestRateCode(std::uint32_t rate) {
    std::uint16_t best = 0;
    for (std::uint16_t code = 1; code <= 4; ++code) {
        const auto distance = [&](std::uint16_t c) { return std::llabs(std::int64_t{ClipRate(c)} - rate); };
        // With <=, a rate exactly between two goes to the higher code. The distance is taken in
        // 64-bit signed numbers, as an unsigned difference would wrap.
        if (distance(code) <= distance(best)) best = code;
    }
    return best;
}

// Going up, it draws straight lines between neighbouring samples and repeats the last one past the
// end: 0, 1 at double rate gives 0, 0.5, 1, 1. Neither rate may be 0.
std::vector<float> Resample(std::span<const float> in, std::uint32_t from, std::uint32_t to) {
    if (from == to || in.empty()) return {in.begin(), in.end()};
    const double step = double(from) / to;  // input samples per output sample
    const auto count = std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(in.size() / step)));
    std::vector<float> out(count);
    const std::size_t last = in.size() - 1;
    for (std::size_t k = 0; k < count; ++k) {
        const double start = k * step;
        if (step <= 1) {
            const std::size_t i = std::min(static_cast<std::size_t>(start), last);
            const double t = start - i;
            out[k] = static_cast<float>(in[i] * (1 - t) + in[std::min(i + 1, last)] * t);
            continue;
        }
        // Going down, each output sample is the mean of the input over its period, so that what
        // the lower rate cannot carry is mostly averaged away rather than folded back.
        const double end = std::min(start + step, double(in.size()));
        double sum = 0;
        // Walks from one input sample's edge to the next, weighting each by the part of the period
        // it fills. At a step of 1.5, the first output is (in[0] + 0.5 in[1]) / 1.5.
        for (double at = start; at < end;) {
            const std::size_t i = static_cast<std::size_t>(at);
            const double next = std::min(double(i + 1), end);
            sum += in[std::min(i, last)] * (next - at);
            at = next;
        }
        // Divides by the real length, since the last period may be cut short: five samples at step
        // 2 give three outputs, the third being in[4] alone.
        out[k] = static_cast<float>(end > start ? sum / (end - start) : in[last]);
    }
    return out;
}

bool DecodeSound(std::span<const std::uint8_t> bytes, ClipSamples& clip, std::string& error) {
    MemoryFile memory{bytes};
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    SF_INFO info{};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (sound == nullptr) {
        error = std::string("does not decode as sound: ") + sf_strerror(nullptr);
        return false;
    }
    clip = {};
    clip.fileRate = info.samplerate > 0 ? static_cast<std::uint32_t>(info.samplerate) : 0;
    clip.fileChannels = info.channels > 0 ? static_cast<std::uint32_t>(info.channels) : 0;
    std::vector<float> mono;
    bool ok = clip.fileRate > 0 && clip.fileChannels > 0;
    try {
        std::vector<float> block(4096 * std::size_t{clip.fileChannels});
        // With no usable rate or channels, `ok` keeps this from reading at all. The count is in
        // frames, each holding one sample per channel side by side.
        for (sf_count_t got; ok && (got = sf_readf_float(sound, block.data(), 4096)) > 0;) {
            for (sf_count_t f = 0; f < got; ++f) {
                float sum = 0;
                for (std::uint32_t c = 0; c < clip.fileChannels; ++c) sum += block[f * clip.fileChannels + c];
                mono.push_back(sum / clip.fileChannels);
            }
        }
    } catch (const std::bad_alloc&) {
        sf_close(sound);
        error = "its samples do not fit in memory";
        return false;
    }
    // The status has to be fetched before closing, which frees the handle; sf_error_number then
    // needs only the number.
    const int status = sf_error(sound);
    sf_close(sound);
    if (!ok || status != SF_ERR_NO_ERROR) {
        error = ok ? std::string("does not decode as sound: ") + sf_error_number(status)
                   : "does not decode as sound: no usable rate, channels or length";
        return false;
    }
    if (mono.empty()) {
        error = "holds no samples";
        return false;
    }
    clip.rateCode = NearestRateCode(clip.fileRate);
    clip.rate = ClipRate(clip.rateCode);
    try {
        const std::vector<float> resampled = Resample(mono, clip.fileRate, clip.rate);
        if (resampled.size() > (std::uint64_t{UINT32_MAX} - 1) * 2) {
            error = "too long for one clip";
            return false;
        }
        clip.samples.resize(resampled.size());
        for (std::size_t i = 0; i < resampled.size(); ++i) {
            // Silence becomes 128, -1 becomes 0 and 0.5 becomes 192. Full scale, 1, would give 256
            // and is held at 255.
            clip.samples[i] = static_cast<std::uint8_t>(std::clamp(std::lround(resampled[i] * 128.0f) + 128, 0L, 255L));
        }
    } catch (const std::bad_alloc&) {
        error = "its samples do not fit in memory";
        return false;
    }
    return true;
}

}  // namespace floxa::tool
