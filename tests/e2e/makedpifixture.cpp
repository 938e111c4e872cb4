// Writes the animation that the DPI tests play: four frames of 30 x 20 in which every pixel
// differs from its neighbours to the right and below (pixel x, y of frame n is colour
// (x + 3y + 5n) mod 16), so a read-back shows whether each one became a whole block of its own
// colour. No clips, so the player opens no sound device.
//   makedpifixture OUT.flx
#include <cstdio>

#include "tests/support/fixtures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: makedpifixture OUT.flx\n", stderr);
        return 2;
    }
    floxa::AnimationSource s = floxa::test::PatternAnimation(0, 30, 20, 4);
    s.frameWait = 10;
    // Sixteen colours far enough apart that no two meet in the same 5-bit value.
    for (std::uint16_t i = 0; i < 16; ++i) {
        s.palette[i] = floxa::PaletteWord(static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i * 12),
                                          static_cast<std::uint8_t>((i * 96) & 0xFF));
    }
    return floxa::WriteFileBytes(argv[1], floxa::EncodeAnimation(s)) ? 0 : 1;
}
