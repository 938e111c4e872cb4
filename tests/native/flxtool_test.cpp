// flxtool as a user runs it: a separate process, its output and exit code.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "anim/palette.h"
#include "sound/adpcm.h"
#include "tests/support/fixtures.h"
#include "tests/native/sanitizer.h"
#include "tests/native/toolrun.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

namespace floxa {
namespace {

namespace fs = std::filesystem;

using test::kUnderAddressSanitizer;

using Outcome = test::ToolOutcome;
using test::ReadBytes;
using test::ReadWav;

class Flxtool : public test::ToolTest {};

AnimationSource Sample() {
    AnimationSource s = test::PatternAnimation(1, 13, 3, 3);
    s.loopStart = 1;
    s.frameWait = 4;
    s.startClip = {{1, 2, 3}, 0};
    s.endClip = {{4, 5}, 3};
    return s;
}

TEST_F(Flxtool, InfoPrintsEveryHeaderFieldThenTheGeometry) {
    const auto path = Write("a.flx", EncodeAnimation(Sample()));
    const Outcome r = Tool("info " + path);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    // 13 pixels a packed row: one group and a 4-byte tail, 8 bytes; 3 frames of 3 rows.
    EXPECT_EQ(r.out,
              "magic: FLXDAT\npixelFormat: 1\nwidth: 13\nheight: 3\nframeDataOffset: 128\n"
              "paletteOffset: 200\nsequenceOffset: 232\nsequenceLength: 3\nloopStart: 1\nframeWait: 4\n"
              "startClip.offset: 235\nstartClip.length: 3\nstartClip.rateCode: 0\n"
              "loopClip.offset: 0\nloopClip.length: 0\nloopClip.rateCode: 0\n"
              "endClip.offset: 238\nendClip.length: 2\nendClip.rateCode: 3\n"
              "frameCount: 3\nrowStride: 16\nframeSize: 48\n");
}

TEST_F(Flxtool, CheckSaysOkForASoundFile) {
    const Outcome r = Tool("check " + Write("a.flx", EncodeAnimation(Sample())));
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "ok\n");
}

TEST_F(Flxtool, CheckListsEachProblemWithFieldAndValue) {
    auto file = EncodeAnimation(Sample());
    PutBe16(file, 28, 3);   // loopStart
    PutBe16(file, 74, 12);  // endClip.rateCode
    const auto path = Write("bad.flx", file);
    const Outcome r = Tool("check " + path);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, path + ": loopStart 3 is not below sequenceLength 3\n" + path +
                         ": endClip.rateCode 12 is not a rate code (0 to 4)\n");
}

TEST_F(Flxtool, FramesRawIsTheStoreByteForByte) {
    const AnimationSource s = Sample();
    const auto path = Write("a.flx", EncodeAnimation(s));
    const Outcome r = Tool("frames " + path + " --raw " + (dir_ / "store.raw").string());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadBytes(dir_ / "store.raw"), test::ExpectedStore(s));
}

// One PNG a frame, top row first, each pixel a block of N x N in its colour at full range (an
// index with no colour of the animation's is black), read back by stb_image.
TEST_F(Flxtool, FramesPngDrawsEachFrameTopRowFirstInItsColoursAtItsScale) {
    AnimationSource odd = test::PatternAnimation(0, 5, 4, 2);
    odd.frames[1][0] = 200;  // no colour of the animation's: shown black
    odd.palette[3] = PaletteWord(255, 0, 0);
    AnimationSource packed = test::PatternAnimation(1, 13, 3, 3);
    packed.sequence = {0, 1, 2, 1};
    struct Case {
        AnimationSource source;
        std::string options;
        int scale;
    };
    const Case cases[] = {{odd, "", 1}, {packed, " --scale 3", 3}};
    for (const Case& c : cases) {
        const AnimationSource& s = c.source;
        const auto path = Write("a.flx", EncodeAnimation(s));
        fs::remove_all(dir_ / "png");
        const Outcome r = Tool("frames " + path + " --png " + (dir_ / "png").string() + c.options);
        ASSERT_EQ(r.code, 0) << r.err;
        for (std::size_t n = 0; n < s.frames.size(); ++n) {
            const std::string png = (dir_ / "png" / ("frame00" + std::to_string(n) + ".png")).string();
            int w = 0, h = 0, channels = 0;
            unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &channels, 3);
            ASSERT_NE(pixels, nullptr) << png;
            EXPECT_EQ(w, s.width * c.scale) << c.options;
            EXPECT_EQ(h, s.height * c.scale) << c.options;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const std::uint8_t index = s.frames[n][(y / c.scale) * s.width + x / c.scale];
                    const Rgb colour = index < 16 ? ExpandPaletteWord(s.palette[index], ColourRange::Full) : Rgb{0, 0, 0};
                    const unsigned char* p = pixels + 3 * (y * w + x);
                    ASSERT_EQ(std::vector<int>({p[0], p[1], p[2]}),
                              std::vector<int>({colour.red, colour.green, colour.blue}))
                        << c.options << " frame " << n << " " << x << "," << y;
                }
            }
            stbi_image_free(pixels);
        }
        EXPECT_FALSE(fs::exists(dir_ / "png" / ("frame00" + std::to_string(s.frames.size()) + ".png")));
    }
}

