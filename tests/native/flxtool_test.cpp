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

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

namespace floxa {
namespace {

namespace fs = std::filesystem;

using test::kUnderAddressSanitizer;

struct Outcome {
    int code;
    std::string out, err;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return b[0] | b[1] << 8 | b[2] << 16 | std::uint32_t{b[3]} << 24;
}

// The samples of an 8-bit mono WAV file, read as a strict RIFF reader walks it: every chunk within
// the file, one pad byte after a chunk of odd length, and the RIFF size ending at the file's end.
// The first problem met, or empty.
std::string ReadWav(const fs::path& path, std::uint32_t& rate, std::vector<std::uint8_t>& samples) {
    const std::string wav = ReadText(path);
    if (wav.size() < 12 || wav.compare(0, 4, "RIFF") != 0 || wav.compare(8, 4, "WAVE") != 0) return "no RIFF WAVE";
    if (Le32(wav, 4) != wav.size() - 8) {
        return "RIFF size " + std::to_string(Le32(wav, 4)) + " in a file of " + std::to_string(wav.size());
    }
    bool format = false, data = false;
    for (std::size_t at = 12; at < wav.size();) {
        if (wav.size() - at < 8) return "a chunk header cut off at " + std::to_string(at);
        const std::string id = wav.substr(at, 4);
        const std::uint32_t size = Le32(wav, at + 4);
        const std::size_t padded = std::size_t{size} + (size & 1);
        if (padded > wav.size() - at - 8) return "chunk " + id + " of " + std::to_string(size) + " runs past the end";
        if (id == "fmt ") {
            format = size >= 16 && wav[at + 8] == 1 && wav[at + 10] == 1 && wav[at + 22] == 8;
            rate = Le32(wav, at + 12);
        } else if (id == "data") {
            data = true;
            samples.assign(wav.begin() + at + 8, wav.begin() + at + 8 + size);
            if (size & 1 && wav[at + 8 + size] != 0) return "a pad byte that is not 0";
        }
        at += 8 + padded;
    }
    return !format ? "no 8-bit mono PCM format chunk" : !data ? "no data chunk" : "";
}

class Flxtool : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) /
               ("flxtool_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path path = dir_ / name;
        EXPECT_TRUE(WriteFileBytes(path.string(), bytes));
        return path;
    }

    // `limits` is shell text run before the tool, such as a memory limit. A tool that hangs (on a
    // FIFO, say) is stopped rather than holding up the tests.
    Outcome Tool(const std::string& args, const std::string& limits = "") {
        const std::string command = "(" + limits + " exec timeout 60 " + std::string(FLXTOOL_PATH) + " " + args +
                                    ") >" + (dir_ / "out").string() + " 2>" + (dir_ / "err").string();
        const int status = std::system(command.c_str());
        return {WEXITSTATUS(status), ReadText(dir_ / "out"), ReadText(dir_ / "err")};
    }

    fs::path dir_;
};

AnimationSource Sample() {
    AnimationSource s = test::PatternAnimation(1, 13, 3, 3);
    s.loopStart = 1;
    s.frameWait = 4;
    s.startClip = {{1, 2, 3}, 0};
    s.endClip = {{4, 5}, 3};
    return s;
}

TEST_F(Flxtool, InfoPrintsEveryHeaderFieldThenTheGeometry) {
    const auto path = Write("a.flx", WriteAnimation(Sample()));
    const Outcome r = Tool("info " + path.string());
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
    const Outcome r = Tool("check " + Write("a.flx", WriteAnimation(Sample())).string());
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "ok\n");
}

TEST_F(Flxtool, CheckListsEachProblemWithFieldAndValue) {
    auto file = WriteAnimation(Sample());
    PutBe16(file, 28, 3);   // loopStart
    PutBe16(file, 74, 12);  // endClip.rateCode
    const auto path = Write("bad.flx", file);
    const Outcome r = Tool("check " + path.string());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, path.string() + ": loopStart 3 is not below sequenceLength 3\n" + path.string() +
                         ": endClip.rateCode 12 is not a rate code (0 to 4)\n");
}

TEST_F(Flxtool, FramesRawIsTheStoreByteForByte) {
    const AnimationSource s = Sample();
    const auto path = Write("a.flx", WriteAnimation(s));
    const Outcome r = Tool("frames " + path.string() + " --raw " + (dir_ / "store.raw").string());
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string raw = ReadText(dir_ / "store.raw");
    const auto expected = test::ExpectedStore(s);
    EXPECT_EQ(std::vector<std::uint8_t>(raw.begin(), raw.end()), expected);
}

