// flxtool as a command-line tool is expected to behave: help and version on stdout, usage errors
// in two lines on stderr, -o by the name's ending, -q, the progress line on a terminal only,
// frames --png beside an older export, and pack's timing given as people think of it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "anim/animfile.h"
#include "tests/native/toolrun.h"
#include "tests/support/fixtures.h"

namespace floxa {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::ReadText;

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::size_t Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

class Conventions : public test::ToolTest {
protected:
    std::string Animation(const std::string& name = "a.flx") {
        AnimationSource s = test::PatternAnimation(0, 6, 4, 3);
        s.sequence = {0, 1, 2, 1};
        s.frameWait = 3;
        return Write(name, EncodeAnimation(s));
    }

    // flxtool with its stderr on a pseudo-terminal, as in a user's shell, and its stdout in a
    // file; what the terminal got comes back as `err`.
    test::ToolOutcome OnTerminal(const std::vector<std::string>& args) {
        int terminal = -1;
        const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
        if (child == 0) {
            const int out = open(Path("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            std::vector<char*> argv = {const_cast<char*>(FLXTOOL_PATH)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(FLXTOOL_PATH, argv.data());
            _exit(127);
        }
        std::string seen;
        char buffer[4096];
        for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) seen.append(buffer, got);
        close(terminal);
        int status = 0;
        waitpid(child, &status, 0);
        return {WEXITSTATUS(status), ReadText(Path("out")), seen};
    }
};

// Every form of command line a user meets first: what it exits with, which stream it speaks on,
// and its first line. A usage error is exactly that line and one pointing at the command's help.
TEST_F(Conventions, EachCommandLineAnswersOnItsStream) {
    const std::string flx = Animation();
    const std::string png = Write("a.png", {});
    struct Case {
        std::string args;
        int code;
        bool onStdout;
        std::string first;  // the first line, or its start when it ends in "..."
        std::string help = {};  // the command a usage error points at; empty for none
    };
    const Case cases[] = {
        {"--help", 0, true, "usage: flxtool info FILE ..."},
        {"-h", 0, true, "usage: flxtool info FILE ..."},
        {"--version", 0, true, "flxtool " FLOXA_VERSION},
        {"pack --help", 0, true, "usage: flxtool pack -o OUT.flx FRAME.png... ..."},
        {"export --help", 0, true, "usage: flxtool export FILE -o OUT.gif|OUT.mp4|OUT.webm|OUT.html ..."},
        {"frames --help", 0, true, "usage: flxtool frames FILE --raw OUT ..."},
        {"frames " + flx + " -h", 0, true, "usage: flxtool frames FILE --raw OUT ..."},
        {"info --help", 0, true, "usage: flxtool info FILE ..."},
        {"", 2, false, "usage: flxtool info FILE ..."},
        {"dance " + flx, 2, false, "flxtool: dance: no such command", "flxtool"},
        {"sheet --help", 0, true, "usage: flxtool sheet FILE OUT.png [--scale N]"},
        {"play --help", 0, true, "usage: flxtool play FILE [--scale N] [--seconds N] [--mute] [--position X,Y] [--on-top]"},
        {"sheet " + flx, 2, false, "flxtool: sheet takes the animation file and the PNG to write, FILE OUT.png",
         "sheet"},
        {"sheet " + flx + " " + Path("s.png") + " --scale 0", 2, false,
         "flxtool: --scale 0: the scale is a whole number from 1 to 64", "sheet"},
        {"play " + flx + " --seconds 0", 2, false, "flxtool: --seconds 0: the seconds are a whole number from 1 to 86400",
         "play"},
        {"pack -o o.flx " + png + " --sheet 0x4", 2, false,
         "flxtool: --sheet 0x4: a sheet's frames are WxH, each side a whole number above 0, such as 16x16", "pack"},
        {"--wait=6", 2, false, "flxtool: --wait=6: unknown option", "flxtool"},
        {"export " + flx + " --scale 100", 2, false, "flxtool: --scale 100: the scale is a whole number from 1 to 64",
         "export"},
        {"export --scale 100 " + flx, 2, false, "flxtool: --scale: the animation FILE comes first, then the options",
         "export"},
        {"export " + flx + " --wait=6 --gif " + Path("a.gif"), 2, false, "flxtool: --wait=6: unknown option", "export"},
        {"export " + flx, 2, false, "flxtool: export needs at least one of -o, --gif, --video, --html", "export"},
        {"export " + flx + " -o " + Path("a.png"), 2, false,
         "flxtool: -o " + Path("a.png") + ": export writes a name ending in .gif, .mp4, .webm or .html", "export"},
        {"export " + flx + " -o " + Path("a.gif") + " --gif " + Path("b.gif"), 2, false,
         "flxtool: -o " + Path("a.gif") + " and --gif " + Path("b.gif") + " name one output twice", "export"},
        {"export " + flx + " --seconds", 2, false, "flxtool: --seconds: needs a value", "export"},
        {"info", 2, false, "flxtool: info needs the animation FILE", "info"},
        {"info " + flx + " b.flx", 2, false, "flxtool: b.flx: one FILE only, then options", "info"},
        {"frames " + flx, 2, false, "flxtool: frames needs one of --raw OUT and --png DIR", "frames"},
        {"frames " + flx + " --raw x --force", 2, false, "flxtool: --force goes with --png only", "frames"},
        {"sound " + flx, 2, false, "flxtool: sound needs --out DIR", "sound"},
        {"pack " + png, 2, false, "flxtool: pack needs at least one FRAME.png", "pack"},
        {"pack -o " + Path("o.flx"), 2, false, "flxtool: pack needs at least one FRAME.png", "pack"},
        {"pack -o o.flx " + png + " --format 5", 2, false, "flxtool: --format 5: the format is 4 or 8", "pack"},
        {"pack -o o.flx " + png + " --fps 0", 2, false,
         "flxtool: --fps 0: frames a second are a number above 0 and up to 1000, such as 12 or 12.5", "pack"},
        {"pack -o o.flx " + png + " --wait 3 --delay 50", 2, false,
         "flxtool: --wait and --delay: a frame's time is given once, by one of --wait, --fps and --delay", "pack"},
        {"check " + flx, 0, true, "ok"},
        {"info " + Path("none.flx"), 1, false, "flxtool: " + Path("none.flx") + ": ..."},
        {"export " + flx + " -o " + Path("a.gif"), 0, true, Path("a.gif") + ": GIF of 6 x 4, ..."},
        {"export " + flx + " -o " + Path("a.gif") + " -q", 0, true, ""},
        {"export " + flx + " -o " + Path("a.html"), 0, true, Path("a.html") + ": page with its sound of 6 x 4, ..."},
        {"sound " + flx + " --out " + Path("clips"), 0, true, "no start clip: ..."},
        {"sound " + flx + " --out " + Path("clips") + " -q", 0, true, ""},
        {"frames " + flx + " --raw " + Path("a.raw") + " --quiet", 0, true, ""},
    };
    for (const Case& c : cases) {
        const auto r = Tool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        const std::string& spoken = c.onStdout ? r.out : r.err;
        EXPECT_TRUE((c.onStdout ? r.err : r.out).empty()) << c.args << ": " << r.out << r.err;
        const std::string first = FirstLine(spoken);
        if (c.first.ends_with("...")) {
            EXPECT_TRUE(first.starts_with(c.first.substr(0, c.first.size() - 3))) << c.args << ": " << first;
        } else {
            EXPECT_EQ(first, c.first) << c.args;
        }
        if (!c.help.empty()) {
            const std::string help = c.help == "flxtool" ? "flxtool --help" : "flxtool " + c.help + " --help";
            EXPECT_EQ(spoken.substr(spoken.find('\n') + 1), "Try '" + help + "' for the usage.\n") << c.args;
        }
    }
    EXPECT_FALSE(fs::exists(Path("o.flx")));
    EXPECT_FALSE(fs::exists(Path("b.gif")));
}

// The whole usage is the tool's help; a command's help holds its own lines and no other command's.
TEST_F(Conventions, HelpIsTheUsageOfWhatWasAsked) {
    const auto all = Tool("--help");
    for (const char* command : {"info", "check", "frames", "sound", "pack", "export"}) {
        EXPECT_NE(all.out.find(std::string("flxtool ") + command + " "), std::string::npos) << command;
    }
    const auto pack = Tool("pack --help");
    for (const char* option : {"--fps", "--delay", "--wait", "-q", "--output"}) {
        EXPECT_NE(pack.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(pack.out.find("flxtool export"), std::string::npos);
}

// An output's kind is told by its name's ending in either case, as a name from a Windows folder or
// a camera's card has it, by every command, and the writer takes the name as the command did.
TEST_F(Conventions, EveryCommandTakesTheOutputsEndingInEitherCase) {
    const std::string flx = Animation();
    ASSERT_EQ(Tool("frames " + flx + " --png " + Path("in") + " -q").code, 0);
    const std::string frames = Path("in/frame000.png") + " " + Path("in/frame001.png");
    const struct {
        std::string leaf, command;  // the command, its output's name after it
        std::size_t at;
        std::string magic;
    } cases[] = {
        {"A.GIF", "export " + flx + " --seconds 1 -q --output", 0, "GIF89a"},
        {"a.webm", "export " + flx + " --seconds 1 -q -o", 0, "\x1a\x45\xdf\xa3"},  // Matroska's EBML header
        {"B.Mp4", "export " + flx + " --seconds 1 -q -o", 4, "ftyp"},
        {"A.HTML", "export " + flx + " --seconds 1 -q -o", 0, "<!doctype html>"},
        {"B.Htm", "export " + flx + " --seconds 1 -q --html", 0, "<!doctype html>"},
        {"C.hTmL", "export " + flx + " --seconds 1 -q --gif " + Path("c.gif") + " --html", 0, "<!doctype html>"},
        {"A.PNG", "sheet " + flx, 0, "\x89PNG\r\n\x1a\n"},
        {"A.FLX", "pack " + frames + " -q -o", 0, "FLXDAT"},
        {"B.Flx", "pack " + frames + " -q --output", 0, "FLXDAT"},
    };
    for (const auto& c : cases) {
        const auto r = Tool(c.command + " " + Path(c.leaf));
        ASSERT_EQ(r.code, 0) << c.leaf << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.leaf;
        EXPECT_EQ(ReadText(Path(c.leaf)).substr(c.at, c.magic.size()), c.magic) << c.leaf;
    }
}

// frames' one single-file output, the store, is what -o names.
TEST_F(Conventions, FramesOutputIsTheStore) {
    const std::string flx = Animation();
    ASSERT_EQ(Tool("frames " + flx + " --raw " + Path("a.raw")).code, 0);
    ASSERT_EQ(Tool("frames " + flx + " -o " + Path("b.raw")).code, 0);
    ASSERT_EQ(Tool("frames " + flx + " --output " + Path("c.raw")).code, 0);
    EXPECT_EQ(ReadBytes(Path("b.raw")), ReadBytes(Path("a.raw")));
    EXPECT_EQ(ReadBytes(Path("c.raw")), ReadBytes(Path("a.raw")));
    EXPECT_FALSE(ReadBytes(Path("a.raw")).empty());
    const auto twice = Tool("frames " + flx + " --raw " + Path("d.raw") + " -o " + Path("e.raw"));
    EXPECT_EQ(twice.code, 2);
    EXPECT_EQ(FirstLine(twice.err), "flxtool: -o " + Path("e.raw") + ": names the file to write, once");
    EXPECT_FALSE(fs::exists(Path("d.raw")));
    EXPECT_FALSE(fs::exists(Path("e.raw")));
}

// An older export's frame099.png would read as one of the new frames: refused, or with --force
// removed with every other frame*.png, and nothing else in the folder touched.
TEST_F(Conventions, FramesBesideAnOlderExport) {
    const std::string flx = Animation();
    const fs::path dir = Path("frames");
    fs::create_directories(dir / "frame_folder.png");
    const std::string keep = Write("keep.png", {1, 2, 3});
    const std::string target = Write("target.png", {4, 5, 6});
    Write("frames/frame099.png", {7});
    Write("frames/notes.txt", {8});
    Write("frames/FRAME000.PNG", {9});

    const auto refused = Tool("frames " + flx + " --png " + dir.string());
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, "flxtool: " + dir.string() +
                               ": holds 3 frame*.png files already (FRAME000.PNG, ...); give --force to remove them first\n");
    EXPECT_TRUE(fs::exists(dir / "frame099.png"));
    EXPECT_FALSE(fs::exists(dir / "frame000.png"));

    // A folder of such a name is not emptied: --force stops before writing.
    const auto folder = Tool("frames " + flx + " --png " + dir.string() + " --force");
    EXPECT_EQ(folder.code, 1);
    EXPECT_EQ(folder.err, "flxtool: " + (dir / "frame_folder.png").string() + ": is a folder, which --force does not remove\n");
    fs::remove(dir / "frame_folder.png");

    fs::create_symlink(target, dir / "frame050.png");
    const auto forced = Tool("frames " + flx + " --png " + dir.string() + " --force -q");
    ASSERT_EQ(forced.code, 0) << forced.err;
    EXPECT_EQ(forced.out, "");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"frame000.png", "frame001.png", "frame002.png", "notes.txt"}));
    EXPECT_EQ(ReadBytes(target), (std::vector<std::uint8_t>{4, 5, 6}));  // the link went, not what it led to
    EXPECT_EQ(ReadBytes(keep), (std::vector<std::uint8_t>{1, 2, 3}));

