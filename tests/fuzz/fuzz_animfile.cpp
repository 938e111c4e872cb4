// Fuzz target: any bytes as an animation file, through everything that reads one before it is shown.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "anim/animfile.h"
#include "anim/clock.h"
#include "anim/frames.h"
#include "anim/palette.h"
#include "sound/adpcm.h"

namespace {

using namespace floxa;

// What one input may have allocated for it. The bound hides no fault: every size-dependent sum
// (the 64-bit store size and its 4 GiB limit, the frame data and clips against the file, the
// 32-bit decoded length) is worked out by the code under test for every input before the bound
// applies, and a larger store or clip only runs the same loops longer. From inputs of at most
// 4096 bytes only 7-pixel packed rows, which take no file bytes and decode to zeros, come near
// it: without it, such a file spends a run zero-filling up to 134 MB.
constexpr std::uint64_t kMostStoreBytes = 1 << 20;
constexpr std::uint32_t kMostPcmBytes = 1 << 20;

// Exactly `size` bytes, uninitialised, so that AddressSanitizer sees the first byte past what the
// decoder was promised.
std::unique_ptr<std::uint8_t[]> Exactly(std::size_t size) {
    return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[size]);
}

// The same clip piece by piece from the same starting state, as flxtool writes long clips: the
// pieces, of sizes the input picks, must join into exactly the whole decode's bytes and end state.
void DecodeInPieces(AdpcmState state, std::span<const std::uint8_t> clip, std::uint32_t rate,
                    std::uint32_t deviceRate, std::span<const std::uint8_t> whole, const AdpcmState& end) {
    ResampleState resample;
    std::size_t written = 0;
    for (std::size_t at = 0; at < clip.size();) {
        const std::size_t piece = std::min<std::size_t>(clip.size() - at, 1 + clip[at] % 61);
        const auto length = DecodedPieceLength(static_cast<std::uint32_t>(piece), resample, rate, deviceRate);
        if (!length || *length > whole.size() - written) __builtin_trap();
        const auto pcm = Exactly(*length);
        if (!DecodeClipPiece(state, resample, clip.subspan(at, piece), rate, deviceRate, {pcm.get(), *length}) ||
            std::memcmp(pcm.get(), whole.data() + written, *length) != 0) {
            __builtin_trap();
        }
        written += *length;
        at += piece;
    }
    if (written != whole.size() || state.predictor != end.predictor || state.stepIndex != end.stepIndex) {
        __builtin_trap();
    }
}

void DecodeClips(const AnimationHeader& header, std::span<const std::uint8_t> file) {
    // Every clip at its own rate and resampled up to the highest device rate, one decoder state
    // running on as in the programs; each must take exactly the bytes promised for it.
    AdpcmState state;
    for (const SoundClip* clip : {&header.startClip, &header.loopClip, &header.endClip}) {
        const auto data = ClipData(*clip, file);
        if (data.empty()) continue;
        const std::uint32_t rate = ClipRate(clip->rateCode);
        for (const std::uint32_t deviceRate : {rate, std::uint32_t{44100}}) {
            const auto length = DecodedLength(static_cast<std::uint32_t>(data.size()), rate, deviceRate);
            if (!length || *length > kMostPcmBytes) continue;
            const auto pcm = Exactly(*length);
            const AdpcmState start = state;
            if (!DecodeClipSamples(state, data, rate, deviceRate, {pcm.get(), *length})) __builtin_trap();
            DecodeInPieces(start, data, rate, deviceRate, {pcm.get(), *length}, state);
        }
    }
}

void DecodeStore(const AnimationHeader& header, std::span<const std::uint8_t> file) {
    const FrameGeometry geometry = MeasureFrames(header, file);
    // Nothing is allocated for frames that cannot decode, as in the programs.
    if (!FileRowBytes(header.pixelFormat, header.width) || geometry.storeSize > kMostStoreBytes) return;
    const auto size = static_cast<std::size_t>(geometry.storeSize);
    const auto store = std::unique_ptr<std::uint8_t[]>(new std::uint8_t[size]());
    // The header check passed and the format decodes: the decoder must not refuse.
    if (!DecodeFrameData(header, file, geometry, {store.get(), size})) __builtin_trap();
}

// The clock over the file's sequence, with a hand-over tick the header picks: stepping tick by
// tick and asking for a tick must agree, past the loop point's first return, and every frame it
// names must lie in the store.
void RunClock(const AnimationHeader& header, std::span<const std::uint8_t> file) {
    const auto sequence = file.subspan(header.sequenceOffset, header.sequenceLength);
    const std::uint32_t frameCount = CountFrames(sequence);
    AnimationClock clock(header, sequence, header.frameWait % 9 == 0 ? kNoHandOver : header.frameWait % 9);
    const AnimationClock asked = clock;
    const std::uint64_t ticks = std::min<std::uint64_t>(2 * sequence.size() + 16, 1024);
    for (std::uint64_t t = 1; t <= ticks; ++t) {
        clock.Tick();
        if (clock.Frame() != asked.FrameAfter(t) || clock.Frame() >= frameCount || clock.Cursor() >= sequence.size()) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const auto header = ParseAnimationHeader(file);
    if (!header) return 0;
    BitmapDescription description{};
    FillBitmapDescription(*header, ReadPalette(*header, file), description);
    DecodeClips(*header, file);
    DecodeStore(*header, file);
    RunClock(*header, file);
    return 0;
}
