// Fuzz target: any bytes as a file given to the pages' module, through every call the page's script
// makes: opened, each frame's picture read whole, a window opened with audio and without, ticked
// past its hand-over and loop, and closed. The page's two functions read every sample they are
// handed, so that AddressSanitizer sees a clip that is not all there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "anim/animfile.h"
#include "anim/frames.h"
#include "web/floxacore.h"

namespace {

// As in fuzz_animfile: what one input may have allocated for its store. Every size is worked out
// by the code under test before the bound applies; a larger store only runs the same loops longer.
constexpr std::uint64_t kMostStoreBytes = 1 << 20;

volatile std::uint32_t sink;

}  // namespace

extern "C" void FloxaVoice(int clip, const std::uint8_t* pcm, std::uint32_t length, std::uint32_t rate, int loop) {
    if (clip < 0 || clip > 2 || rate != 44100 || (loop != 0) != (clip == 1)) std::abort();
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < length; ++i) sum += pcm[i];
    sink = sum;
}

extern "C" void FloxaSilence() {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    if (const auto header = floxa::ParseAnimationHeader(file)) {
        if (floxa::MeasureFrames(*header, file).storeSize > kMostStoreBytes) return 0;
    }
    std::uint8_t* room = FlxFile(static_cast<std::uint32_t>(size));
    if (room == nullptr) return 0;
    std::memcpy(room, data, size);
    if (!FlxOpen()) {
        if (std::strlen(FlxReason()) == 0) std::abort();  // a refusal always says why
        return 0;
    }
    const std::uint32_t frames = FlxFrames(), pixels = FlxWidth() * FlxHeight();
    for (std::uint32_t n = 0; n < frames; ++n) {
        const std::uint8_t* picture = FlxPicture(n);
        if (picture == nullptr) std::abort();
        std::uint32_t sum = 0;
        for (std::uint32_t i = 0; i < pixels * 4; ++i) sum += picture[i];
        sink = sum;
    }
    for (const int audio : {1, 0}) {
        const double handOver = FlxStart(audio);
        // Past the hand-over and round the loop more than once.
        const std::uint32_t ticks = (handOver > 0 && handOver < 300 ? static_cast<std::uint32_t>(handOver) : 0) + 600;
        for (std::uint32_t t = 1; t <= ticks; ++t) {
            if (FlxTick() >= frames || FlxFrameAfter(t) >= frames) std::abort();
        }
        FlxStop();
    }
    return 0;
}
