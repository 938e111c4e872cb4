/*
 * Turns a sound file, from memory or from a path, into 8-bit unsigned mono samples at a rate that
 * a rate code names. Both ways in open the sound with libsndfile and pass it to DecodeOpened,
 * which reads a block, averages its channels, pushes the result through a Resampler, rounds to
 * bytes and hands them to a sink. The Resampler carries unused input from block to block, so block
 * edges leave no mark on the output, and a last push with `end` set releases what it still owes.
 * Closing the sound stays with the function that opened it.
 */
#include "tools/authoring/packsound.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

#include "anim/animfile.h"

namespace floxa::tool {

namespace {

// libsndfile reads from memory through these, so the file is read once, by the caller's reader.
struct MemoryFile {
    // A view, not a copy: the caller's bytes must stay in place until the sound is closed.
    std::span<const std::uint8_t> bytes;
    sf_count_t at = 0;
};

sf_count_t Length(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    const sf_count_t size = static_cast<sf_count_t>(f->bytes.size());
    const sf_count_t base = whence == SEEK_CUR ? f->at : whence == SEEK_END ? size : 0;
    // Compared this way round so that a huge offset cannot overflow in a sum. The end itself is a
    // valid place: with 100 bytes and `at` 40, a relative 60 lands on 100, while 61 or -41 is
    // refused and the position stays.
    if (offset < -base || offset > size - base) return -1;
    f->at = base + offset;
    return f->at;
}

sf_count_t Read(void* to, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    // Near the end the count comes out short, and at the end it is 0: with 100 bytes and `at` 90,
    // a request for 64 gives 10.
    const sf_count_t n = std::clamp<sf_count_t>(static_cast<sf_count_t>(f->bytes.size()) - f->at, 0, count);
    std::memcpy(to, f->bytes.data() + f->at, static_cast<std::size_t>(n));
    f->at += n;
    return n;
}

sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->at; }

}  // namespace

std::uint16_t NearestRateCode(std::uint32_t rate) {
    std::uint16_t best = 0;
    for (std::uint16_t code = 1; code <= 4; ++code) {
        // The subtraction is done in signed 64 bits, since a code's rate may lie below `rate`.
        const auto distance = [&](std::uint16_t c) { return std::llabs(std::int64_t{ClipRate(c)} - rate); };
        if (distance(code) <= distance(best)) best = code;
    }
    return best;
}

// `step_` is the input samples for each output sample. From 4 to 2 with a total of 5 it is 2, and
// 5 / 2 rounds to 3 outputs. `count_` is worked out from the members before it, so their
// declaration order matters.
Resampler::Resampler(std::uint32_t from, std::uint32_t to, std::uint64_t total)
    : step_(double(from) / to), same_(from == to), total_(total),
      count_(same_ ? total : std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::llround(total / step_)))) {}

// Positions count from the start of the whole sound, and `held_[0]` is sample `base_`. Outputs are
// made until one needs input that has not come; that one waits for the next push.
void Resampler::Push(std::span<const float> in, bool end, std::vector<float>& out) {
    if (same_) {
        out.insert(out.end(), in.begin(), in.end());
        return;
    }
    held_.insert(held_.end(), in.begin(), in.end());
    if (end) {
        // A file that held fewer samples than it said ends where it ends.
        total_ = base_ + held_.size();
        count_ = std::min(count_, std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::llround(total_ / step_))));
    }
    // Without samples, `last` below would wrap round to a huge number.
    if (total_ == 0) return;
    const std::uint64_t have = base_ + held_.size(), last = total_ - 1;
    // Positions past the sound's end repeat its last sample; the caller first checks that the
    // sample has come.
    const auto at = [&](std::uint64_t i) { return held_[std::min(i, last) - base_]; };
    for (; made_ < count_; ++made_) {
        // Multiplied afresh for each output, so rounding errors do not add up over a long sound.
        const double start = made_ * step_;
        if (step_ <= 1) {
            const std::uint64_t i = std::min(static_cast<std::uint64_t>(start), last);
            // The ramp needs the right-hand neighbour too. With a step of 0.5, output 3 starts at
            // 1.5 and mixes samples 1 and 2 half and half.
            if (std::min(i + 1, last) >= have) break;
            const double t = start - i;
            out.push_back(static_cast<float>(at(i) * (1 - t) + at(i + 1) * t));
            continue;
        }
        // Going down, each output sample is the mean of the input over its period, so that what
        // the lower rate cannot carry is mostly averaged away rather than folded back.
        const double stop = std::min(start + step_, double(total_));
        if (std::min(static_cast<std::uint64_t>(std::ceil(stop)), total_) > have) break;
        double sum = 0;
        // Samples cut by the period's edges count by the part inside it. With a step of 1.5,
        // output 1 covers 1.5 to 3: half of sample 1 and all of sample 2, divided by 1.5.
        for (double a = start; a < stop;) {
            const std::uint64_t i = static_cast<std::uint64_t>(a);
            const double next = std::min(double(i + 1), stop);
            sum += at(i) * (next - a);
            a = next;
        }
        out.push_back(static_cast<float>(stop > start ? sum / (stop - start) : at(last)));
    }
    // What the next output sample starts at, and all after it, stays.
    const std::uint64_t keep = std::min<std::uint64_t>(static_cast<std::uint64_t>(made_ * step_), have);
    if (keep > base_) {
        held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(keep - base_));
        base_ = keep;
    }
}

