// Fuzz target: any bytes as an animation file, through everything that reads one before it is shown.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "anim/animfile.h"
#include "anim/frames.h"
#include "anim/palette.h"
#include "sound/adpcm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace floxa;
    const std::span<const std::uint8_t> file(data, size);
    const auto problems = CheckAnimationFile(file);
    const auto header = ParseAnimationHeader(file);
    if (!header) return 0;

    BitmapDescription description{};
    FillBitmapDescription(*header, ReadPalette(*header, file), description);
    // Every clip decodes into exactly the bytes promised for it, at its own rate and resampled up
    // to the highest device rate, with one decoder state running on as in the programs.
    unsigned sum = 0;
    AdpcmState state;
    for (const SoundClip* clip : {&header->startClip, &header->loopClip, &header->endClip}) {
        const auto data = ClipData(*clip, file);
        if (data.empty()) continue;
        const std::uint32_t rate = ClipRate(clip->rateCode);
        for (const std::uint32_t deviceRate : {rate, std::uint32_t{44100}}) {
            const auto length = DecodedLength(static_cast<std::uint32_t>(data.size()), rate, deviceRate);
            if (!length || *length > (1u << 22)) continue;
            std::vector<std::uint8_t> pcm(*length);
            DecodeClipSamples(state, data, rate, deviceRate, pcm.data());
            sum += pcm.back();
        }
    }

    const FrameGeometry geometry = MeasureFrames(*header, file);
    if (geometry.storeSize > (std::uint64_t{64} << 20)) return 0;  // a valid but huge store
    std::vector<std::uint8_t> store(geometry.storeSize);
    if (DecodeFrameData(*header, file, geometry, store.data())) {
        // Every pixel the painting call will read lies inside the store.
        for (std::uint32_t n = 0; n < geometry.frameCount; ++n) {
            const std::size_t end = std::size_t{n + 1} * geometry.frameSize;
            if (end > store.size()) __builtin_trap();
        }
    }
    return static_cast<int>(sum & 0);
}
