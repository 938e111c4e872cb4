// Writes the animation files that the end-to-end tests play, with our own writer and encoder.
//   makefixture sound OUT.flx    start, loop and end clips of distinct sweeps at three clip rates
//   makefixture player OUT.flx [WAIT]   five frames (a pattern, then four solid colours) shown
//                                 in the order 2 3 1 4 with the loop back to 3, and the clips too
//   makefixture late OUT.flx      the player's animation with its frame sequence last, some 40 KB
//                                 into the file, far past the first page of the view
//   makefixture other OUT.flx     another animation whose clips are other sweeps than the player's
//   makefixture saver OUT.flx     24 x 16 frames each of one bright colour, a sequence of twelve
//                                 entries, and the player's clips: figures that can be counted
// Every clip ends in a little silence, which brings the decoder back to its resting state (the
// smallest step, the middle level): the programs' decoder runs on from file to file, and a clip
// decodes to the same samples whatever was decoded before it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <cstdlib>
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

ClipSource Clip(AdpcmState& state, std::vector<std::uint8_t> pcm, std::uint16_t rateCode, std::uint32_t rate) {
    pcm.insert(pcm.end(), rate / 50, 128);
    return {EncodeAdpcm(state, pcm), rateCode};
}

void AddClips(AnimationSource& s, double endSeconds = 0.6) {
    AdpcmState state;  // one state through the clips, in the order the programs decode them
    s.startClip = Clip(state, Sweep(300, 1200, 0.5, 7800), 2, 7800);
    s.loopClip = Clip(state, Sweep(1600, 500, 0.4, 10400), 3, 10400);
    s.endClip = Clip(state, Sweep(400, 2400, endSeconds, 15600), 4, 15600);
}

void AddOtherClips(AnimationSource& s) {
    AdpcmState state;
    // Bands and slopes of their own, so that no tenth of a second of one clip passes for another's.
    s.startClip = Clip(state, Sweep(2600, 3400, 0.5, 15600), 4, 15600);
    s.loopClip = Clip(state, Sweep(150, 280, 0.4, 7800), 2, 7800);
    s.endClip = Clip(state, Sweep(3700, 2700, 0.6, 10400), 3, 10400);
}

AnimationSource PlayerAnimation(std::uint16_t frameWait) {
    // Width 30: rows are padded to 32 in the store, and the packed rows end in a 4-byte tail.
    AnimationSource s = test::PatternAnimation(1, 30, 20, 5);
    for (std::uint8_t n = 1; n < 5; ++n) s.frames[n].assign(s.frames[n].size(), static_cast<std::uint8_t>(10 + n));
    s.sequence = {2, 3, 1, 4};
    s.loopStart = 1;
    s.frameWait = frameWait;
    for (std::uint16_t i = 0; i < 16; ++i) {
        s.palette[i] = PaletteWord(static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i * 12),
                                   static_cast<std::uint8_t>((i * 96) & 0xFF));
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc >= 3 ? argv[1] : "";
    AnimationSource s;
    if (kind == "sound" && argc == 3) {
        s = test::PatternAnimation(0, 8, 8, 2);
    } else if (kind == "player" && (argc == 3 || argc == 4)) {
        s = PlayerAnimation(static_cast<std::uint16_t>(argc == 4 ? std::atoi(argv[3]) : 20));
    } else if (kind == "late" && argc == 3) {
        s = PlayerAnimation(20);
        s.order = {Block::Frames, Block::Palette, Block::StartClip, Block::LoopClip, Block::EndClip, Block::Sequence};
        s.gap = 6000;
    } else if (kind == "saver" && argc == 3) {
        s = test::PatternAnimation(0, 24, 16, 4);
        for (std::uint8_t n = 0; n < 4; ++n) s.frames[n].assign(s.frames[n].size(), static_cast<std::uint8_t>(1 + n));
        s.sequence = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
        s.palette = {};
        s.palette[1] = PaletteWord(255, 80, 80);
        s.palette[2] = PaletteWord(80, 255, 80);
        s.palette[3] = PaletteWord(80, 80, 255);
        s.palette[4] = PaletteWord(255, 255, 80);
    } else if (kind == "longend" && argc == 3) {  // the player's file with an end clip of 3 s
        s = PlayerAnimation(10);
        AddClips(s, 3.0);
        return WriteFileBytes(argv[2], EncodeAnimation(s)) ? 0 : 1;
    } else if (kind == "other" && argc == 3) {
        s = test::PatternAnimation(0, 24, 16, 3);
        AddOtherClips(s);
        return WriteFileBytes(argv[2], EncodeAnimation(s)) ? 0 : 1;
    } else {
        std::fputs("usage: makefixture sound OUT.flx | makefixture player OUT.flx [WAIT] | makefixture late|longend|other|saver OUT.flx\n",
                   stderr);
        return 2;
    }
    AddClips(s);
    return WriteFileBytes(argv[2], EncodeAnimation(s)) ? 0 : 1;
}
