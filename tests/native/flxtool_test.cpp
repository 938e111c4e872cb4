// flxtool as a user runs it: a separate process, its output and exit code.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "anim/palette.h"
#include "sound/adpcm.h"
#include "tests/support/fixtures.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

namespace floxa {
namespace {

namespace fs = std::filesystem;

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

    Outcome Tool(const std::string& args) {
        const std::string command = std::string(FLXTOOL_PATH) + " " + args + " >" + (dir_ / "out").string() +
                                    " 2>" + (dir_ / "err").string();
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

TEST_F(Flxtool, RefusedOrMissingFilesGiveOneLineNamingFileAndReason) {
    auto file = WriteAnimation(Sample());
    file[0] = 'f';
    const auto bad = Write("bad.flx", file).string();
    const auto missing = (dir_ / "missing.flx").string();
    const std::pair<std::string, std::string> cases[] = {
        {"info " + bad, "flxtool: " + bad + ": refused: magic \"fLXDAT\" is not \"FLXDAT\"\n"},
        {"frames " + bad + " --raw x", "flxtool: " + bad + ": refused: magic \"fLXDAT\" is not \"FLXDAT\"\n"},
        {"info " + missing, "flxtool: " + missing + ": cannot be read: No such file or directory\n"},
    };
    for (const auto& [args, err] : cases) {
        const Outcome r = Tool(args);
        EXPECT_EQ(r.code, 1) << args;
        EXPECT_EQ(r.err, err);
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(Flxtool, FramesOfAnUndecodablePixelFormatIsAnError) {
    auto file = WriteAnimation(Sample());
    PutBe16(file, 8, 2);
    const auto path = Write("a.flx", file).string();
    const Outcome r = Tool("frames " + path + " --raw " + (dir_ / "x").string());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "flxtool: " + path + ": frames cannot be decoded: pixelFormat 2 is neither 0 nor 1\n");
    EXPECT_FALSE(fs::exists(dir_ / "x"));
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
    DecodeClipSamples(state, clip.adpcm, clipRate, deviceRate, pcm.data());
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
        const std::string wav = ReadText(dir_ / "snd" / leaf);
        ASSERT_EQ(wav.size(), 44 + pcm.size()) << leaf;
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        const auto* rate = reinterpret_cast<const unsigned char*>(wav.data() + 24);
        EXPECT_EQ(rate[0] | rate[1] << 8 | rate[2] << 16, std::string(leaf) == "end.wav" ? 22050 : 11025);
        EXPECT_EQ(std::vector<std::uint8_t>(wav.begin() + 44, wav.end()), pcm) << leaf;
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

TEST_F(Flxtool, WrongUsageShowsTheUsage) {
    for (const std::string args : {"", "info", "play a.flx", "info a b", "frames a.flx", "frames a.flx --gif d",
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
