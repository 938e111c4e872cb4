// flxtool sound: the clips decoded as the programs decode them, one decoder state running on from
// clip to clip, each at the rate a device of the given rates would be opened with.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "anim/animfile.h"
#include "sound/adpcm.h"
#include "sound/waveout.h"
#include "tools/flxtool.h"

namespace floxa::tool {

namespace {

// The 44-byte RIFF header of 8-bit unsigned mono PCM.
std::vector<std::uint8_t> WavHeader(std::uint32_t rate, std::uint32_t bytes) {
    std::vector<std::uint8_t> h(44, 0);
    auto tag = [&](std::size_t at, const char* t) { std::copy(t, t + 4, h.begin() + at); };
    auto le = [&](std::size_t at, std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i) h[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    tag(0, "RIFF");
    le(4, 36 + bytes, 4);
    tag(8, "WAVE");
    tag(12, "fmt ");
    le(16, 16, 4);
    le(20, 1, 2);  // PCM
    le(22, 1, 2);  // mono
    le(24, rate, 4);
    le(28, rate, 4);
    le(32, 1, 2);
    le(34, 8, 2);
    tag(36, "data");
    le(40, bytes, 4);
    return h;
}

// Decodes the clip and writes head and samples to `path`. At equal rates every byte stands alone,
// so the clip goes through a small buffer; a resampled clip is decoded whole, as the programs do.
bool DecodeTo(const std::string& path, const std::vector<std::uint8_t>& head, AdpcmState& state,
              std::span<const std::uint8_t> clip, std::uint32_t clipRate, std::uint32_t deviceRate,
              std::uint32_t length) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size();
    if (clipRate == deviceRate) {
        constexpr std::size_t kChunk = 1 << 18;
        std::vector<std::uint8_t> pcm(2 * kChunk);
        for (std::size_t at = 0; ok && at < clip.size(); at += kChunk) {
            const auto part = clip.subspan(at, std::min(kChunk, clip.size() - at));
            DecodeClipSamples(state, part, clipRate, deviceRate, pcm.data());
            ok = std::fwrite(pcm.data(), 1, 2 * part.size(), f) == 2 * part.size();
        }
    } else {
        std::vector<std::uint8_t> pcm(length);
        DecodeClipSamples(state, clip, clipRate, deviceRate, pcm.data());
        ok = ok && std::fwrite(pcm.data(), 1, pcm.size(), f) == pcm.size();
    }
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int Sound(const std::string& name, std::span<const std::uint8_t> file, const SoundOptions& options) {
    const auto header = ParseAnimationHeader(file);
    if (!header) return Fail(name, RefusalReason(file));
    std::error_code error;
    std::filesystem::create_directories(options.out, error);
    if (error) return Fail(options.out, "cannot be made: " + error.message());

    auto accepts = [&](std::uint32_t rate) { return options.acceptedRates.empty() || options.acceptedRates.count(rate); };
    AdpcmState state;
    const std::pair<const char*, const SoundClip*> clips[] = {
        {"start", &header->startClip}, {"loop", &header->loopClip}, {"end", &header->endClip}};
    for (const auto& [clipName, clip] : clips) {
        if (clip->length == 0) continue;
        const std::uint32_t clipRate = ClipRate(clip->rateCode);
        const auto data = ClipData(*clip, file);
        if (data.empty()) {
            std::printf("%s: %s; skipped\n", clipName,
                        clipRate == 0 ? ("rateCode " + std::to_string(clip->rateCode) + " is not a rate code").c_str()
                                      : "its data reach beyond the end of the file");
            continue;
        }
        const std::uint32_t deviceRate = NegotiateDeviceRate(clipRate, accepts);
        if (deviceRate == 0) {
            std::printf("%s: clipRate %u: the device accepts none of its rates; skipped\n", clipName, clipRate);
            continue;
        }
        const auto length = DecodedLength(static_cast<std::uint32_t>(data.size()), clipRate, deviceRate);
        if (!length) {
            std::printf("%s: clipRate %u deviceRate %u: too long to decode; skipped\n", clipName, clipRate, deviceRate);
            continue;
        }
        const std::string path =
            (std::filesystem::path(options.out) / (std::string(clipName) + (options.raw ? ".raw" : ".wav"))).string();
        const auto head = options.raw ? std::vector<std::uint8_t>{} : WavHeader(deviceRate, *length);
        if (!DecodeTo(path, head, state, data, clipRate, deviceRate, *length)) return Fail(path, "cannot be written");
        std::printf("%s: clipRate %u deviceRate %u bytes %u\n", clipName, clipRate, deviceRate, *length);
    }
    return kOk;
}

}  // namespace floxa::tool
