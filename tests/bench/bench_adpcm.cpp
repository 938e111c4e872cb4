// Clip decoding in samples per second, at equal rates and resampled, beside a plain copy of the
// same output size. Two clips of 1 MiB: random codes, whose step index climbs to the top and stays
// there, and an encoded tone of changing loudness, whose step index moves over the lower rows as
// a recorded sound's does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

#include "sound/adpcm.h"

namespace {

using namespace floxa;

const std::vector<std::uint8_t>& Clip(bool tone = false) {
    static const std::vector<std::uint8_t> random = [] {
        std::vector<std::uint8_t> bytes(1 << 20);
        std::mt19937 generator(7);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(generator());
        return bytes;
    }();
    static const std::vector<std::uint8_t> encoded = [] {
        std::vector<std::uint8_t> samples(2 << 20);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double loudness = 60 + 50 * std::sin(2 * std::numbers::pi * i / 70000.0);
            samples[i] = static_cast<std::uint8_t>(128 + loudness * std::sin(2 * std::numbers::pi * i * 440 / 7800.0));
        }
        floxa::AdpcmState state;
        return floxa::EncodeAdpcm(state, samples);
    }();
    return tone ? encoded : random;
}

void DecodeClip(benchmark::State& state) {
    const auto clipRate = static_cast<std::uint32_t>(state.range(1));
    const auto deviceRate = static_cast<std::uint32_t>(state.range(2));
    const auto& clip = Clip(state.range(0) != 0);
    const std::uint32_t n = *DecodedLength(static_cast<std::uint32_t>(clip.size()), clipRate, deviceRate);
    std::vector<std::uint8_t> out(n);
    AdpcmState adpcm;
    for (auto _ : state) {
        if (!DecodeClipSamples(adpcm, clip, clipRate, deviceRate, out)) {
            state.SkipWithError("the clip was refused");
            break;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["samples/s"] = benchmark::Counter(static_cast<double>(n) * state.iterations(),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(DecodeClip)
    ->Args({0, 7800, 7800})
    ->Args({1, 7800, 7800})
    ->Args({0, 7800, 22050})
    ->Args({0, 3900, 44100})
    ->ArgNames({"tone", "clip", "device"});

void CopyOutput(benchmark::State& state) {
    const auto clipRate = static_cast<std::uint32_t>(state.range(0));
    const auto deviceRate = static_cast<std::uint32_t>(state.range(1));
    const std::uint32_t n = *DecodedLength(static_cast<std::uint32_t>(Clip().size()), clipRate, deviceRate);
    std::vector<std::uint8_t> from(n, 1), to(n);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), n);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["samples/s"] = benchmark::Counter(static_cast<double>(n) * state.iterations(),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(CopyOutput)->Args({7800, 7800})->Args({7800, 22050})->Args({3900, 44100})->ArgNames({"clip", "device"});

}  // namespace

BENCHMARK_MAIN();
