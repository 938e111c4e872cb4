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

#include "sound/adpcm.h"
#include "tests/native/toolrun.h"
#include "tests/support/fixtures.h"
#include "tests/support/pngbytes.h"
#include "tests/native/sanitizer.h"

extern char** environ;

namespace floxa {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::ReadText;

using test::kUnderAddressSanitizer;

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
    if (kUnderAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
    // A palette PNG that claims 65535 x 65535 over a few bytes of data.
    const std::string lie = Path("lie.png");
    ASSERT_TRUE(test::WritePng(lie, test::PngWithData({65535, 65535, 8, 3, kBlackWhite}, std::vector<std::uint8_t>(60, 0))));
    // Data enough for its pixels, but a frame of which the store's two would pass 4 GiB.
    const std::string wide = Square("wide.png", 46341, 0);
    // Four different pictures of 33000 x 33000: each fits, the four do not.
    std::string four;
    for (std::uint8_t n = 0; n < 4; ++n) four += " " + Square("big" + std::to_string(n) + ".png", 33000, n);
    const std::string flx = Write("a.flx", EncodeAnimation(test::PatternAnimation(0, 1000, 1000, 2)));
    const std::string out = Path("out.flx");
    // A GIF of one black pixel on a screen of 65535 x 65535, which the pictures are composed on.
    const std::string screen = Write("screen.gif", {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0,
                                                    0, 0, 0, 255, 255, 255, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,
                                                    2, 2, 0x04, 0x01, 0, 0x3B});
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
        {"pack -o " + out + " " + screen, 256 * kMiB,
         screen + ": has a screen of 65535 x 65535, of which two frames pass the 4 GiB a frame store takes"},
        // At scale 64 a frame is 64000 x 64000: a GIF is written a row at a time, here into a
        // file size limit it cannot keep to; ffmpeg takes no frame of that size.
        {"export " + flx + " --gif " + Path("a.gif") + " --scale 64", 3072 * kMiB, Path("a.gif") + ": cannot be written: ",
         " && ulimit -f 4096 && trap \"\" XFSZ"},
        {"export " + flx + " --video " + Path("a.mp4") + " --scale 64", 3072 * kMiB, Path("a.mp4") + ": frames of 64000 x 64000 are larger than ffmpeg takes; give a smaller --scale"},
        // The loop clip's hour of sound does not fit in 100 MiB.
        {"export " + flx + " --video " + Path("b.mp4") + " --seconds 3600", 100 * kMiB, flx + ": does not fit in memory"},
    };
    const auto old = EncodeAnimation(test::PatternAnimation(0, 2, 2, 2));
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

// The names the temporary files once had, ".LEAF.partPID", for the next few hundred process
// numbers: where a user on the same machine could have planted links before the tool started.
void PlantLinks(const fs::path& output, const fs::path& victim) {
    std::ifstream last("/proc/sys/kernel/ns_last_pid");
    long pid = 0;
    last >> pid;
    for (long n = pid + 1; n < pid + 400; ++n) {
        for (const char* extra : {"", ".wav", ".log"}) {
            std::error_code ignored;
            const std::string leaf = "." + output.filename().string() + ".part" + std::to_string(n) + extra;
            fs::create_symlink(victim, output.parent_path() / leaf, ignored);
        }
    }
}

// Every output of every command, with links planted at the old temporary names and the output's
// own name a link: the file the links lead to is never written, and the output is a file of its
// own where the link was.
TEST_F(Hostile, ALinkPlantedAtATemporaryNameOrAtTheOutputIsNotWrittenThrough) {
    AnimationSource s = test::PatternAnimation(0, 6, 4, 3);
    AdpcmState state;
    s.startClip = {EncodeAdpcm(state, test::Tone(440, 0.2, 7800)), 2};
    s.loopClip = {EncodeAdpcm(state, test::Tone(300, 0.2, 7800)), 2};
    const std::string flx = Write("a.flx", EncodeAnimation(s));
    ASSERT_EQ(Tool("frames " + flx + " --png " + Path("pictures")).code, 0);
    const std::string pictures = Path("pictures/frame000.png") + " " + Path("pictures/frame001.png");
    struct Case {
        std::string args;  // OUT stands for the output's path
        std::string output;
    };
    const Case cases[] = {
        {"pack -o OUT " + pictures, "made/out.flx"},
        {"export " + flx + " --gif OUT", "made/out.gif"},
        {"export " + flx + " --video OUT --seconds 1", "made/out.mp4"},
        {"export " + flx + " --video OUT --seconds 1", "made/out.webm"},
        {"frames " + flx + " --raw OUT", "made/out.raw"},
        {"frames " + flx + " --png " + Path("made") + " --force", "made/frame001.png"},
        {"sound " + flx + " --out " + Path("made"), "made/loop.wav"},
        {"sound " + flx + " --out " + Path("made") + " --raw", "made/start.raw"},
    };
    // An animation file, so that pack would replace it; its copy shows whether it was touched.
    const auto victimBytes = EncodeAnimation(test::PatternAnimation(0, 2, 2, 2));
    const std::string victim = Write("victim.flx", victimBytes);
    for (const Case& c : cases) {
        fs::remove_all(Path("made"));
        fs::create_directory(Path("made"));
        const fs::path output = Path(c.output);
        fs::create_symlink(victim, output);
        PlantLinks(output, victim);
        std::string args = c.args;
        if (const auto at = args.find("OUT"); at != std::string::npos) args.replace(at, 3, output.string());
        const auto r = Tool(args);
        ASSERT_EQ(r.code, 0) << args << ": " << r.err;
        EXPECT_EQ(ReadBytes(victim), victimBytes) << args;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(output))) << args;
        EXPECT_GT(fs::file_size(output), 0u) << args;
        for (const auto& entry : fs::directory_iterator(Path("made"))) {
            const std::string leaf = entry.path().filename().string();
            if (leaf.find(".part") == std::string::npos) continue;
            // Only the links planted are left, each still leading where it led.
            EXPECT_TRUE(fs::is_symlink(entry.path())) << args << ": " << leaf;
            EXPECT_EQ(fs::read_symlink(entry.path()), victim) << args << ": " << leaf;
        }
    }
}

