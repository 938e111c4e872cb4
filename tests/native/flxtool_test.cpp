// flxtool as a user runs it: a separate process, its output and exit code.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "anim/palette.h"
#include "tests/support/fixtures.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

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

TEST_F(Flxtool, WrongUsageShowsTheUsage) {
    for (const std::string args : {"", "info", "play a.flx", "info a b", "frames a.flx", "frames a.flx --gif d"}) {
        const Outcome r = Tool(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_EQ(r.err.rfind("usage: flxtool", 0), 0u) << args;
    }
}

}  // namespace
}  // namespace floxa