    // The same folder again is the older export now.
    EXPECT_EQ(Tool("frames " + flx + " --png " + dir.string()).code, 1);
}

// --fps and --delay are the nearest wait, 17 ms a unit and a wait of 0 at the timer's 10 ms; pack
// says which it chose, and the file holds it.
TEST_F(Conventions, PackTurnsFramesASecondAndDelaysIntoTheNearestWait) {
    const std::string flx = Animation();
    ASSERT_EQ(Tool("frames " + flx + " --png " + Path("in") + " -q").code, 0);
    const std::string frames = Path("in/frame000.png") + " " + Path("in/frame001.png");
    const struct {
        std::string timing;
        std::uint16_t wait;
        std::string said;
    } cases[] = {
        {"--delay 200", 12, "--delay 200: wait 12, a frame every 204 ms (4.9 a second)"},
        {"--fps 12", 5, "--fps 12: wait 5, a frame every 85 ms (11.8 a second)"},
        {"--fps 12.5", 5, "--fps 12.5: wait 5, a frame every 85 ms (11.8 a second)"},
        {"--fps 60", 1, "--fps 60: wait 1, a frame every 17 ms (58.8 a second)"},
        {"--fps 100", 0, "--fps 100: wait 0, a frame every 10 ms (100.0 a second)"},
        {"--delay 25", 1, "--delay 25: wait 1, a frame every 17 ms (58.8 a second)"},
        {"--delay 13", 0, "--delay 13: wait 0, a frame every 10 ms (100.0 a second)"},
        {"--delay 0", 0, "--delay 0: wait 0, a frame every 10 ms (100.0 a second)"},
        {"--delay 1114095", 65535, "--delay 1114095: wait 65535, a frame every 1114095 ms (0.0 a second)"},
        {"--wait 7", 7, ""},
    };
    for (const auto& c : cases) {
        const auto r = Tool("pack -o " + Path("o.flx") + " " + frames + " " + c.timing);
        ASSERT_EQ(r.code, 0) << c.timing << ": " << r.err;
        EXPECT_EQ(r.out.find("--"), c.said.empty() ? std::string::npos : 0) << r.out;
        if (!c.said.empty()) {
            EXPECT_EQ(FirstLine(r.out), c.said);
        }
        EXPECT_NE(r.out.find(", wait " + std::to_string(c.wait) + "\n"), std::string::npos) << r.out;
        const auto header = ParseAnimationHeader(ReadBytes(Path("o.flx")));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->frameWait, c.wait) << c.timing;
    }
}

