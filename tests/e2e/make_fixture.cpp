// Writes the animation files that the end-to-end tests play, with our own writer and encoder.
//   make_fixture sound OUT.flx   start, loop and end clips of distinct sweeps at three clip rates
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "sound/adpcm.h"
#include "tests/support/fixtures.h"

namespace {

using namespace floxa;

// A rising or falling sweep: its correlation with itself has one sharp peak, so each playing of a
// clip can be found in a recording.
std::vector<std::uint8_t> Sweep(double fromHz, double toHz, double seconds, std::uint32_t rate) {
    std::vector<std::uint8_t> pcm(static_cast<std::size_t>(seconds * rate));
    double phase = 0;
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        const double hz = fromHz + (toHz - fromHz) * i / pcm.size();
        phase += 2 * std::numbers::pi * hz / rate;
        // Short fades keep the clip's edges from clicking.
        const double edge = std::min({1.0, i / (0.01 * rate), (pcm.size() - i) / (0.01 * rate)});
        pcm[i] = static_cast<std::uint8_t>(128 + std::lround(90 * edge * std::sin(phase)));
    }
    return pcm;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "sound") {
        std::fputs("usage: make_fixture sound OUT.flx\n", stderr);
        return 2;
    }
    AnimationSource s = test::PatternAnimation(0, 8, 8, 2);
    AdpcmState state;  // one state through the clips, in the order the programs decode them
    s.startClip = {EncodeAdpcm(state, Sweep(300, 1200, 0.5, 7800)), 2};
    s.loopClip = {EncodeAdpcm(state, Sweep(1600, 500, 0.4, 10400)), 3};
    s.endClip = {EncodeAdpcm(state, Sweep(400, 2400, 0.6, 15600)), 4};
    return WriteFileBytes(argv[2], WriteAnimation(s)) ? 0 : 1;
}