TEST_F(Flxtool, FramesPngDrawsEachFrameTopRowFirstInItsColours) {
    AnimationSource s = test::PatternAnimation(0, 5, 4, 2);
    s.frames[1][0] = 200;  // no colour of the animation's: shown black
    s.palette[3] = PaletteWord(255, 0, 0);
    const auto path = Write("a.flx", WriteAnimation(s));
    const Outcome r = Tool("frames " + path.string() + " --png " + (dir_ / "png").string());
    ASSERT_EQ(r.code, 0) << r.err;
    for (int n = 0; n < 2; ++n) {
        const std::string png = (dir_ / "png" / ("frame00" + std::to_string(n) + ".png")).string();
        int w = 0, h = 0, channels = 0;
        unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &channels, 3);
        ASSERT_NE(pixels, nullptr) << png;
        EXPECT_EQ(w, 5);
        EXPECT_EQ(h, 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint8_t index = s.frames[n][y * 5 + x];
                const PaletteColour c = index < 16 ? ExpandPaletteWord(s.palette[index]) : PaletteColour{0, 0, 0};
                const unsigned char* p = pixels + 3 * (y * w + x);
                EXPECT_EQ(p[0], c.red) << n << " " << x << "," << y;
                EXPECT_EQ(p[1], c.green);
                EXPECT_EQ(p[2], c.blue);
            }
        }
        stbi_image_free(pixels);
    }
    EXPECT_FALSE(fs::exists(dir_ / "png" / "frame002.png"));
}

TEST_F(Flxtool, RefusedUnreadableOrUndecodableInputsGiveOneLineNamingFileAndReason) {
    auto file = WriteAnimation(Sample());
    file[0] = 'f';
    const auto bad = Write("bad.flx", file).string();
    const auto missing = (dir_ / "missing.flx").string();
    const auto good = Write("a.flx", WriteAnimation(Sample())).string();
    fs::create_directory(dir_ / "some.flx");
    const auto directory = (dir_ / "some.flx").string() + "/";
    const auto fifo = (dir_ / "fifo.flx").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto locked = Write("locked.flx", WriteAnimation(Sample())).string();
    fs::permissions(locked, fs::perms::none);
    auto noWidth = WriteAnimation(Sample()), noHeight = noWidth, format2 = noWidth;
    PutBe16(noWidth, 10, 0);
    PutBe16(noHeight, 12, 0);
    PutBe16(format2, 8, 2);
    const auto zeroWide = Write("w0.flx", noWidth).string();
    const auto zeroHigh = Write("h0.flx", noHeight).string();
    const auto undecodable = Write("f2.flx", format2).string();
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
    const auto large = Write("large.flx", WriteAnimation(Sample()));
    fs::resize_file(large, 3'000'000'000);
    // Packed rows of 7 pixels take no file bytes: 256 frames of 7 x 65535 are a 134 MB store
    // from a file of a few hundred bytes.
    AnimationSource s = test::PatternAnimation(1, 7, 1, 256);
    auto file = WriteAnimation(s);
    PutBe16(file, 12, 65535);
    const auto tall = Write("tall.flx", file).string();
    const std::pair<std::string, std::string> cases[] = {
        {"check " + large.string(),
         "flxtool: " + large.string() + ": cannot be read: its 3000000000 bytes do not fit in memory\n"},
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
    const auto path = Write("a.flx", WriteAnimation(s)).string();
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
        std::uint32_t rate = 0;
        std::vector<std::uint8_t> samples;
        ASSERT_EQ(ReadWav(dir_ / "snd" / leaf, rate, samples), "") << leaf;
        EXPECT_EQ(rate, std::string(leaf) == "end.wav" ? 22050u : 11025u);
        EXPECT_EQ(samples, pcm) << leaf;
    }
}

TEST_F(Flxtool, SoundRawKeepsClipRatesOnADeviceThatTakesEverything) {
    const AnimationSource s = WithSound();
    const auto path = Write("a.flx", WriteAnimation(s)).string();
    const Outcome r = Tool("sound " + path + " --raw --out " + (dir_ / "snd").string());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "start: clipRate 7800 deviceRate 7800 bytes 780\n"
              "loop: clipRate 3900 deviceRate 3900 bytes 390\n"
              "end: clipRate 15600 deviceRate 15600 bytes 1560\n");
    AdpcmState state;
    const std::string raw = ReadText(dir_ / "snd" / "start.raw");
    EXPECT_EQ(std::vector<std::uint8_t>(raw.begin(), raw.end()), Decoded(state, s.startClip, 7800, 7800));
    EXPECT_FALSE(fs::exists(dir_ / "snd" / "start.wav"));
}