TEST_F(Flxtool, RefusedUnreadableOrUndecodableInputsGiveOneLineNamingFileAndReason) {
    auto file = EncodeAnimation(Sample());
    file[0] = 'f';
    const auto bad = Write("bad.flx", file);
    const auto missing = (dir_ / "missing.flx").string();
    const auto good = Write("a.flx", EncodeAnimation(Sample()));
    fs::create_directory(dir_ / "some.flx");
    const auto directory = (dir_ / "some.flx").string() + "/";
    const auto fifo = (dir_ / "fifo.flx").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto locked = Write("locked.flx", EncodeAnimation(Sample()));
    fs::permissions(locked, fs::perms::none);
    auto noWidth = EncodeAnimation(Sample()), noHeight = noWidth, format2 = noWidth;
    PutBe16(noWidth, 10, 0);
    PutBe16(noHeight, 12, 0);
    PutBe16(format2, 8, 2);
    const auto zeroWide = Write("w0.flx", noWidth);
    const auto zeroHigh = Write("h0.flx", noHeight);
    const auto undecodable = Write("f2.flx", format2);
    const auto wide = Write("wide.flx", EncodeAnimation(test::PatternAnimation(0, 2000, 1, 2)));
    const auto out = (dir_ / "x").string();

    struct Case {
        std::string args, err;
        bool skipAsRoot = false;  // root reads everything
    };
    const std::string magic = ": refused: magic \"fLXDAT\" is not \"FLXDAT\"\n";
    const std::string isDirectory = ": is a directory, not a regular file\n";
    const Case cases[] = {
        {"info " + bad, "flxtool: " + bad + magic},
        {"frames " + bad + " --raw " + out, "flxtool: " + bad + magic},
        {"info " + missing, "flxtool: " + missing + ": cannot be read: No such file or directory\n"},
        {"check " + good + "/x", "flxtool: " + good + "/x: cannot be read: Not a directory\n"},
        {"check " + directory, "flxtool: " + directory + isDirectory},
        {"info " + directory, "flxtool: " + directory + isDirectory},
        {"frames " + directory + " --png " + out, "flxtool: " + directory + isDirectory},
        {"sound " + directory + " --out " + out, "flxtool: " + directory + isDirectory},
        {"check " + fifo, "flxtool: " + fifo + ": is a FIFO, not a regular file\n"},
        {"check /dev/zero", "flxtool: /dev/zero: is not a regular file\n"},
        {"check " + locked, "flxtool: " + locked + ": cannot be read: Permission denied\n", true},
        {"frames " + undecodable + " --raw " + out,
         "flxtool: " + undecodable + ": frames cannot be decoded: pixelFormat 2 is neither 0 nor 1\n"},
        {"frames " + zeroWide + " --raw " + out,
         "flxtool: " + zeroWide + ": frames cannot be decoded: width 0 leaves the frames without pixels\n"},
        {"frames " + zeroHigh + " --png " + out,
         "flxtool: " + zeroHigh + ": frames cannot be decoded: height 0 leaves the frames without pixels\n"},
        {"frames " + wide + " --png " + out + " --scale 40",
         "flxtool: " + wide + ": frames of 2000 x 1 scaled by 40 pass 65535 pixels\n"},
    };
    for (const Case& c : cases) {
        if (c.skipAsRoot && geteuid() == 0) continue;
        const Outcome r = Tool(c.args);
        EXPECT_EQ(r.code, 1) << c.args;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(fs::exists(out));
}

// Under a memory limit the tool meets what the 32-bit Windows tool meets with files near its
// limits: a file or a frame store that cannot be had is its one-line error, not an exception.
TEST_F(Flxtool, WhatDoesNotFitInMemoryIsAnErrorNotACrash) {
    if (kUnderAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
    const std::string limit = "ulimit -v 100000;";  // 100 MB of address space
    // 3 GB of file (sparse: it takes no disk) after a sound animation.
    const auto large = Write("large.flx", EncodeAnimation(Sample()));
    fs::resize_file(large, 3'000'000'000);
    // Packed rows of 7 pixels take no file bytes: 256 frames of 7 x 65535 are a 134 MB store
    // from a file of a few hundred bytes.
    AnimationSource s = test::PatternAnimation(1, 7, 1, 256);
    auto file = EncodeAnimation(s);
    PutBe16(file, 12, 65535);
    const auto tall = Write("tall.flx", file);
    const std::pair<std::string, std::string> cases[] = {
        {"check " + large,
         "flxtool: " + large + ": cannot be read: its 3000000000 bytes do not fit in memory\n"},
        {"frames " + tall + " --raw " + (dir_ / "x").string(),
         "flxtool: " + tall + ": frames cannot be decoded: a frame store of 134215680 bytes does not fit in memory\n"},
    };
    for (const auto& [args, err] : cases) {
        const Outcome r = Tool(args, limit);
        EXPECT_EQ(r.code, 1) << args;
        EXPECT_EQ(r.err, err);
    }
    EXPECT_EQ(Tool("check " + tall, limit).out, "ok\n");  // the limit leaves room for the tool itself
}

// Start at 7800 Hz, loop at 3900, end at 15600, encoded with one state running on as the
// programs decode them.
AnimationSource WithSound() {
    AnimationSource s = test::PatternAnimation(0, 4, 4, 2);
    AdpcmState state;
    s.startClip = {EncodeAdpcm(state, test::Tone(440, 0.1, 7800)), 2};
    s.loopClip = {EncodeAdpcm(state, test::Tone(300, 0.1, 3900)), 0};
    s.endClip = {EncodeAdpcm(state, test::Tone(660, 0.1, 15600)), 4};
    return s;
}

std::vector<std::uint8_t> Decoded(AdpcmState& state, const ClipSource& clip, std::uint32_t clipRate,
                                  std::uint32_t deviceRate) {
    std::vector<std::uint8_t> pcm(*DecodedLength(static_cast<std::uint32_t>(clip.adpcm.size()), clipRate, deviceRate));
    EXPECT_TRUE(DecodeClipSamples(state, clip.adpcm, clipRate, deviceRate, pcm));
    return pcm;
}

TEST_F(Flxtool, SoundDecodesEachClipAtTheNegotiatedRateWithOneRunningState) {
    const AnimationSource s = WithSound();
    const auto path = Write("a.flx", EncodeAnimation(s));
    const Outcome r = Tool("sound " + path + " --out " + (dir_ / "snd").string() + " --device-accepts 11025,22050,44100");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "start: clipRate 7800 deviceRate 11025 bytes 1102\n"
              "loop: clipRate 3900 deviceRate 11025 bytes 1100\n"
              "end: clipRate 15600 deviceRate 22050 bytes 2204\n");
    AdpcmState state;
    const std::pair<const char*, std::vector<std::uint8_t>> expected[] = {
        {"start.wav", Decoded(state, s.startClip, 7800, 11025)},
        {"loop.wav", Decoded(state, s.loopClip, 3900, 11025)},
        {"end.wav", Decoded(state, s.endClip, 15600, 22050)},
    };
    for (const auto& [leaf, pcm] : expected) {
        const auto wav = ReadWav(dir_ / "snd" / leaf);
        ASSERT_EQ(wav.problem, "") << leaf;
        EXPECT_EQ(wav.rate, std::string(leaf) == "end.wav" ? 22050u : 11025u);
        EXPECT_EQ(wav.samples, pcm) << leaf;
    }
}

TEST_F(Flxtool, SoundRawKeepsClipRatesOnADeviceThatTakesEverything) {
    const AnimationSource s = WithSound();
    const auto path = Write("a.flx", EncodeAnimation(s));
    const Outcome r = Tool("sound " + path + " --raw --out " + (dir_ / "snd").string());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "start: clipRate 7800 deviceRate 7800 bytes 780\n"
              "loop: clipRate 3900 deviceRate 3900 bytes 390\n"
              "end: clipRate 15600 deviceRate 15600 bytes 1560\n");
    AdpcmState state;
    EXPECT_EQ(ReadBytes(dir_ / "snd" / "start.raw"), Decoded(state, s.startClip, 7800, 7800));
    EXPECT_FALSE(fs::exists(dir_ / "snd" / "start.wav"));
}

TEST_F(Flxtool, SoundSkipsClipsThatCannotBePlayed) {
    auto file = EncodeAnimation(WithSound());
    PutBe16(file, 74, 9);  // end clip: no such rate code
    const auto path = Write("a.flx", file);
    const Outcome r = Tool("sound " + path + " --out " + (dir_ / "snd").string() + " --device-accepts 44100,7800");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "start: clipRate 7800 deviceRate 7800 bytes 780\n"
              "loop: clipRate 3900 deviceRate 7800 bytes 778\n"
              "end: rateCode 9 is not a rate code; skipped\n");
    const Outcome none = Tool("sound " + path + " --out " + (dir_ / "none").string() + " --device-accepts 8000");
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.out,
              "start: clipRate 7800: the device accepts none of its rates; skipped\n"
              "loop: clipRate 3900: the device accepts none of its rates; skipped\n"
              "end: rateCode 9 is not a rate code; skipped\n");
    EXPECT_TRUE(fs::is_empty(dir_ / "none"));
}

