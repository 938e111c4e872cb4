// Clip decoding in samples per second, at equal rates and resampled from 3900 to 44100 Hz, beside
// a plain copy of the same output size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "sound/adpcm.h"

namespace {

using namespace floxa;

const std::vector<std::uint8_t>& Clip() {
    static const std::vector<std::uint8_t> clip = [] {
        std::vector<std::uint8_t> bytes(1 << 20);
        std::mt19937 random(7);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        return bytes;
    }();
    return clip;
}

void DecodeClip(benchmark::State& state) {
    const auto clipRate = static_cast<std::uint32_t>(state.range(0));
    const auto deviceRate = static_cast<std::uint32_t>(state.range(1));
    const auto& clip = Clip();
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
BENCHMARK(DecodeClip)->Args({7800, 7800})->Args({3900, 44100})->ArgNames({"clip", "device"});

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
BENCHMARK(CopyOutput)->Args({7800, 7800})->Args({3900, 44100})->ArgNames({"clip", "device"});

}  // namespace

BENCHMARK_MAIN();
