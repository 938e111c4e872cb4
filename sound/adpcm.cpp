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

// Both codes of a byte at once, for clips: the two differences (13-bit two's complement each, in
// bits 0-12 and 13-25) and the step index after both (bits 26-31). The step index is the chain
// that every byte waits for, so one lookup a byte instead of two halves that wait. The rows in use
// at any time are the few around the current step index, which stay in the first-level cache.
constexpr std::array<std::uint32_t, 49 * 256> MakeByteTransitions() {
    std::array<std::uint32_t, 49 * 256> table{};
    for (int index = 0; index < 49; ++index) {
        for (int byte = 0; byte < 256; ++byte) {
            const Transition first = kTransitions[index * 16 + (byte & 15)];
            const Transition second = kTransitions[first.nextIndex * 16 + (byte >> 4)];
            table[index * 256 + byte] = (static_cast<std::uint32_t>(first.difference) & 0x1FFF) |
                                        (static_cast<std::uint32_t>(second.difference) & 0x1FFF) << 13 |
                                        std::uint32_t{second.nextIndex} << 26;
        }
    }
    return table;
}
constexpr auto kByteTransitions = MakeByteTransitions();

inline std::int32_t Clamp(std::int32_t predictor) { return predictor < 0 ? 0 : predictor > 1023 ? 1023 : predictor; }

// Decodes one clip byte: its two samples, the state moved on past both.
inline void StepByte(std::int32_t& predictor, std::int32_t& index, std::uint8_t byte, std::uint8_t& s1,
                     std::uint8_t& s2) {
    const std::uint32_t t = kByteTransitions[index * 256 + byte];
    predictor = Clamp(predictor + (static_cast<std::int32_t>(t << 19) >> 19));
    s1 = static_cast<std::uint8_t>(predictor >> 2);
    predictor = Clamp(predictor + (static_cast<std::int32_t>(t << 6) >> 19));
    s2 = static_cast<std::uint8_t>(predictor >> 2);
    index = static_cast<std::int32_t>(t >> 26);
}

inline std::uint8_t Step(std::int32_t& predictor, std::int32_t& index, unsigned code) {
    const Transition t = kTransitions[index * 16 + code];
    predictor = Clamp(predictor + t.difference);
    index = t.nextIndex;
    return static_cast<std::uint8_t>(predictor >> 2);
}

}  // namespace

std::uint8_t DecodeAdpcmCode(AdpcmState& state, std::uint8_t code) {
    return Step(state.predictor, state.stepIndex, code & 15u);
}

std::optional<std::uint32_t> DecodedLength(std::uint32_t length, std::uint32_t clipRate,
                                           std::uint32_t deviceRate) {
    // Above 44100 Hz the resampling products would no longer stay below 2^24.
    if (length == 0 || clipRate == 0 || deviceRate < clipRate || deviceRate > kHighestDeviceRate) {
        return std::nullopt;
    }
    const std::uint64_t samples = std::uint64_t{length} * 2;
    const std::uint64_t n = deviceRate == clipRate
                                ? samples
                                : ((samples - 1) * deviceRate + clipRate - 1) / clipRate;
    if (n > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(n);
}

bool DecodeClipSamples(AdpcmState& state, std::span<const std::uint8_t> clip, std::uint32_t clipRate,
                       std::uint32_t deviceRate, std::span<std::uint8_t> pcm) {
    const auto clipLength = static_cast<std::uint32_t>(clip.size());
    if (clipLength != clip.size()) return false;  // longer than any clip a header can describe
    const auto length = DecodedLength(clipLength, clipRate, deviceRate);
    if (!length || pcm.size() != *length) return false;
    std::uint8_t* out = pcm.data();
    // Locals, so the compiler keeps the decoder state in registers through the loop.
    std::int32_t predictor = state.predictor;
    std::int32_t index = state.stepIndex;
    if (deviceRate == clipRate) {
        for (const std::uint8_t byte : clip) {
            StepByte(predictor, index, byte, out[0], out[1]);
            out += 2;
        }
    } else {
        // Products stay below 2^24: the accumulator never exceeds the device rate (at most 44100)
        // and samples are below 256.
        const std::int32_t device = static_cast<std::int32_t>(deviceRate);
        const std::int32_t source = static_cast<std::int32_t>(clipRate);
        std::int32_t accumulator = 0;
        std::uint8_t previous = 128;
        std::uint8_t held = 128;
        for (const std::uint8_t byte : clip) {
            std::uint8_t s1, s2;  // the first moves the state on; only the second is heard
            StepByte(predictor, index, byte, s1, s2);
            for (; accumulator > 0; accumulator -= source) {
                held = static_cast<std::uint8_t>(((device - accumulator) * s2 + accumulator * previous) / device);
                *out++ = held;
            }
            accumulator += device;
            for (; accumulator > 0; accumulator -= source) *out++ = held;
            accumulator += device;
            previous = s2;
        }
    }
    state.predictor = predictor;
    state.stepIndex = index;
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