// The programs stay silent from first to last without a start clip, whatever the other clips
// hold, so the tool writes nothing and says why.
TEST_F(Flxtool, SoundWithoutAStartClipWritesNothing) {
    AnimationSource loopAndEnd = WithSound();
    loopAndEnd.startClip = {};
    const AnimationSource silent = test::PatternAnimation(0, 4, 4, 2);
    for (const AnimationSource& s : {loopAndEnd, silent}) {
        const auto path = Write("a.flx", EncodeAnimation(s));
        fs::remove_all(dir_ / "snd");
        const Outcome r = Tool("sound " + path + " --out " + (dir_ / "snd").string());
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "no start clip: the programs stay silent throughout, so no clip is written\n");
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(fs::is_empty(dir_ / "snd"));
    }
}

// A start clip that cannot play hands over at once: the loop clip then decodes from the first
// state of the run, as in the programs.
TEST_F(Flxtool, SoundAfterAStartClipThatCannotPlayBeginsWithTheLoopClip) {
    const AnimationSource s = WithSound();
    auto file = EncodeAnimation(s);
    PutBe32(file, 46, static_cast<std::uint32_t>(file.size()) - 1);  // the start clip runs off the end
    const auto path = Write("a.flx", file);
    const Outcome r = Tool("sound " + path + " --raw --out " + (dir_ / "snd").string());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "start: its data reach beyond the end of the file; skipped\n"
              "loop: clipRate 3900 deviceRate 3900 bytes 390\n"
              "end: clipRate 15600 deviceRate 15600 bytes 1560\n");
    AdpcmState state;
    EXPECT_EQ(ReadBytes(dir_ / "snd" / "loop.raw"), Decoded(state, s.loopClip, 3900, 3900));
    EXPECT_EQ(ReadBytes(dir_ / "snd" / "end.raw"), Decoded(state, s.endClip, 15600, 15600));
    EXPECT_FALSE(fs::exists(dir_ / "snd" / "start.raw"));
}

