// flxtool against hostile input: pictures and exports that cannot fit, links planted where it
// writes, and signals in the middle of an export. Each run is the real flxtool, as a user starts it.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "tests/native/toolrun.h"
#include "tests/support/fixtures.h"
#include "tests/support/pngbytes.h"

extern char** environ;

namespace floxa {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::ReadText;

const std::vector<std::uint8_t> kBlackWhite = {0, 0, 0, 255, 255, 255};

class Hostile : public test::ToolTest {
protected:
    // flxtool under a limit of `kib` KiB of address space, the way `ulimit -v` sets it in a shell.
    test::ToolOutcome Limited(std::uint64_t kib, const std::string& args, const std::string& more = "") {
        return Run("bash -c 'ulimit -v " + std::to_string(kib) + more + " && exec " + FLXTOOL_PATH + " " + args + "'");
    }
    // Every name in the test's directory, the tool's own output files aside.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            const std::string leaf = entry.path().filename().string();
            if (leaf != "out" && leaf != "err") names.insert(fs::relative(entry.path(), dir_).string());
        }
        return names;
    }
    // A 1-bit picture of `side` x `side` whose every byte is `fill`, deflated as it is made.
    std::string Square(const std::string& name, std::uint32_t side, std::uint8_t fill) {
        const auto png = test::PngOfRows({side, side, 1, 3, kBlackWhite},
                                         [&](std::uint32_t, std::span<std::uint8_t> row) { std::fill(row.begin(), row.end(), fill); });
        EXPECT_TRUE(test::WritePng(Path(name), png));
        return Path(name);
    }
};

constexpr std::uint64_t kMiB = 1024;  // in the KiB that ulimit counts

// What cannot fit is refused in one line, exit 1, under the memory a user might give it, with no
// temporary file left and an earlier output as it was.
TEST_F(Hostile, WhatCannotFitIsRefusedInOneLineUnderAMemoryLimit) {
    // A palette PNG that claims 65535 x 65535 over a few bytes of data.
    const std::string lie = Path("lie.png");
    ASSERT_TRUE(test::WritePng(lie, test::PngWithData({65535, 65535, 8, 3, kBlackWhite}, std::vector<std::uint8_t>(60, 0))));
    // Data enough for its pixels, but a frame of which the store's two would pass 4 GiB.
    const std::string wide = Square("wide.png", 46341, 0);
    // Four different pictures of 33000 x 33000: each fits, the four do not.
    std::string four;
    for (std::uint8_t n = 0; n < 4; ++n) four += " " + Square("big" + std::to_string(n) + ".png", 33000, n);
    const std::string flx = Write("a.flx", WriteAnimation(test::PatternAnimation(0, 1000, 1000, 2)));
    const std::string out = Path("out.flx");
    struct Case {
        std::string args;
        std::uint64_t kib;
        std::string reason;
        std::string limits = "";
    };
    const Case cases[] = {
        {"pack -o " + out + " " + lie, 256 * kMiB, lie + ": claims 65535 x 65535 pixels, which its "},
        {"pack -o " + out + " " + wide, 256 * kMiB,
         out + ": a frame store of 4295254608 bytes passes the 4 GiB the programs take"},
        {"pack -o " + out + four, 2048 * kMiB,
         out + ": a frame store of 4356000000 bytes passes the 4 GiB the programs take"},
        // At scale 64 a frame is 64000 x 64000: a GIF is written a row at a time, here into a
        // file size limit it cannot keep to; ffmpeg takes no frame of that size.
        {"export " + flx + " --gif " + Path("a.gif") + " --scale 64", 3072 * kMiB, Path("a.gif") + ": cannot be written: ",
         " && ulimit -f 4096 && trap \"\" XFSZ"},
        {"export " + flx + " --video " + Path("a.mp4") + " --scale 64", 3072 * kMiB, Path("a.mp4") + ": ffmpeg failed: "},
        // The loop clip's hour of sound does not fit in 100 MiB.
        {"export " + flx + " --video " + Path("b.mp4") + " --seconds 3600", 100 * kMiB, flx + ": does not fit in memory"},
    };
    const auto old = WriteAnimation(test::PatternAnimation(0, 2, 2, 2));
    Write("out.flx", old);
    const std::set<std::string> before = Names();
    for (const Case& c : cases) {
        const auto r = Limited(c.kib, c.args, c.limits);
        EXPECT_EQ(r.code, 1) << c.args << ": " << r.err;
        EXPECT_EQ(r.err.rfind("flxtool: " + c.reason, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_EQ(Names(), before) << c.args;
        EXPECT_EQ(ReadBytes(out), old);
    }
}

}  // namespace
}  // namespace floxa
