// Writes the animations that the page and export tests play in Chromium and Firefox: four frames of
// 8 x 6 that differ in every pixel, a sequence 3, 1, 2, 0, 2 looping from its third entry (so the
// first picture, frame 0 of the store, is none of the sequence's first ones) at a wait of 6
// (102 ms), and the clips the kind asks for:
//   full     start (0.26 s), loop (0.3 s) and end (0.2 s) clips
//   nostart  loop and end clips without a start clip, which the programs never play
//   noloop   start and end clips only
//   noend    start and loop clips only
//   heard    the three clips as sweeps, each tenth of a second unlike any other, so that a
//            recording shows where each piece of each clip sounds (0.5, 0.4 and 0.3 s)
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "sound/adpcm.h"
#include "tests/support/fixtures.h"

int main(int argc, char** argv) {
    using namespace floxa;
    const std::string kind = argc == 3 ? argv[2] : "";
    if (kind != "full" && kind != "nostart" && kind != "noloop" && kind != "noend" && kind != "heard") {
        std::fputs("usage: makepagefixture OUT.flx full|nostart|noloop|noend|heard\n", stderr);
        return 2;
    }
    AnimationSource s = test::PatternAnimation(0, 8, 6, 4);
    s.sequence = {3, 1, 2, 0, 2};
    s.loopStart = 2;
    s.frameWait = 6;
    // One coder state from clip to clip, as the programs decode them.
    AdpcmState state;
    constexpr std::uint32_t kRate = 7800;  // rate code 2
    const auto clip = [&](double hz, double seconds) {
        return ClipSource{EncodeAdpcm(state, test::Tone(hz, seconds, kRate)), 2};
    };
    // A tone sliding from one pitch to another: no two pieces of it alike.
    const auto sweep = [&](double from, double to, double seconds) {
        std::vector<std::uint8_t> pcm(static_cast<std::size_t>(seconds * kRate));
        double phase = 0;
        for (std::size_t i = 0; i < pcm.size(); ++i) {
            phase += 2 * std::numbers::pi * (from + (to - from) * i / pcm.size()) / kRate;
            pcm[i] = static_cast<std::uint8_t>(128 + std::lround(90 * std::sin(phase)));
        }
        return ClipSource{EncodeAdpcm(state, pcm), 2};
    };
    if (kind == "heard") {
        s.startClip = sweep(300, 1500, 0.5);
        s.loopClip = sweep(400, 2000, 0.4);
        s.endClip = sweep(1800, 250, 0.3);
        return WriteFileBytes(argv[1], EncodeAnimation(s)) ? 0 : 1;
    }
    if (kind != "nostart") s.startClip = clip(440, 0.26);
    if (kind != "noloop") s.loopClip = clip(660, 0.3);
    if (kind != "noend") s.endClip = clip(330, 0.2);
    return WriteFileBytes(argv[1], EncodeAnimation(s)) ? 0 : 1;
}
