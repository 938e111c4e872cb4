// Seeds for the saver's fuzz targets, made by our own code: settings texts and command lines the
// saver meets, and troupes of animations from our writer over the areas a screen can give.
// Usage: make_saver_fuzz_corpus SETTINGS_DIR TROUPE_DIR
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "anim/animfile.h"
#include "anim/frames.h"
#include "tests/fuzz/saverinput.h"
#include "tests/support/fixtures.h"

namespace {

using namespace floxa;
using fuzz::SettingsInput;
using fuzz::TroupeInput;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct Saver {
    std::string dir;
    int n = 0;
    bool ok = true;
    void operator()(const std::vector<std::uint8_t>& bytes) {
        char name[32];
        std::snprintf(name, sizeof name, "/seed%03d", n++);
        ok &= WriteFileBytes(dir + name, bytes);
    }
};

void WriteSettingsSeeds(Saver& save) {
    // What a missing settings file reads as, started by the system.
    const SettingsInput defaults{10, 1, 0, 1, 6, 0, 100, "", "DEFAULT", "ON", "/s"};
    save(WriteSettingsInput(defaults));

    SettingsInput s = defaults;
    s.waitUseText = "CUSTOM";
    s.commandLine = "/c";
    save(WriteSettingsInput(s));
    s = defaults;  // letter case chooses nothing
    s.waitUseText = "custom";
    s.soundText = "on";
    s.commandLine = "/p 1234";
    save(WriteSettingsInput(s));

    // File names at and beyond the 255 characters kept, and one with a NUL inside.
    for (const std::size_t length : {255, 256, 300}) {
        s = defaults;
        s.fileName = "C:\\anims\\" + std::string(length - 13, 'a') + ".flx";
        s.commandLine = "/P:66";
        save(WriteSettingsInput(s));
    }
    s = defaults;
    s.fileName = std::string("C:\\demo.flx\0junk", 16);
    s.waitUseText = std::string("CUSTOM\0DEFAULT", 14);
    s.soundText = "ON" + std::string(40, ' ');
    save(WriteSettingsInput(s));
    s = defaults;
    s.waitUseText = "CUSTOM" + std::string(25, 'x');  // 31 characters, then 32
    s.soundText = "ON" + std::string(30, 'x');
    save(WriteSettingsInput(s));

    // Numbers at the edges: of 32 bits, of the figure count, of the period's 32 bits, and clocks
    // about to wrap or standing still.
    const struct {
        std::int32_t wait, figureCount, waitUse, sound;
        std::uint16_t frameWait;
        std::uint32_t clockStart, clockStep;
        const char* commandLine;
    } numbers[] = {
        {kMin, kMax, 1, 1, 0, 0xFFFFFF00u, 300, "/p 4294967295"},
        {kMax, kMin, 1, 0, 65535, 0, 0, "/p 4294967296"},
        {-1, 64, 2, -1, 1, 0xFFFFFFFFu, 1700, "/p 12ab"},
        {0, 65, 1, 1, 10, 5, 1699, "/p  \t 9 "},
        {252645135, 100, 1, 1, 6, 0x80000000u, 0xFFFFFFFFu, "-C"},
        {252645136, 63, 1, 0, 6, 1000, 170, "/a 77"},
        {10, 0, 0, 1, 0, 1000, 17, "/p 99999999999999999999999"},
        {10, -5, 0, 1, 6, 0, 1, "/p:0001234"},
    };
    for (const auto& row : numbers) {
        s = defaults;
        s.wait = row.wait;
        s.figureCount = row.figureCount;
        s.waitUse = row.waitUse;
        s.sound = row.sound;
        s.frameWait = row.frameWait;
        s.clockStart = row.clockStart;
        s.clockStep = row.clockStep;
        s.commandLine = row.commandLine;
        save(WriteSettingsInput(s));
    }
}

// The troupe's view of an animation our writer made, read back as the saver reads it.
TroupeInput FromAnimation(const AnimationSource& source) {
    const std::vector<std::uint8_t> file = EncodeAnimation(source);
    const auto header = ParseAnimationHeader(file);
    TroupeInput t;
    if (!header) return t;
    t.width = header->width;
    t.height = header->height;
    t.frameSize = MeasureFrames(*header, file).frameSize;
    t.loopStart = header->loopStart;
    t.sequenceLength = header->sequenceLength;
    t.pattern.assign(file.begin() + header->sequenceOffset,
                     file.begin() + header->sequenceOffset + header->sequenceLength);
    return t;
}

void WriteTroupeSeeds(Saver& save) {
    struct Shape {
        std::uint16_t width, height;
        std::vector<std::uint8_t> sequence;
        std::uint16_t loopStart;
    };
    const Shape shapes[] = {
        {16, 16, {0, 1, 2, 3}, 0},
        {7, 5, {3, 1, 2, 0, 1}, 4},  // only the last entry between moves
        {1, 1, {0}, 0},              // one frame, then black: a cycle of two ticks
        {200, 100, {0, 1, 2}, 3},    // the loop start past the end
        {32, 24, {0, 5, 9}, 65535},
    };
    // Each area, with the rectangle the window has later: the same, or another one it is moved or
    // resized to on the given step.
    struct Area {
        fuzz::Edges edges;
        std::int32_t figureCount;
        std::uint16_t movedAt;
        fuzz::Edges movedTo;
    };
    const fuzz::Edges screen{0, 0, 640, 480};
    const Area areas[] = {
        {screen, 8, 0, screen},
        {{0, 0, 1920, 1080}, 64, 30, {0, 0, 320, 200}},  // the screen shrinks under standing figures
        {{0, 0, 60, 50}, 64, 0, {0, 0, 60, 50}},         // crowded: most figures wait
        {{0, 0, 16, 16}, 3, 5, screen},                  // no wider than a frame, until the window grows
        {{-1920, -200, 0, 1080}, 100, 0, {-1920, -200, 0, 1080}},  // a screen left of the main one
        {{-5000, -5000, -3000, -3000}, 8, 0, {-5000, -5000, -3000, -3000}},  // where waiting figures stand
        {{kMin, kMin, kMax, kMax}, 64, 0, {kMin, kMin, kMax, kMax}},
        {{100, 100, 0, 0}, 1, 10, screen},  // turned inside out
        {screen, 0, 0, screen},
        {screen, -5, 0, screen},
    };
    std::uint32_t seed = 1;
    for (const Shape& shape : shapes) {
        AnimationSource source = test::PatternAnimation(0, shape.width, shape.height, 1);
        source.sequence = shape.sequence;
        source.frames.resize(CountFrames(shape.sequence), source.frames.front());
        source.loopStart = shape.loopStart;
        TroupeInput t = FromAnimation(source);
        for (const Area& area : areas) {
            t.area = area.edges;
            t.figureCount = area.figureCount;
            t.movedAt = area.movedAt;
            t.movedTo = area.movedTo;
            t.seed = seed = seed * 2654435761u + 12345;
            t.steps = 60;
            save(WriteTroupeInput(t));
        }
    }
    // A sequence longer than any file can hold, of which the troupe reads only the first 65535,
    // shown from a loop start past them by figures that wait until the window has room for them.
    TroupeInput t = FromAnimation(test::PatternAnimation(1, 8, 8, 3));
    t.sequenceLength = 65700;
    t.loopStart = 65535;
    t.area = {0, 0, 8, 8};
    t.movedAt = 1;
    t.movedTo = {0, 0, 800, 600};
    t.figureCount = 16;
    t.seed = 0x01D9C0DEu;
    t.steps = 300;
    save(WriteTroupeInput(t));
    // Frame offsets past 32 bits, formed in 32 bits as the store's are.
    t.frameSize = 0x90000000u;
    t.sequenceLength = 3;
    t.loopStart = 0;
    t.area = t.movedTo;
    save(WriteTroupeInput(t));
    // An empty sequence: every figure shows frame 0.
    t.sequenceLength = 0;
    save(WriteTroupeInput(t));

    // Several monitors in the window's coordinates, with their scale factors: side by side,
    // stacked, of different sizes with a gap, left of and above the window's corner, one doubled,
    // partly outside the window, and one more than a layout holds.
    using Monitors = std::vector<fuzz::MonitorInput>;
    Monitors row;
    for (std::int32_t i = 0; i < 17; ++i) row.push_back({{i * 100, 0, i * 100 + 100, 100}, 1});
    const struct {
        fuzz::Edges window;
        Monitors monitors;
    } layouts[] = {
        {{0, 0, 2048, 768}, {{{0, 0, 1024, 768}, 1}, {{1024, 0, 2048, 768}, 1}}},
        {{0, 0, 1280, 2048}, {{{0, 0, 1280, 1024}, 1}, {{0, 1024, 1280, 2048}, 1}}},
        {{0, 0, 2944, 1080}, {{{0, 0, 1920, 1080}, 1}, {{1920, 0, 2944, 600}, 1}}},
        {{-1280, -300, 1920, 1080}, {{{-1280, -300, 0, 724}, 1}, {{0, 0, 1920, 1080}, 1}}},
        {{0, 0, 4480, 2160}, {{{0, 0, 3840, 2160}, 2}, {{3840, 0, 4480, 480}, 1}}},
        {{0, 0, 1024, 768}, {{{512, 384, 1536, 1152}, 3}, {{-100, -100, 0, 0}, 0}}},
        {{0, 0, 1700, 100}, row},
    };
    for (const auto& layout : layouts) {
        for (const std::uint16_t size : {std::uint16_t{16}, std::uint16_t{120}}) {
            TroupeInput m = FromAnimation(test::PatternAnimation(0, size, size, 2));
            m.area = layout.window;
            m.movedTo = {layout.window.left, layout.window.top, layout.window.right / 2, layout.window.bottom};
            m.movedAt = 40;
            m.monitors = layout.monitors;
            m.figureCount = 64;
            m.seed = seed = seed * 2654435761u + 12345;
            m.steps = 80;
            save(WriteTroupeInput(m));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    Saver settings{argv[1]};
    WriteSettingsSeeds(settings);
    Saver troupe{argv[2]};
    WriteTroupeSeeds(troupe);
    return settings.ok && troupe.ok ? 0 : 1;
}
