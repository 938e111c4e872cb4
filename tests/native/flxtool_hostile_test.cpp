// flxtool against hostile input: pictures and exports that cannot fit, links planted where it
// writes, and signals in the middle of an export. Each run is the real flxtool, as a user starts it.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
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

// A 16-bit mono WAV of `samples` at 8000 Hz written a block at a time, as no test holds it whole.
std::string LongWav(const std::string& path, std::uint32_t samples) {
    std::ofstream out(path, std::ios::binary);
    const auto le = [&](std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i) out.put(static_cast<char>(v >> (8 * i)));
    };
    out.write("RIFF", 4), le(36 + 2 * samples, 4), out.write("WAVEfmt ", 8), le(16, 4), le(1, 2), le(1, 2);
    le(8000, 4), le(16000, 4), le(2, 2), le(16, 2), out.write("data", 4), le(2 * samples, 4);
    std::vector<char> block(2 * 8000);
    for (std::size_t i = 0; i < 8000; ++i) {
        const auto v = static_cast<std::int16_t>(8000 * std::sin(i * 0.05));
        block[2 * i] = static_cast<char>(v & 0xFF), block[2 * i + 1] = static_cast<char>(v >> 8);
    }
    for (std::uint32_t at = 0; at < samples; at += 8000) out.write(block.data(), 2 * std::min<std::uint32_t>(8000, samples - at));
    return path;
}

