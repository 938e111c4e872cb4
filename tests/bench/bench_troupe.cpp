// One step of the saver's troupe: 64 figures on a roomy screen and on crowded ones, where figures
// that find no place spend their 1000 draws on every tick.
#include <benchmark/benchmark.h>

#include <vector>

#include "saver/troupe.h"

namespace {

using namespace floxa::saver;

void StepFigures64(benchmark::State& state) {
    const auto size = static_cast<std::uint16_t>(state.range(0));
    const PlacementArea area{0, 0, static_cast<std::int32_t>(state.range(1)), static_cast<std::int32_t>(state.range(2))};
    std::vector<std::uint8_t> sequence(12);
    for (std::size_t i = 0; i < sequence.size(); ++i) sequence[i] = static_cast<std::uint8_t>(i);
    const TroupeAnimation animation{size, size, static_cast<std::uint32_t>(size) * size, sequence, 2};
    RandomSource random = SeedRandom(12345);
    Troupe troupe;
    InitFigures(troupe, 64, random, area, animation);
    for (auto _ : state) {
        StepFigures(troupe, random, area, animation);
        benchmark::DoNotOptimize(troupe);
    }
}
// 40 x 40 on 1024 x 768; 100 x 100 on 640 x 480 (crowded); 40 x 40 on 200 x 200 (nearly full).
BENCHMARK(StepFigures64)->Args({40, 1024, 768})->Args({100, 640, 480})->Args({40, 200, 200});

// The same over two monitors: a 4K one at twice the scale beside a small plain one whose gap
// below costs draws, and with the frame size given the pair is crowded or roomy.
void StepFigures64TwoMonitors(benchmark::State& state) {
    const auto size = static_cast<std::uint16_t>(state.range(0));
    ScreenLayout screens;
    screens.window = {0, 0, 4864, 2160};
    AppendMonitor(screens, {0, 0, 3840, 2160}, 2);
    AppendMonitor(screens, {3840, 0, 4864, 768}, 1);
    std::vector<std::uint8_t> sequence(12);
    for (std::size_t i = 0; i < sequence.size(); ++i) sequence[i] = static_cast<std::uint8_t>(i);
    const TroupeAnimation animation{size, size, static_cast<std::uint32_t>(size) * size, sequence, 2};
    RandomSource random = SeedRandom(12345);
    Troupe troupe;
    InitFigures(troupe, 64, random, screens, animation);
    for (auto _ : state) {
        StepFigures(troupe, random, screens, animation);
        benchmark::DoNotOptimize(troupe);
    }
}
BENCHMARK(StepFigures64TwoMonitors)->Arg(40)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
