// Seeds for the fuzzer, all made by our writer: sound files of every shape, and damaged ones.
#include <cstdio>
#include <string>

#include "tests/support/fixtures.h"

// Writes three files for each of 2 formats and 6 widths, 36 in all: the encoded animation as it
// is, then two copies with one field overwritten; exits with 2 on a wrong argument count and 1 if
// a save failed.
int main(int argc, char** argv) {
    using namespace floxa;
    if (argc != 2) return 2;
    const std::string dir = argv[1];
    int n = 0;
    auto save = [&](const std::vector<std::uint8_t>& bytes) {
        char name[32];
        std::snprintf(name, sizeof name, "/seed%03d.flx", n++);
        return WriteFileBytes(dir + name, bytes);
    };
    bool ok = true;
    for (const std::uint16_t format : {0, 1}) {
        for (const std::uint16_t width : {1, 5, 7, 8, 13, 16}) {
            AnimationSource s = test::PatternAnimation(format, width, 3, 3);
            s.startClip = {{0x12, 0x88, 0xF7}, 1};
            s.loopClip = {{0x80, 0x08}, 2};
            s.endClip = {{0xFF}, 4};
            s.loopStart = 1;
            // Only width 13 sets its own block order, so one animation per format has it.
            if (width == 13) s.order = {Block::EndClip, Block::Sequence, Block::Frames, Block::Palette};
            const auto file = EncodeAnimation(s);
            // &= does not short-circuit, so one failed save still lets the later seeds be written.
            ok &= save(file);
            auto damaged = file;
            PutBe16(damaged, 26, 0xFFFF);
            ok &= save(damaged);
            // Starts again from the whole file, so that each damaged seed has just one overwritten
            // field.
            damaged = file;
            PutBe32(damaged, 50, 0xFFFFFFF0u);
            ok &= save(damaged);
        }
    }
    return ok ? 0 : 1;
}