// pack holds what it keeps, not what it reads: many large full-colour pictures, a GIF of a huge
// screen, a huge sheet and a sound longer than the memory allowed pack within a limit that holding
// their inputs would pass, and where memory runs out the end is one line and status 1, never a
// signal (the quantizer's threads included).
TEST_F(Hostile, PackHoldsWhatItKeepsAndEndsInOneLineWhereMemoryRunsOut) {
    if (kUnderAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more address space than the limits allow";
    // 40 pictures of 1000 x 1000 in 17 colours, each one pixel apart from the others: 120 MB as
    // read, 20 MB as stored after quantizing.
    std::string pictures;
    for (std::uint32_t n = 0; n < 40; ++n) {
        const std::string name = Path("p" + std::to_string(n) + ".png");
        const auto png = test::PngOfRows({1000, 1000, 8, 2, {}}, [&](std::uint32_t y, std::span<std::uint8_t> row) {
            for (std::uint32_t x = 0; x < 1000; ++x) {
                const std::uint32_t c = y == n && x == n ? 16 : (x / 60 + y / 60) % 16;
                row[3 * x] = static_cast<std::uint8_t>(c * 15), row[3 * x + 1] = static_cast<std::uint8_t>(c * 40);
                row[3 * x + 2] = static_cast<std::uint8_t>(255 - c * 13);
            }
        });
        ASSERT_TRUE(test::WritePng(name, png));
        pictures += " " + name;
    }
    // Ten 1 x 1 pictures, each somewhere else, on a screen of 10000 x 10000.
    std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 0x10, 0x27, 0x10, 0x27, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    for (std::uint8_t n = 0; n < 10; ++n) {
        gif.insert(gif.end(), {0x21, 0xF9, 4, 0, 10, 0, 0, 0, 0x2C, static_cast<std::uint8_t>(37 * n), 0,
                               static_cast<std::uint8_t>(53 * n), 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0});
    }
    gif.push_back(0x3B);
    const std::string screen = Write("screen.gif", gif);
    const std::string sheet = Square("sheet.png", 4096, 0);
    const std::string wav = LongWav(Path("long.wav"), 60'000'000);  // 120 MB, 2 hours
    const std::string one = Square("one.png", 8, 0x55);
    const std::string out = Path("out.flx");
    struct Case {
        std::string args;
        std::uint64_t kib;
        std::string said;  // the start of standard output, or of the one line on standard error
        bool packs;
    };
    const Case cases[] = {
        {pictures, 600 * kMiB, "quantized 17 colours to 16 (without dithering)\n" + out + ": 40 frames of 1000 x 1000", true},
        {pictures, 30 * kMiB, "flxtool: ", false},
        {pictures, 100 * kMiB, "", false},  // whichever end, one line or the file
        {"--sheet 1x1 " + sheet, 256 * kMiB,
         "flxtool: " + sheet + ": holds 16777216 frames of 1 x 1, more than the 65535 a sequence holds; give "
                               "--sequence to choose among them", false},
        {"--sheet 1x1 " + sheet + " --sequence 0,1", 256 * kMiB, sheet + ": 16777216 frames of 1 x 1, 4096 to a row\n", true},
        {one + " --start-sound " + wav, 160 * kMiB, "start: 8000 Hz, 1 channel -> 7800 Hz mono (rateCode 2), 58500000 samples\n", true},
        {one + " --start-sound " + wav, 60 * kMiB, "flxtool: ", false},
        // 500 MB of frames, each told by what it changes while it is held.
        {screen, 1024 * kMiB,
         screen + ": plays once, then the animation stays on its last picture\n" + out + ": 10 frames of 10000 x 10000, 4-bit", true},
    };
    for (const Case& c : cases) {
        fs::remove(out);
        const auto r = Limited(c.kib, "pack -o " + out + " " + c.args);
        const std::string what = c.args.substr(0, 60) + " under " + std::to_string(c.kib) + " KiB";
        ASSERT_TRUE(r.code == 0 || r.code == 1) << what << ": status " << r.code << " " << r.err;
        if (r.code == 1) {
            EXPECT_EQ(r.err.rfind("flxtool: ", 0), 0u) << what << ": " << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
            EXPECT_FALSE(fs::exists(out)) << what;
        } else {
            EXPECT_EQ(ReadText(out).compare(0, 6, "FLXDAT"), 0) << what;
        }
        if (c.said.empty()) continue;
        EXPECT_EQ(r.code, c.packs ? 0 : 1) << what << ": " << r.err;
        EXPECT_EQ((c.packs ? r.out : r.err).rfind(c.said, 0), 0u) << what << ": " << r.out << r.err;
    }
}

// A disk that fills (here a limit on file size) as frames or sound write the first file into a
// folder they made: one line, status 1, and no folder made is left behind; a folder that was there
// stays, with what it held.
TEST_F(Hostile, AFullDiskLeavesNothingOfTheFoldersFramesAndSoundMade) {
    AnimationSource s = test::PatternAnimation(0, 64, 64, 3);
    AdpcmState state;
    s.startClip = {EncodeAdpcm(state, test::Tone(440, 0.5, 7800)), 2};
    s.loopClip = {EncodeAdpcm(state, test::Tone(300, 0.5, 7800)), 2};
    const std::string flx = Write("a.flx", EncodeAnimation(s));
    fs::create_directory(Path("kept"));
    Write("kept/notes.txt", {'h', 'i'});
    const std::string full = "ulimit -f 2 && trap '' XFSZ &&";
    const std::pair<std::string, std::string> cases[] = {
        {"frames " + flx + " --png " + Path("new/deeper") + " --scale 8", "new"},
        {"sound " + flx + " --out " + Path("made/here"), "made"},
        {"frames " + flx + " --png " + Path("kept") + " --scale 8", ""},
        {"sound " + flx + " --out " + Path("kept"), ""},
    };
    for (const auto& [args, made] : cases) {
        const auto r = Tool(args, full);
        EXPECT_EQ(r.code, 1) << args << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        if (!made.empty()) {
            EXPECT_FALSE(fs::exists(Path(made))) << args;
        }
        EXPECT_EQ(Names(), (std::set<std::string>{"a.flx", "kept", "kept/notes.txt"})) << args;
    }
    // With room, the same commands write there.
    EXPECT_EQ(Tool("frames " + flx + " --png " + Path("new/deeper") + " -q").code, 0);
    EXPECT_TRUE(fs::exists(Path("new/deeper/frame000.png")));
    EXPECT_EQ(Tool("sound " + flx + " --out " + Path("made/here") + " -q").code, 0);
    EXPECT_TRUE(fs::exists(Path("made/here/loop.wav")));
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