TEST_F(Flxtool, SoundSkipsClipsThatCannotBePlayed) {
    auto file = WriteAnimation(WithSound());
    PutBe16(file, 74, 9);  // end clip: no such rate code
    const auto path = Write("a.flx", file).string();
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
        const auto path = Write("a.flx", WriteAnimation(s)).string();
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
    auto file = WriteAnimation(s);
    PutBe32(file, 46, static_cast<std::uint32_t>(file.size()) - 1);  // the start clip runs off the end
    const auto path = Write("a.flx", file).string();
    const Outcome r = Tool("sound " + path + " --raw --out " + (dir_ / "snd").string());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "start: its data reach beyond the end of the file; skipped\n"
              "loop: clipRate 3900 deviceRate 3900 bytes 390\n"
              "end: clipRate 15600 deviceRate 15600 bytes 1560\n");
    AdpcmState state;
    const std::string loop = ReadText(dir_ / "snd" / "loop.raw");
    EXPECT_EQ(std::vector<std::uint8_t>(loop.begin(), loop.end()), Decoded(state, s.loopClip, 3900, 3900));
    const std::string end = ReadText(dir_ / "snd" / "end.raw");
    EXPECT_EQ(std::vector<std::uint8_t>(end.begin(), end.end()), Decoded(state, s.endClip, 15600, 15600));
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
    const auto path = Write("a.flx", WriteAnimation(s)).string();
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
        std::uint32_t rate = 0;
        std::vector<std::uint8_t> samples;
        ASSERT_EQ(ReadWav(dir_ / "snd" / leaf, rate, samples), "") << leaf;
        EXPECT_TRUE(samples == pcm) << leaf;
    }
}

// A clip of odd length ends in the pad byte that RIFF puts after a chunk of odd size: a strict
// reader walks past it, and sox, reading the file on its own, takes it for no sample.
TEST_F(Flxtool, SoundClipsOfOddLengthEndInThePadByteAndSoxReadsJustTheSamples) {
    AnimationSource s = test::PatternAnimation(0, 4, 4, 2);
    AdpcmState coder;
    s.startClip = {EncodeAdpcm(coder, test::Tone(440, 0.05, 5200)), 1};
    const auto path = Write("a.flx", WriteAnimation(s)).string();
    bool sawOdd = false;
    for (const std::uint32_t deviceRate : {5200u, 11025u, 22050u, 44100u}) {
        const fs::path out = dir_ / ("snd" + std::to_string(deviceRate));
        const Outcome r = Tool("sound " + path + " --out " + out.string() + " --device-accepts " +
                               std::to_string(deviceRate));
        ASSERT_EQ(r.code, 0) << r.err;
        AdpcmState state;
        const auto pcm = Decoded(state, s.startClip, 5200, deviceRate);
        sawOdd = sawOdd || pcm.size() % 2 != 0;
        std::uint32_t rate = 0;
        std::vector<std::uint8_t> samples;
        ASSERT_EQ(ReadWav(out / "start.wav", rate, samples), "") << deviceRate;
        EXPECT_EQ(rate, deviceRate);
        EXPECT_TRUE(samples == pcm) << deviceRate;
        const fs::path raw = out / "sox.raw";
        ASSERT_EQ(std::system(("sox " + (out / "start.wav").string() + " -t u8 " + raw.string()).c_str()), 0);
        const std::string soxed = ReadText(raw);
        EXPECT_TRUE(std::vector<std::uint8_t>(soxed.begin(), soxed.end()) == pcm) << deviceRate;
    }
    EXPECT_TRUE(sawOdd) << "the fixture gives no clip of odd length";
}

// A clip file that cannot be put in place is an error naming it; nothing half-made is left
// behind, neither under its name nor under the temporary one it was written as.
TEST_F(Flxtool, SoundThatCannotWriteAClipSaysWhichAndLeavesNoPartOfIt) {
    const auto path = Write("a.flx", WriteAnimation(WithSound())).string();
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

TEST_F(Flxtool, WrongUsageShowsTheUsage) {
    for (const std::string args : {"", "info", "dance a.flx", "info a b", "frames a.flx", "frames a.flx --gif d",
                                   "sound a.flx", "sound a.flx --out", "sound a.flx --out d --device-accepts",
                                   "sound a.flx --out d --device-accepts 7800,", "sound a.flx --out d --device-accepts x",
                                   "sound a.flx --out d --loud"}) {
        const Outcome r = Tool(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_EQ(r.err.rfind("usage: flxtool", 0), 0u) << args;
    }
}

}  // namespace
}  // namespace floxa
