// Frame decoding on each row path against a plain memcpy of the same store size: 256 frames of
// 256 x 256.
#include <benchmark/benchmark.h>

#include <cstring>

#include "anim/framerows.h"
#include "anim/frames.h"
#include "tests/support/fixtures.h"

namespace {

using namespace floxa;

struct Decoding {
    std::vector<std::uint8_t> file;
    AnimationHeader header;
    FrameGeometry geometry;
};

// Builds the animation on the first call for a format and keeps it for the whole process, so
// encoding and parsing stay outside the timed loops. The format indexes a two-element cache, so it
// must be 0 or 1; an empty file marks a slot not yet filled.
const Decoding& Prepared(std::uint16_t format) {
    static Decoding cache[2];
    Decoding& d = cache[format];
    if (d.file.empty()) {
        d.file = EncodeAnimation(test::PatternAnimation(format, 256, 256, 256));
        d.header = *ParseAnimationHeader(d.file);
        d.geometry = MeasureFrames(d.header, d.file);
    }
    return d;
}

// Each row path by name, the plain one being what processors without SSE2 take.
void DecodeStore(benchmark::State& state) {
    const Decoding& d = Prepared(static_cast<std::uint16_t>(state.range(0)));
    const RowPath path = state.range(1) ? RowPath::Sse2 : RowPath::Plain;
    // A path the processor cannot run is reported as skipped, never executed.
    if (!RowPathRuns(path)) {
        state.SkipWithError("this processor has no SSE2");
        return;
    }
    std::vector<std::uint8_t> store(d.geometry.storeSize);
    for (auto _ : state) {
        if (!DecodeFrameDataOn(path, d.header, d.file, d.geometry, store)) {
            state.SkipWithError("the store was refused");
            break;
        }
        // Nothing reads the store, so these two keep the compiler from dropping the decoding.
        benchmark::DoNotOptimize(store.data());
        benchmark::ClobberMemory();
    }
    // Counts decoded bytes, not file bytes, so the throughput compares directly with MemcpyStore.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.geometry.storeSize));
}
// Four runs: pixel formats 0 and 1, each with SSE2 and then plain.
BENCHMARK(DecodeStore)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->ArgNames({"pixelFormat", "sse2"})
    ->Unit(benchmark::kMillisecond);

void MemcpyStore(benchmark::State& state) {
    // Takes the size from format 0's geometry, sharing the cached animation with DecodeStore.
    const std::size_t size = Prepared(0).geometry.storeSize;
    std::vector<std::uint8_t> from(size, 7), to(size);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(MemcpyStore)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
