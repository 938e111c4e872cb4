// Clip decoding in the 32-bit Windows build, in MB/s of output beside msvcrt's memcpy of the same
// output size in the same process: a 1 MiB clip of random codes at equal rates and resampled.
// Run under Wine:  bench_adpcm_win32.exe [rounds]
#include <cstdio>
#include <random>

#include "sound/adpcm.h"
#include "tests/bench/benchclock_win32.h"

using namespace floxa;

int main(int argc, char** argv) {
    const bench::MemcpyFn copy = bench::MsvcrtMemcpy();
    if (copy == nullptr) {
        std::printf("msvcrt.dll has no memcpy\n");
        return 1;
    }
    std::vector<std::uint8_t> clip(1 << 20);
    std::mt19937 random(7);
    for (auto& b : clip) b = static_cast<std::uint8_t>(random());

    const std::uint32_t rates[][2] = {{7800, 7800}, {7800, 22050}, {3900, 44100}};
    const int rounds = bench::Rounds(argc, argv);
    for (const auto& rate : rates) {
        const std::uint32_t clipRate = rate[0], deviceRate = rate[1];
        const std::uint32_t n = *DecodedLength(static_cast<std::uint32_t>(clip.size()), clipRate, deviceRate);
        std::vector<std::uint8_t> from(n, 1), pcm(n);
        std::vector<bench::Case> cases;
        cases.push_back({"memcpy (msvcrt) of the output", n, [&] {
                             copy(pcm.data(), from.data(), n);
                             return true;
                         }});
        // Every run starts from a program's first state, so that all runs do the same work.
        cases.push_back({"decode clip " + std::to_string(clipRate) + " -> " + std::to_string(deviceRate), n, [&] {
                             AdpcmState state;
                             return DecodeClipSamples(state, clip, clipRate, deviceRate, pcm);
                         }});
        if (!bench::RunAlternated(cases, rounds)) return 1;
        std::printf("clip of %zu bytes to %u bytes, median of %d rounds\n", clip.size(), n, rounds);
        bench::Report(cases, cases[0]);
    }
    return 0;
}