// Clips long enough that the tool decodes and writes each in several pieces, at equal rates and
// resampled: the files hold what one decoder state running through the whole clips gives.
TEST_F(Flxtool, SoundWritesLongClipsWholeAcrossThePiecesItDecodesThemIn) {
    AnimationSource s = test::PatternAnimation(0, 4, 4, 2);
    std::uint32_t x = 99;
    auto noise = [&](std::size_t n) {
        std::vector<std::uint8_t> bytes(n);
        for (auto& b : bytes) b = static_cast<std::uint8_t>((x = x * 1103515245 + 12345) >> 16);
        return bytes;
    };
    s.startClip = {noise(300001), 2};  // 7800 Hz, played at 7800
    s.loopClip = {noise(200001), 0};   // 3900 Hz, played at 7800
    s.endClip = {noise(60001), 1};     // 5200 Hz, played at 44100
    const auto path = Write("a.flx", EncodeAnimation(s));
    const Outcome r = Tool("sound " + path + " --out " + (dir_ / "snd").string() + " --device-accepts 7800,44100");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "start: clipRate 7800 deviceRate 7800 bytes 600002\n"
              "loop: clipRate 3900 deviceRate 7800 bytes 800002\n"
              "end: clipRate 5200 deviceRate 44100 bytes 1017701\n");
    AdpcmState state;
    const std::pair<const char*, std::vector<std::uint8_t>> expected[] = {
        {"start.wav", Decoded(state, s.startClip, 7800, 7800)},
        {"loop.wav", Decoded(state, s.loopClip, 3900, 7800)},
        {"end.wav", Decoded(state, s.endClip, 5200, 44100)},
    };
    for (const auto& [leaf, pcm] : expected) {
        const auto wav = ReadWav(dir_ / "snd" / leaf);
        ASSERT_EQ(wav.problem, "") << leaf;
        EXPECT_TRUE(wav.samples == pcm) << leaf;
    }
}

