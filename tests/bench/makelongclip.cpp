// A file with one long clip for timing whole decodes: OUT.flx with a start clip of the given number
// of random ADPCM bytes at 7800 Hz, and the same bytes alone as OUT.vox for other decoders.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "tests/support/fixtures.h"

int main(int argc, char** argv) {
    using namespace floxa;
    if (argc != 3) {
        std::fputs("usage: makelongclip OUT BYTES\n", stderr);
        return 2;
    }
    AnimationSource s = test::PatternAnimation(0, 8, 8, 2);
    s.startClip = {std::vector<std::uint8_t>(std::strtoul(argv[2], nullptr, 10)), 2};
    std::mt19937 random(11);
    for (auto& b : s.startClip.adpcm) b = static_cast<std::uint8_t>(random());
    const std::string out = argv[1];
    return WriteFileBytes(out + ".flx", EncodeAnimation(s)) && WriteFileBytes(out + ".vox", s.startClip.adpcm) ? 0 : 1;
}