// An export that is interrupted or told to end removes its temporary files, stops ffmpeg if it
// runs, and ends by the signal, as it would without them.
TEST_F(Hostile, AnExportStoppedBySignalLeavesNoTemporaryAndNoFfmpegRunning) {
    const std::string flx = Write("a.flx", EncodeAnimation(test::PatternAnimation(0, 1000, 1000, 2)));
    struct Case {
        std::vector<std::string> args;
        int signal;
    };
    const std::string tool = FLXTOOL_PATH;
    const Case cases[] = {
        {{tool, "export", flx, "--gif", Path("a.gif"), "--scale", "64"}, SIGINT},
        {{tool, "export", flx, "--gif", Path("a.gif"), "--scale", "64"}, SIGTERM},
        {{tool, "export", flx, "--video", Path("a.mp4"), "--scale", "2", "--seconds", "3600"}, SIGINT},
        {{tool, "export", flx, "--video", Path("a.webm"), "--scale", "2", "--seconds", "3600"}, SIGTERM},
    };
    const std::set<std::string> before = Names();
    for (const Case& c : cases) {
        std::vector<char*> argv;
        for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // Started with the signals at their defaults, whatever the test runner left ignored.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, &attributes, argv.data(), environ), 0);
        posix_spawnattr_destroy(&attributes);
        // Once the work is under way: the GIF's temporary there, or ffmpeg writing its log.
        const bool video = c.args[3] == "--video";
        bool started = false;
        for (int i = 0; i < 600 && !started; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
                const std::string leaf = entry.path().filename().string();
                started = started || (video ? leaf == "ffmpeg.log" : leaf.find(".part") != std::string::npos);
            }
        }
        EXPECT_TRUE(started) << c.args[4];
        if (video) std::this_thread::sleep_for(std::chrono::milliseconds(500));  // ffmpeg well into its work
        kill(pid, c.signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status)) << c.args[4] << ": status " << status;
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), c.signal);
        }
        EXPECT_EQ(Names(), before) << c.args[4];
        // No process is left whose command line names this test's files.
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string command = ReadText(entry.path() / "cmdline");
            EXPECT_EQ(command.find(dir_.string()), std::string::npos) << entry.path() << ": " << command;
        }
    }
}

}  // namespace
}  // namespace floxa