// On a terminal long work draws one line that it redraws and wipes at the end, before what the
// command says; in a file, or with -q, there is no such line.
TEST_F(Conventions, ProgressOnATerminalOnly) {
    const std::string flx = Animation();
    const auto video = OnTerminal({"export", flx, "-o", Path("a.mp4"), "--seconds", "2"});
    ASSERT_EQ(video.code, 0) << video.err;
    EXPECT_TRUE(video.err.starts_with("\rwriting the video: 0%")) << video.err;
    EXPECT_GE(std::count(video.err.begin(), video.err.end(), '\r'), 10) << video.err;  // redrawn as it goes
    EXPECT_TRUE(video.err.ends_with("\r\033[K")) << video.err;  // wiped, no line left behind
    EXPECT_EQ(Lines(video.err), 0u);
    EXPECT_TRUE(video.out.starts_with(Path("a.mp4") + ": video with its sound of 6 x 4, ")) << video.out;
    const auto gif = OnTerminal({"export", flx, "-o", Path("a.gif"), "--seconds", "60"});
    ASSERT_EQ(gif.code, 0) << gif.err;
    EXPECT_TRUE(gif.err.starts_with("\rwriting the GIF: 0%")) << gif.err;
    EXPECT_TRUE(gif.err.ends_with("\r\033[K")) << gif.err;

    // pack of many frames, equally talkative.
    ASSERT_EQ(Tool("frames " + flx + " --png " + Path("in") + " -q").code, 0);
    std::vector<std::string> pack = {"pack", "-o", Path("o.flx")};
    for (int i = 0; i < 40; ++i) pack.push_back(Path("in/frame00" + std::to_string(i % 3) + ".png"));
    const auto packed = OnTerminal(pack);
    ASSERT_EQ(packed.code, 0) << packed.err;
    EXPECT_TRUE(packed.err.starts_with("\rreading the frames: 0%")) << packed.err;
    EXPECT_TRUE(packed.err.ends_with("\r\033[K")) << packed.err;
    EXPECT_TRUE(packed.out.starts_with(Path("o.flx") + ": ")) << packed.out;

    std::vector<std::string> quietly = pack;
    quietly.push_back("-q");
    const auto quiet = OnTerminal(quietly);
    EXPECT_EQ(quiet.code, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, "");

    // Errors still come, without a progress line before them.
    const auto failed = OnTerminal({"export", flx, "-o", Path("no/such/a.gif"), "-q"});
    EXPECT_EQ(failed.code, 1);
    EXPECT_TRUE(failed.err.starts_with("flxtool: " + Path("no/such/a.gif") + ": ")) << failed.err;

    const auto logged = Tool("export " + flx + " -o " + Path("b.mp4") + " --seconds 2");
    EXPECT_EQ(logged.code, 0);
    EXPECT_EQ(logged.err, "");
}

}  // namespace
}  // namespace floxa
