// Writes the animation that the browser test decodes: 300 x 200, two frames of 16 vertical bars,
// one in each of its colours (saturated greens, pinks and greys among them), the second frame the
// bars in the other order. Scaled by 4 it makes a video of 1200 x 800, tall enough that a browser
// picks the high-definition colour matrix for an untagged one.
#include <cstdio>

#include "anim/animencoder.h"

int main(int argc, char** argv) {
    using namespace floxa;
    if (argc != 2) {
        std::fputs("usage: makecolourbars OUT.flx\n", stderr);
        return 2;
    }
    constexpr std::uint8_t kColours[16][3] = {
        {0, 0, 0},       {255, 255, 255}, {0, 255, 0},   {255, 0, 255}, {255, 128, 192}, {0, 160, 64},
        {255, 0, 0},     {0, 0, 255},     {255, 255, 0}, {0, 255, 255}, {128, 128, 128}, {64, 32, 0},
        {200, 100, 150}, {96, 200, 96},   {32, 64, 160}, {240, 160, 32},
    };
    AnimationSource s;
    s.width = 300;
    s.height = 200;
    for (int i = 0; i < 16; ++i) s.palette[i] = PaletteWord(kColours[i][0], kColours[i][1], kColours[i][2]);
    for (int frame = 0; frame < 2; ++frame) {
        std::vector<std::uint8_t> pixels(300 * 200);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 300; ++x) {
                const int bar = x * 16 / 300;
                pixels[y * 300 + x] = static_cast<std::uint8_t>(frame == 0 ? bar : 15 - bar);
            }
        }
        s.frames.push_back(pixels);
    }
    s.sequence = {0, 1};
    s.frameWait = 30;  // half a second a frame: the first frame stays long enough to be seeked into
    return WriteFileBytes(argv[1], EncodeAnimation(s)) ? 0 : 1;
}
