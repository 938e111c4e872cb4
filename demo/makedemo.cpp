// Draws the demo animation, a small round figure that hops on the spot, and writes it with our own
// writer. Everything about the figure is in this file, so the demo can be rebuilt from source.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "anim/animencoder.h"
#include "sound/adpcm.h"

namespace {

using floxa::AnimationSource;
using floxa::PaletteWord;

constexpr int kSize = 40;
constexpr int kFrames = 12;

enum Colour : std::uint8_t { Back, Outline, Body, Shine, White, Pupil, Feet, Shadow, Cheek };

struct Canvas {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kSize * kSize, Back);
    void Put(int x, int y, std::uint8_t c) {
        if (x >= 0 && x < kSize && y >= 0 && y < kSize) pixels[y * kSize + x] = c;
    }
    void Ellipse(double cx, double cy, double rx, double ry, std::uint8_t c) {
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                if (dx * dx + dy * dy <= 1.0) Put(x, y, c);
            }
        }
    }
};

// The sounds, synthesised at the clip rate as 8-bit unsigned samples.
constexpr std::uint32_t kSoundRate = 7800;  // rate code 2
constexpr double kHopSeconds = kFrames * 4 * 0.017;  // one pass of the sequence at frameWait 4

std::vector<std::uint8_t> Samples(double seconds, auto&& wave) {
    std::vector<std::uint8_t> pcm(static_cast<std::size_t>(seconds * kSoundRate));
    const double fade = 0.005 * kSoundRate;  // edges at the middle level: no click where clips meet
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        const double edge = std::min({1.0, i / fade, (pcm.size() - 1 - i) / fade});
        const double v = edge * wave(static_cast<double>(i) / kSoundRate);
        pcm[i] = static_cast<std::uint8_t>(std::lround(128 + 80 * std::clamp(v, -1.0, 1.0)));  // headroom for the codec
    }
    return pcm;
}

// A rising "boing" as the figure wakes up.
std::vector<std::uint8_t> StartSound() {
    double phase = 0;
    return Samples(0.6, [&](double t) {
        phase += 2 * std::numbers::pi * (220 + 660 * t) / kSoundRate;
        return std::exp(-2.5 * t) * std::sin(phase) * (1 + 0.3 * std::sin(2 * std::numbers::pi * 7 * t));
    });
}

// One hop: a soft thump on landing and a little blip at the top, as long as the frame sequence.
std::vector<std::uint8_t> LoopSound() {
    return Samples(kHopSeconds, [](double t) {
        const double thump = std::exp(-30 * t) * std::sin(2 * std::numbers::pi * (110 - 40 * t) * t);
        const double top = t - kHopSeconds / 2;
        const double blip = top > 0 ? 0.5 * std::exp(-40 * top) * std::sin(2 * std::numbers::pi * 880 * top) : 0;
        return thump + blip;
    });
}

// A falling "bye-bye" of two notes.
std::vector<std::uint8_t> EndSound() {
    return Samples(0.8, [](double t) {
        const double hz = t < 0.35 ? 660 : 440;
        const double local = t < 0.35 ? t : t - 0.35;
        return 0.8 * std::exp(-5 * local) * std::sin(2 * std::numbers::pi * hz * t);
    });
}

std::vector<std::uint8_t> DrawFrame(int n) {
    const double phase = static_cast<double>(n) / kFrames;
    const double lift = 9.0 * std::sin(std::numbers::pi * phase);  // height of the hop
    // Squashed on landing and take-off, stretched at the top.
    const double squash = n == 0 ? 0.82 : n == 1 || n == kFrames - 1 ? 0.92 : 1.0 + 0.06 * lift / 9.0;
    const double ry = 11.0 * squash, rx = 11.0 / std::sqrt(squash);
    const double ground = 36.0;
    const double cy = ground - 3.0 - ry - lift, cx = kSize / 2.0;

    Canvas c;
    const double shadow = 8.0 - 0.4 * lift;
    c.Ellipse(cx, ground, shadow, 1.6, Shadow);
    c.Ellipse(cx - 5, cy + ry + 1.0, 3.2, 2.0, Outline);
    c.Ellipse(cx + 5, cy + ry + 1.0, 3.2, 2.0, Outline);
    c.Ellipse(cx - 5, cy + ry + 1.0, 2.4, 1.3, Feet);
    c.Ellipse(cx + 5, cy + ry + 1.0, 2.4, 1.3, Feet);
    c.Ellipse(cx, cy, rx + 1.0, ry + 1.0, Outline);
    c.Ellipse(cx, cy, rx, ry, Body);
    c.Ellipse(cx - rx * 0.45, cy - ry * 0.5, 2.2, 1.6, Shine);
    const bool blink = n == 6;
    for (const int side : {-1, 1}) {
        const double ex = cx + side * 4.0, ey = cy - 1.5;
        if (blink) {
            for (int x = -2; x <= 2; ++x) c.Put(static_cast<int>(ex) + x, static_cast<int>(ey), Outline);
        } else {
            c.Ellipse(ex, ey, 2.2, 3.0, White);
            c.Ellipse(ex + side * 0.6, ey + 0.8, 1.2, 1.7, Pupil);
        }
        c.Ellipse(cx + side * 7.0, cy + 3.5, 1.8, 1.0, Cheek);
    }
    for (int x = -2; x <= 2; ++x) c.Put(static_cast<int>(cx) + x, static_cast<int>(cy + 6 - (x * x) / 3), Outline);
    return c.pixels;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: makedemo OUT.flx\n", stderr);
        return 2;
    }
    AnimationSource s;
    s.pixelFormat = 1;
    s.width = kSize;
    s.height = kSize;
    s.frameWait = 4;
    for (int n = 0; n < kFrames; ++n) {
        s.frames.push_back(DrawFrame(n));
        s.sequence.push_back(static_cast<std::uint8_t>(n));
    }
    s.loopStart = 0;
    // One encoder state through the clips, in the order the programs decode them.
    floxa::AdpcmState state;
    s.startClip = {floxa::EncodeAdpcm(state, StartSound()), 2};
    s.loopClip = {floxa::EncodeAdpcm(state, LoopSound()), 2};
    s.endClip = {floxa::EncodeAdpcm(state, EndSound()), 2};
    s.palette[Back] = PaletteWord(0, 0, 0);
    s.palette[Outline] = PaletteWord(24, 32, 56);
    s.palette[Body] = PaletteWord(64, 200, 176);
    s.palette[Shine] = PaletteWord(200, 248, 232);
    s.palette[White] = PaletteWord(255, 255, 255);
    s.palette[Pupil] = PaletteWord(16, 16, 24);
    s.palette[Feet] = PaletteWord(248, 152, 48);
    s.palette[Shadow] = PaletteWord(48, 48, 56);
    s.palette[Cheek] = PaletteWord(248, 136, 152);
    if (!floxa::WriteFileBytes(argv[1], floxa::EncodeAnimation(s))) {
        std::fprintf(stderr, "makedemo: %s: cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