// A clip of odd length ends in the pad byte that RIFF puts after a chunk of odd size: a strict
// reader walks past it, and sox, reading the file on its own, takes it for no sample.
TEST_F(Flxtool, SoundClipsOfOddLengthEndInThePadByteAndSoxReadsJustTheSamples) {
    AnimationSource s = test::PatternAnimation(0, 4, 4, 2);
    AdpcmState coder;
    s.startClip = {EncodeAdpcm(coder, test::Tone(440, 0.05, 5200)), 1};
    const auto path = Write("a.flx", EncodeAnimation(s));
    bool sawOdd = false;
    for (const std::uint32_t deviceRate : {5200u, 11025u, 22050u, 44100u}) {
        const fs::path out = dir_ / ("snd" + std::to_string(deviceRate));
        const Outcome r = Tool("sound " + path + " --out " + out.string() + " --device-accepts " +
                               std::to_string(deviceRate));
        ASSERT_EQ(r.code, 0) << r.err;
        AdpcmState state;
        const auto pcm = Decoded(state, s.startClip, 5200, deviceRate);
        sawOdd = sawOdd || pcm.size() % 2 != 0;
        const auto wav = ReadWav(out / "start.wav");
        ASSERT_EQ(wav.problem, "") << deviceRate;
        EXPECT_EQ(wav.rate, deviceRate);
        EXPECT_TRUE(wav.samples == pcm) << deviceRate;
        const fs::path raw = out / "sox.raw";
        ASSERT_EQ(std::system(("sox " + (out / "start.wav").string() + " -t u8 " + raw.string()).c_str()), 0);
        EXPECT_TRUE(ReadBytes(raw) == pcm) << deviceRate;
    }
    EXPECT_TRUE(sawOdd) << "the fixture gives no clip of odd length";
}

// A clip file that cannot be put in place is an error naming it; nothing half-made is left
// behind, neither under its name nor under the temporary one it was written as.
TEST_F(Flxtool, SoundThatCannotWriteAClipSaysWhichAndLeavesNoPartOfIt) {
    const auto path = Write("a.flx", EncodeAnimation(WithSound()));
    const fs::path out = dir_ / "snd";
    fs::create_directories(out / "loop.raw");  // a directory where the loop clip's file belongs
    const Outcome r = Tool("sound " + path + " --raw --out " + out.string());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "start: clipRate 7800 deviceRate 7800 bytes 780\n");
    EXPECT_EQ(r.err.rfind("flxtool: " + (out / "loop.raw").string() + ": cannot be written: ", 0), 0u) << r.err;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(out)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"loop.raw", "start.raw"}));
    EXPECT_TRUE(fs::is_empty(out / "loop.raw"));
}

// Wrong usage is one line naming what is wrong and one pointing at the help; without a command,
// the whole usage.
TEST_F(Flxtool, WrongUsageSaysWhatIsWrong) {
    const Outcome bare = Tool("");
    EXPECT_EQ(bare.code, 2);
    EXPECT_EQ(bare.err.rfind("usage: flxtool", 0), 0u);
    for (const std::string args : {"info", "dance a.flx", "info a b", "frames a.flx", "frames a.flx --gif d",
                                   "sound a.flx", "sound a.flx --out", "sound a.flx --out d --device-accepts",
                                   "sound a.flx --out d --device-accepts 7800,", "sound a.flx --out d --device-accepts x",
                                   "sound a.flx --out d --loud", "frames a.flx --png d --scale 0",
                                   "frames a.flx --png d --scale 65", "frames a.flx --png d --scale x",
                                   "frames a.flx --png d --scale", "frames a.flx --png d --raw x"}) {
        const Outcome r = Tool(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_EQ(r.err.rfind("flxtool: ", 0), 0u) << args;
        const std::string second = r.err.substr(r.err.find('\n') + 1);
        EXPECT_TRUE(second.starts_with("Try 'flxtool ") && second.ends_with(" --help' for the usage.\n")) << args << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << args;
    }
}

}  // namespace
}  // namespace floxa
