#include "sound/adpcm.h"

#include <array>
#include <cstdlib>

#include "sound/waveout.h"

namespace floxa {

namespace {

// The step sizes of the Dialogic (OKI) algorithm.
constexpr std::uint16_t kSteps[49] = {
    16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,  45,  50,  55,  60,  66,  73,
    80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371,
    408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
constexpr std::int32_t kIndexChange[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// One entry per step index and code: the signed difference (one product, one truncating division)
// and the next step index, clamped. Decoding a code is then one lookup and one clamp.
struct Transition {
    std::int16_t difference;
    std::uint8_t nextIndex;
};

constexpr std::array<Transition, 49 * 16> MakeTransitions() {
    std::array<Transition, 49 * 16> table{};
    for (int index = 0; index < 49; ++index) {
        for (int code = 0; code < 16; ++code) {
            const int m = code & 7;
            const int magnitude = kSteps[index] * (2 * m + 1) / 8;
            int next = index + kIndexChange[m];
            next = next < 0 ? 0 : next > 48 ? 48 : next;
            table[index * 16 + code] = {static_cast<std::int16_t>(code & 8 ? magnitude : -magnitude),
                                        static_cast<std::uint8_t>(next)};
        }
    }
    return table;
}
constexpr auto kTransitions = MakeTransitions();

// Both codes of a byte at once, for clips, in two tables indexed by row offset + byte, where a
// row is a step index. Decoding is bound by two chains that each byte waits for, so each is kept
// to as few steps as can be:
// - the step index: kNextRow holds the row offset after both codes (index x 256), ready to add
//   the next byte to, so the chain is one add and one load;
// - the predictor: each sum is tested once, and a sum out of range is replaced by the bound that
//   its difference's sign points to (below).
// 49 x 256 x 6 bytes; the rows in use at any time are the few around the current step index.
constexpr std::array<std::uint16_t, 49 * 256> MakeNextRows() {
    std::array<std::uint16_t, 49 * 256> table{};
    for (int index = 0; index < 49; ++index) {
        for (int byte = 0; byte < 256; ++byte) {
            const Transition first = kTransitions[index * 16 + (byte & 15)];
            const Transition second = kTransitions[first.nextIndex * 16 + (byte >> 4)];
            table[index * 256 + byte] = static_cast<std::uint16_t>(second.nextIndex * 256);
        }
    }
    return table;
}
constexpr auto kNextRow = MakeNextRows();

// The two differences, the first in the low half and the second in the high half.
constexpr std::array<std::uint32_t, 49 * 256> MakeByteDifferences() {
    std::array<std::uint32_t, 49 * 256> table{};
    for (int index = 0; index < 49; ++index) {
        for (int byte = 0; byte < 256; ++byte) {
            const Transition first = kTransitions[index * 16 + (byte & 15)];
            const Transition second = kTransitions[first.nextIndex * 16 + (byte >> 4)];
            table[index * 256 + byte] = (static_cast<std::uint32_t>(first.difference) & 0xFFFF) |
                                        static_cast<std::uint32_t>(second.difference) << 16;
        }
    }
    return table;
}
constexpr auto kByteDifferences = MakeByteDifferences();

inline std::int32_t Clamp(std::int32_t predictor) { return predictor < 0 ? 0 : predictor > 1023 ? 1023 : predictor; }

// The predictor after adding `difference`, the same as Clamp for a predictor within 0 to 1023: a
// sum can leave the range only on the side that the difference's sign points to, so one test of
// the sum picks between it and that bound (1023 for a difference from 0 up, else 0), and the bound
// is worked out from the difference beside the chain. Compilers turn the plain form into a branch,
// which random clips mispredict half the time; the hint makes it a conditional move (checked in
// the code that both the native and the i686 compiler emit).
inline std::int32_t AddDifference(std::int32_t predictor, std::int32_t difference) {
    const std::int32_t sum = predictor + difference;
    const auto bound = static_cast<std::int32_t>(~static_cast<std::uint32_t>(difference) >> 22);
#if defined(__GNUC__)
    return __builtin_expect_with_probability(static_cast<std::uint32_t>(sum) > 1023u, 1, 0.5) ? bound : sum;
#else
    return static_cast<std::uint32_t>(sum) > 1023u ? bound : sum;
#endif
}

// Decodes one clip byte: its two samples, the state moved on past both. `row` is the step index
// x 256.
inline void StepByte(std::int32_t& predictor, std::uint32_t& row, std::uint8_t byte, std::uint8_t& s1,
                     std::uint8_t& s2) {
    const std::uint32_t at = row + byte;
    const std::uint32_t differences = kByteDifferences[at];
    row = kNextRow[at];
    predictor = AddDifference(predictor, static_cast<std::int16_t>(differences & 0xFFFF));
    s1 = static_cast<std::uint8_t>(predictor >> 2);
    predictor = AddDifference(predictor, static_cast<std::int32_t>(differences) >> 16);
    s2 = static_cast<std::uint8_t>(predictor >> 2);
}

inline std::uint8_t Step(std::int32_t& predictor, std::int32_t& index, unsigned code) {
    const Transition t = kTransitions[index * 16 + code];
    predictor = Clamp(predictor + t.difference);
    index = t.nextIndex;
    return static_cast<std::uint8_t>(predictor >> 2);
}

// A function of its own, so that the compiler gives this loop the i686 build's seven registers:
// inside the resampling function it keeps the differences on the stack.
[[gnu::noinline]] void DecodeAtEqualRates(std::int32_t& predictor, std::uint32_t& row,
                                          std::span<const std::uint8_t> piece, std::uint8_t* out) {
    std::int32_t p = predictor;
    std::uint32_t r = row;
    for (const std::uint8_t byte : piece) {
        StepByte(p, r, byte, out[0], out[1]);
        out += 2;
    }
    predictor = p;
    row = r;
}

}  // namespace

std::uint8_t DecodeAdpcmCode(AdpcmState& state, std::uint8_t code) {
    return Step(state.predictor, state.stepIndex, code & 15u);
}

std::optional<std::uint32_t> DecodedLength(std::uint32_t length, std::uint32_t clipRate,
                                           std::uint32_t deviceRate) {
    return DecodedPieceLength(length, ResampleState{}, clipRate, deviceRate);
}

std::optional<std::uint32_t> DecodedPieceLength(std::uint32_t length, const ResampleState& resample,
                                                std::uint32_t clipRate, std::uint32_t deviceRate) {
    // Above 44100 Hz the resampling products would no longer stay below 2^24.
    if (length == 0 || clipRate == 0 || deviceRate < clipRate || deviceRate > kHighestDeviceRate) {
        return std::nullopt;
    }
    const std::int64_t accumulator = resample.accumulator;
    if (deviceRate != clipRate && (accumulator <= -std::int64_t{clipRate} || accumulator > deviceRate)) {
        return std::nullopt;
    }
    // Each of the piece's 2 x length clip periods but the first adds deviceRate to the accumulator
    // and every byte written takes clipRate from it; a run of writes ends at the first value not
    // above 0, so after the piece it lies above -clipRate and at most 0.
    const std::uint64_t samples = std::uint64_t{length} * 2;
    const std::uint64_t n =
        deviceRate == clipRate
            ? samples
            : static_cast<std::uint64_t>(accumulator + static_cast<std::int64_t>((samples - 1) * deviceRate) +
                                         clipRate - 1) /
                  clipRate;
    if (n > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(n);
}

bool DecodeClipSamples(AdpcmState& state, std::span<const std::uint8_t> clip, std::uint32_t clipRate,
                       std::uint32_t deviceRate, std::span<std::uint8_t> pcm) {
    ResampleState resample;
    return DecodeClipPiece(state, resample, clip, clipRate, deviceRate, pcm);
}

bool DecodeClipPiece(AdpcmState& state, ResampleState& resample, std::span<const std::uint8_t> piece,
                     std::uint32_t clipRate, std::uint32_t deviceRate, std::span<std::uint8_t> pcm) {
    const auto pieceLength = static_cast<std::uint32_t>(piece.size());
    if (pieceLength != piece.size()) return false;  // longer than any clip a header can describe
    const auto length = DecodedPieceLength(pieceLength, resample, clipRate, deviceRate);
    if (!length || pcm.size() != *length) return false;
    // The one-test clamp holds only for a predictor in range, and the step index picks a row.
    if (state.predictor < 0 || state.predictor > 1023 || state.stepIndex < 0 || state.stepIndex > 48) return false;
    std::uint8_t* out = pcm.data();
    // Locals, so the compiler keeps the decoder state in registers through the loop.
    std::int32_t predictor = state.predictor;
    std::uint32_t row = static_cast<std::uint32_t>(state.stepIndex) * 256;
    if (deviceRate == clipRate) {
        DecodeAtEqualRates(predictor, row, piece, out);
    } else {
        // Products stay below 2^24: the accumulator never exceeds the device rate (at most 44100)
        // and samples are below 256.
        const std::int32_t device = static_cast<std::int32_t>(deviceRate);
        const std::int32_t source = static_cast<std::int32_t>(clipRate);
        std::int32_t accumulator = resample.accumulator;
        std::uint8_t previous = resample.previous;
        std::uint8_t held = resample.held;
        for (const std::uint8_t byte : piece) {
            std::uint8_t s1, s2;  // the first moves the state on; only the second is heard
            StepByte(predictor, row, byte, s1, s2);
            for (; accumulator > 0; accumulator -= source) {
                held = static_cast<std::uint8_t>(((device - accumulator) * s2 + accumulator * previous) / device);
                *out++ = held;
            }
            accumulator += device;
            for (; accumulator > 0; accumulator -= source) *out++ = held;
            accumulator += device;
            previous = s2;
        }
        resample = {accumulator, previous, held};
    }
    state.predictor = predictor;
    state.stepIndex = static_cast<std::int32_t>(row / 256);
    return true;
}

std::vector<std::uint8_t> EncodeAdpcm(AdpcmState& state, std::span<const std::uint8_t> samples) {
    std::vector<std::uint8_t> codes((samples.size() + 1) / 2);
    for (std::size_t i = 0; i < samples.size() + samples.size() % 2; ++i) {
        const int target = samples[i < samples.size() ? i : samples.size() - 1];
        unsigned best = 0;
        int bestSample = 1 << 30, bestPredictor = 1 << 30;
        for (unsigned code = 0; code < 16; ++code) {
            AdpcmState trial = state;
            const int sample = DecodeAdpcmCode(trial, static_cast<std::uint8_t>(code));
            // Nearest decoded sample first; among equals, the predictor nearest the sample's middle.
            const int sampleError = std::abs(sample - target);
            const int predictorError = std::abs(trial.predictor - (4 * target + 2));
            if (sampleError < bestSample || (sampleError == bestSample && predictorError < bestPredictor)) {
                best = code, bestSample = sampleError, bestPredictor = predictorError;
            }
        }
        DecodeAdpcmCode(state, static_cast<std::uint8_t>(best));
        codes[i / 2] |= static_cast<std::uint8_t>(i % 2 ? best << 4 : best);
    }
    return codes;
}

}  // namespace floxa