std::vector<float> Resample(std::span<const float> in, std::uint32_t from, std::uint32_t to) {
    if (from == to || in.empty()) return {in.begin(), in.end()};
    std::vector<float> out;
    Resampler(from, to, in.size()).Push(in, true, out);
    return out;
}

namespace {

// The samples of an open sound, mixed to mono, resampled and made 8-bit a block at a time.
bool DecodeOpened(SNDFILE* sound, const SF_INFO& info, ClipSamples& clip, const SampleSink& take, std::string& error) {
    clip = {};
    clip.fileRate = info.samplerate > 0 ? static_cast<std::uint32_t>(info.samplerate) : 0;
    clip.fileChannels = info.channels > 0 ? static_cast<std::uint32_t>(info.channels) : 0;
    if (clip.fileRate == 0 || clip.fileChannels == 0 || info.frames < 0) {
        error = "does not decode as sound: no usable rate, channels or length";
        return false;
    }
    clip.rateCode = NearestRateCode(clip.fileRate);
    clip.rate = ClipRate(clip.rateCode);
    constexpr sf_count_t kBlock = 1 << 16;
    std::uint64_t made = 0, read = 0;
    try {
        Resampler resampler(clip.fileRate, clip.rate, static_cast<std::uint64_t>(info.frames));
        std::vector<float> block(kBlock * std::size_t{clip.fileChannels}), mono, out;
        std::vector<std::uint8_t> samples;
        for (bool end = false; !end;) {
            const sf_count_t got = sf_readf_float(sound, block.data(), kBlock);
            // The end shows only as a read that gives nothing, so the last push carries no
            // samples, just the `end` flag.
            end = got <= 0;
            mono.clear();
            for (sf_count_t f = 0; f < got; ++f) {
                float sum = 0;
                for (std::uint32_t c = 0; c < clip.fileChannels; ++c) sum += block[f * clip.fileChannels + c];
                mono.push_back(sum / clip.fileChannels);
            }
            read += static_cast<std::uint64_t>(std::max<sf_count_t>(got, 0));
            out.clear();
            resampler.Push(mono, end, out);
            samples.resize(out.size());
            for (std::size_t i = 0; i < out.size(); ++i) {
                // Silence becomes 128 and -1.0 becomes 0; 1.0 would become 256, so it is held at
                // 255.
                samples[i] = static_cast<std::uint8_t>(std::clamp(std::lround(out[i] * 128.0f) + 128, 0L, 255L));
            }
            made += samples.size();
            // Checked before the sink is called, so a block that passes the limit is not handed
            // on.
            if (made > (std::uint64_t{UINT32_MAX} - 1) * 2) return error = "too long for one clip", false;
            if (!samples.empty()) take(samples, info.frames > 0 ? double(read) / double(info.frames) : 1.0);
        }
    } catch (const std::bad_alloc&) {
        error = "its samples do not fit in memory";
        return false;
    }
    // A failed read ends the loop just as the end of the file does; only the library's status
    // tells them apart.
    if (const int status = sf_error(sound); status != SF_ERR_NO_ERROR) {
        error = std::string("does not decode as sound: ") + sf_error_number(status);
        return false;
    }
    if (read == 0) return error = "holds no samples", false;
    return true;
}

}  // namespace

bool DecodeSound(std::span<const std::uint8_t> bytes, ClipSamples& clip, std::string& error) {
    MemoryFile memory{bytes};
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    SF_INFO info{};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (sound == nullptr) {
        error = std::string("does not decode as sound: ") + sf_strerror(nullptr);
        return false;
    }
    std::vector<std::uint8_t> all;
    bool ok = false;
    // Running out of memory is caught here too, so that sf_close below is still reached.
    try {
        ok = DecodeOpened(sound, info, clip, [&](std::span<const std::uint8_t> s, double) { all.insert(all.end(), s.begin(), s.end()); }, error);
    } catch (const std::bad_alloc&) {
        error = "its samples do not fit in memory";
    }
    sf_close(sound);
    // Moved in last, because DecodeOpened clears `clip` when it starts.
    clip.samples = std::move(all);
    return ok;
}

bool DecodeSoundFile(const std::string& path, ClipSamples& clip, const SampleSink& take, std::string& error) {
    // Opened without waiting, so that a FIFO is refused rather than waited on, as every reader does.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return error = std::string("cannot be read: ") + std::strerror(errno), false;
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const bool folder = S_ISDIR(status.st_mode), fifo = S_ISFIFO(status.st_mode);
        close(fd);
        return error = folder ? "is a directory, not a regular file" : fifo ? "is a FIFO, not a regular file" : "is not a regular file",
               false;
    }
    // Only the opening had to avoid waiting; reads from here on block as usual.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    SF_INFO info{};
    // SF_TRUE gives the descriptor to the library: sf_close closes it as well, so it is not closed
    // again below.
    SNDFILE* sound = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (sound == nullptr) {
        error = std::string("does not decode as sound: ") + sf_strerror(nullptr);
        return false;
    }
    const bool ok = DecodeOpened(sound, info, clip, take, error);
    sf_close(sound);
    return ok;
}

}  // namespace floxa::tool
