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
// and its first line. A usage error is exactly that line and one pointing at the command's help;
// each refusal says what to do instead.
TEST_F(Conventions, EachCommandLineAnswersOnItsStream) {
    const std::string flx = Animation();
    const std::string png = Write("a.png", {});
    const std::string gif = Path("a.gif");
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
        {"help", 0, true, "usage: flxtool info FILE ..."},
        {"--version", 0, true, "flxtool " FLOXA_VERSION},
        {"pack --help", 0, true, "usage: flxtool pack -o OUT.flx FRAME.png... ..."},
        {"export --help", 0, true, "usage: flxtool export FILE -o OUT.gif|OUT.mp4|OUT.webm|OUT.html ..."},
        {"help export", 0, true, "usage: flxtool export FILE -o OUT.gif|OUT.mp4|OUT.webm|OUT.html ..."},
        {"frames --help", 0, true, "usage: flxtool frames FILE -o OUT"},
        {"frames " + flx + " -h", 0, true, "usage: flxtool frames FILE -o OUT"},
        {"info --help", 0, true, "usage: flxtool info FILE ..."},
        {"", 2, false, "usage: flxtool info FILE ..."},
        {"dance " + flx, 2, false, "flxtool: dance: no such command", "flxtool"},
        {"help dance", 2, false, "flxtool: dance: no such command", "flxtool"},
        {"help info export", 2, false, "flxtool: export: help tells of one command at a time", "flxtool"},
        {"sheet --help", 0, true, "usage: flxtool sheet FILE -o OUT.png [--scale N] [-q]"},
        {"play --help", 0, true, "usage: flxtool play FILE [--scale N] [--seconds N] [--mute] [--position X,Y] [--on-top]"},
        {"sheet " + flx, 2, false, "flxtool: sheet needs the PNG to write: -o OUT.png", "sheet"},
        {"sheet -o " + Path("s.png"), 2, false, "flxtool: sheet needs the animation FILE", "sheet"},
        {"sheet " + flx + " " + Path("s.png") + " " + Path("t.png"), 2, false,
         "flxtool: " + Path("t.png") + ": sheet reads one FILE and writes one PNG", "sheet"},
        {"sheet " + flx + " " + Path("s.png") + " --scale 0", 2, false,
         "flxtool: --scale 0: the scale is a whole number from 1 to 64", "sheet"},
        {"play " + flx + " --seconds 0", 2, false, "flxtool: --seconds 0: the seconds are a whole number from 1 to 86400",
         "play"},
        {"play " + flx + " " + flx, 2, false, "flxtool: " + flx + ": play reads one FILE; give it one at a time", "play"},
        {"pack -o o.flx " + png + " --sheet 0x4", 2, false,
         "flxtool: --sheet 0x4: a sheet's frames are WxH, each side a whole number above 0, such as 16x16", "pack"},
        {"pack -o o.flx " + png + " --sheet=0x4", 2, false,
         "flxtool: --sheet=0x4: a sheet's frames are WxH, each side a whole number above 0, such as 16x16", "pack"},
        {"--wait=6", 2, false, "flxtool: --wait=6: unknown option", "flxtool"},
        {"export " + flx + " --scale 100", 2, false, "flxtool: --scale 100: the scale is a whole number from 1 to 64",
         "export"},
        {"export --scale=100 " + flx, 2, false, "flxtool: --scale=100: the scale is a whole number from 1 to 64", "export"},
        {"export " + flx + " --wait=6 --gif " + gif, 2, false, "flxtool: --wait=6: unknown option", "export"},
        {"export " + flx + " -q=1 --gif " + gif, 2, false, "flxtool: -q=1: unknown option", "export"},
        {"export " + flx + " --quiet=yes --gif " + gif, 2, false, "flxtool: --quiet=yes: --quiet takes no value", "export"},
        {"export " + flx, 2, false, "flxtool: export needs the file to write: -o OUT.gif, OUT.mp4, OUT.webm or OUT.html",
         "export"},
        {"export " + flx + " " + gif, 2, false,
         "flxtool: " + gif + ": export reads one FILE; to write " + gif + ", name it with -o " + gif, "export"},
        {"export " + flx + " -o " + Path("a.png"), 2, false,
         "flxtool: -o " + Path("a.png") + ": export writes a name ending in .gif, .mp4, .webm or .html", "export"},
        {"export " + flx + " -o " + gif + " --gif " + Path("b.gif"), 2, false,
         "flxtool: -o " + gif + " and --gif " + Path("b.gif") + " name one output twice", "export"},
        {"export " + flx + " -o " + gif + " --output=" + Path("b.gif"), 2, false,
         "flxtool: --output=" + Path("b.gif") + ": the output is named once, and not empty", "export"},
        {"export " + flx + " --gif=", 2, false, "flxtool: --gif=: names the GIF to write", "export"},
        {"export " + flx + " --seconds", 2, false, "flxtool: --seconds: needs a value: --seconds N", "export"},
        {"export " + flx + " --gif " + gif + " --output", 2, false, "flxtool: --output: needs a value: --output OUT", "export"},
        {"info", 2, false, "flxtool: info needs the animation FILE", "info"},
        {"info --", 2, false, "flxtool: info needs the animation FILE", "info"},
        {"info " + flx + " b.flx", 2, false, "flxtool: b.flx: info reads one FILE; give it one at a time", "info"},
        {"info -- --help", 1, false, "flxtool: --help: cannot be read: No such file or directory"},
        {"frames " + flx, 2, false, "flxtool: frames needs what to write: -o OUT for the frame store, --png DIR for pictures",
         "frames"},
        {"frames " + flx + " -o x --png d", 2, false, "flxtool: -o and --png: frames writes one of them at a time", "frames"},
        {"frames " + flx + " --raw x --force", 2, false, "flxtool: --force goes with --png only", "frames"},
        {"sound " + flx, 2, false, "flxtool: sound needs the folder to write in: -o DIR", "sound"},
        {"sound " + flx + " " + Path("clips"), 2, false,
         "flxtool: " + Path("clips") + ": sound reads one FILE; to write " + Path("clips") + ", name it with -o " + Path("clips"),
         "sound"},
        // The first name is the output only when it is one; a picture there means -o was forgotten.
        {"pack " + png, 2, false, "flxtool: pack needs the file to write: -o OUT.flx", "pack"},
        {"pack " + png + " " + Path("b.png"), 2, false, "flxtool: pack needs the file to write: -o OUT.flx", "pack"},
        {"pack -o " + Path("o.flx"), 2, false,
         "flxtool: pack needs the pictures to make " + Path("o.flx") + " of: FRAME.png..., IN.gif or --sheet WxH SHEET.png",
         "pack"},
        {"pack " + Path("o.flx"), 2, false,
         "flxtool: pack needs the pictures to make " + Path("o.flx") + " of: FRAME.png..., IN.gif or --sheet WxH SHEET.png",
         "pack"},
        {"pack -o o.flx " + png + " --format 5", 2, false, "flxtool: --format 5: the format is 4 or 8", "pack"},
        {"pack -o o.flx " + png + " --fps 0", 2, false,
         "flxtool: --fps 0: frames a second are a number above 0 and up to 1000, such as 12 or 12.5", "pack"},
        {"pack -o o.flx " + png + " --wait 3 --delay=50", 2, false,
         "flxtool: --wait and --delay: a frame's time is given once, by one of --wait, --fps and --delay", "pack"},
        {"check " + flx, 0, true, "ok"},
        {"info " + Path("none.flx"), 1, false, "flxtool: " + Path("none.flx") + ": ..."},
        {"info " + png, 1, false, "flxtool: " + png + ": refused: ..."},
        {"export " + flx + " -o " + gif, 0, true, gif + ": GIF of 96 x 64, ..."},
        {"export " + flx + " -o " + gif + " -q", 0, true, ""},
        {"export --scale=4 -o " + Path("demo.gif") + " " FLOXA_DEMO_FLX, 0, true, Path("demo.gif") + ": GIF of 160 x 160, ..."},
        {"export " + flx + " -o " + Path("a.html"), 0, true, Path("a.html") + ": page with its sound of 96 x 64, ..."},
        {"sound " + flx + " --out " + Path("clips"), 0, true, "no start clip: ..."},
        {"sound " + flx + " --out " + Path("clips") + " -q", 0, true, ""},
        {"frames " + flx + " --raw " + Path("a.raw") + " --quiet", 0, true, ""},
        {"sheet " + flx + " " + Path("s.png") + " --quiet", 0, true, ""},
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
    EXPECT_FALSE(fs::exists(Path("t.png")));
}

// A file that is what animations are made of, refused by a command that reads animations, is
// named for what it is with the pack command that takes it, whatever its name ends in.
TEST_F(Conventions, APictureOrASoundGivenForAnAnimationPointsAtPack) {
    const std::string flx = Animation();
    ASSERT_EQ(Tool("export " + flx + " -o " + Path("a.gif") + " -q").code, 0);
    ASSERT_EQ(Tool("sheet " + flx + " -o " + Path("a.png") + " -q").code, 0);
    fs::copy_file(Path("a.gif"), Path("ball.flx"));
    std::vector<std::uint8_t> wav = {'R', 'I', 'F', 'F', 200, 0, 0, 0, 'W', 'A', 'V', 'E'};
    wav.resize(208, 0x80);
    const std::string sound = Write("beep.wav", wav);
    const struct {
        std::string args, name, hint;
    } cases[] = {
        {"info " + Path("a.gif"), Path("a.gif"), "it is a GIF, which pack makes an animation of: flxtool pack -o OUT.flx IN.gif"},
        {"export " + Path("ball.flx") + " -o " + Path("b.gif"), Path("ball.flx"),
         "it is a GIF, which pack makes an animation of: flxtool pack -o OUT.flx IN.gif"},
        {"frames " + Path("a.png") + " --png " + Path("f"), Path("a.png"),
         "it is a PNG picture, which pack makes an animation of: flxtool pack -o OUT.flx FRAME.png..."},
        {"sound " + sound + " -o " + Path("c"), sound,
         "it is a WAV sound, which pack puts in an animation: flxtool pack -o OUT.flx FRAME.png... --loop-sound IN.wav"},
    };
    for (const auto& c : cases) {
        const auto r = Tool(c.args);
        EXPECT_EQ(r.code, 1) << c.args;
        EXPECT_TRUE(r.err.starts_with("flxtool: " + c.name + ": refused: ")) << r.err;
        EXPECT_TRUE(r.err.ends_with("; " + c.hint + "\n")) << r.err;
        EXPECT_EQ(Lines(r.err), 1u) << r.err;
    }
    EXPECT_FALSE(fs::exists(Path("b.gif")));
}

// One command line in each of the forms git's and ffmpeg's users write: options before and after
// the FILE, "=" and a word of its own for a value, "--" before the operands, -q anywhere. Each
// form writes what the first one does, byte for byte, and says it as the first one does.
TEST_F(Conventions, EveryFormOfACommandLineDoesTheSame) {
    AnimationSource sounding = test::PatternAnimation(0, 6, 4, 3);
    sounding.startClip = {{1, 2, 3, 4, 5, 6, 7, 8}, 2};
    const std::string flx = Write("a.flx", EncodeAnimation(sounding));
    ASSERT_EQ(Tool("frames " + flx + " --png " + Path("in") + " -q").code, 0);
    const std::string a = Path("in/frame000.png"), b = Path("in/frame001.png");
    const struct {
        std::string out;  // what each form writes, a file or a folder, "" for info
        std::vector<std::string> forms;  // OUT stands for a name of its own for each form
        bool quiet = false;  // the forms after the first say nothing
    } commands[] = {
        {"x.gif",
         {"export " + flx + " -o OUT --scale 2", "export -o OUT " + flx + " --scale 2", "export --scale=2 -o OUT " + flx,
          "export --output=OUT --scale 2 " + flx, "export --scale 2 --gif OUT -- " + flx, "export --gif=OUT " + flx + " --scale=2"}},
        {"y.gif", {"export " + flx + " -o OUT", "export -q " + flx + " -o OUT", "export -o OUT --quiet " + flx}, true},
        {"s.png",
         {"sheet " + flx + " OUT", "sheet " + flx + " -o OUT", "sheet -o OUT " + flx, "sheet --output=OUT --scale=1 -- " + flx,
          "sheet --scale 1 " + flx + " OUT"}},
        {"st.raw", {"frames " + flx + " --raw OUT", "frames -o OUT " + flx, "frames --raw=OUT " + flx, "frames --output OUT -- " + flx}},
        {"clips", {"sound " + flx + " --out OUT --raw", "sound -o OUT --raw " + flx, "sound --raw --out=OUT " + flx}},
        {"o.flx",
         {"pack -o OUT " + a + " " + b + " --wait 3", "pack " + a + " --wait=3 -o OUT " + b, "pack OUT " + a + " " + b + " --wait 3",
          "pack --wait 3 --output=OUT -- " + a + " " + b}},
        {"q.flx", {"pack -o OUT " + a + " " + b, "pack -q -o OUT " + a + " " + b, "pack " + a + " " + b + " --quiet -o OUT"}, true},
        {"", {"info " + flx, "info -- " + flx}},
    };
    for (const auto& command : commands) {
        std::string firstOut;
        std::vector<std::uint8_t> firstBytes;
        for (std::size_t n = 0; n < command.forms.size(); ++n) {
            std::string args = command.forms[n];
            const std::string out = Path(std::to_string(n) + "_" + command.out);
            if (const std::size_t at = args.find("OUT"); at != std::string::npos) args.replace(at, 3, out);
            const auto r = Tool(args);
            ASSERT_EQ(r.code, 0) << args << ": " << r.err;
            EXPECT_EQ(r.err, "") << args;
            std::string said = r.out;
            for (std::size_t at; (at = said.find(out)) != std::string::npos;) said.replace(at, out.size(), "OUT");
            const auto bytes = command.out.empty() ? std::vector<std::uint8_t>{}
                               : fs::is_directory(out)  ? ReadBytes(out + "/start.raw")
                                                        : ReadBytes(out);
            if (n == 0) {
                firstOut = said;
                firstBytes = bytes;
                EXPECT_FALSE(said.empty()) << args;
                continue;
            }
            EXPECT_EQ(said, command.quiet ? "" : firstOut) << args;
            EXPECT_TRUE(bytes == firstBytes) << args;
        }
    }
}

// A command's help is the same however it is asked for, even beside a wrong option; it has one
// line for each option, and no other command's lines.
TEST_F(Conventions, HelpIsTheSameHoweverAskedWithALineForEachOption) {
    const std::string flx = Animation();
    const struct {
        std::string command;
        std::vector<std::string> options;  // each has its line, beginning with it
    } cases[] = {
        {"info", {}},
        {"check", {}},
        {"frames", {"-o, --output, --raw OUT", "--png DIR", "--scale N", "--force", "-q, --quiet"}},
        {"sheet", {"-o, --output OUT.png", "--scale N", "-q, --quiet"}},
        {"sound", {"-o, --output, --out DIR", "--device-accepts RATE,...", "--raw", "-q, --quiet"}},
        {"pack", {"-o, --output OUT.flx", "--sequence", "--loop-start N", "--wait N", "--fps N", "--delay MS", "--sheet WxH", "--loop-tag T",
                  "--start-sound", "--loop-sound", "--end-sound", "--format", "--dither", "-q, --quiet"}},
        {"export", {"-o, --output OUT", "--gif OUT.gif", "--video", "--html", "--scale N", "--seconds N", "-q, --quiet"}},
        {"play", {"--scale N", "--seconds N", "--mute", "--position X,Y", "--on-top"}},
    };
    for (const auto& c : cases) {
        const auto asked = Tool(c.command + " --help");
        ASSERT_EQ(asked.code, 0) << c.command;
        EXPECT_EQ(asked.err, "");
        for (const std::string& other : {"help " + c.command, c.command + " -h", c.command + " " + flx + " --help",
                                         c.command + " --scale 100 --loud -h", c.command + " --scale=0 --help"}) {
            const auto r = Tool(other);
            EXPECT_EQ(r.code, 0) << other;
            EXPECT_EQ(r.out, asked.out) << other;
            EXPECT_EQ(r.err, "") << other;
        }
        const std::string& text = asked.out;
        const std::size_t options = text.find("\noptions:\n");
        ASSERT_NE(options, std::string::npos) << text;
        std::vector<std::string> lines;
        for (std::size_t at = options + 10; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        ASSERT_EQ(lines.size(), c.options.size() + 1) << text;
        for (std::size_t n = 0; n < c.options.size(); ++n) {
            EXPECT_TRUE(lines[n].starts_with("  " + c.options[n])) << c.command << ": " << lines[n];
        }
        for (const std::string& line : lines) {
            EXPECT_LE(line.size(), 100u) << line;
            // Each line names the option and says what it does.
            EXPECT_NE(line.find_first_not_of(' ', line.find("  ", 2)), std::string::npos) << line;
        }
        EXPECT_TRUE(lines.back().starts_with("  -h, --help ")) << text;
        for (const char* command : {"info", "check", "frames", "sheet", "sound", "pack", "export", "play"}) {
            if (command == c.command) continue;
            EXPECT_EQ(text.find(std::string("flxtool ") + command + " "), std::string::npos) << c.command << " names " << command;
        }
    }
}

// What every command that writes says of it, unless -q: the name it wrote first, then what that
// holds.
TEST_F(Conventions, EveryWritingCommandSaysWhatItWrote) {
    const std::string flx = Animation();
    const struct {
        std::string args, said;
    } cases[] = {
        {"sheet " + flx + " -o " + Path("s.png"), Path("s.png") + ": contact sheet of ..."},
        {"frames " + flx + " -o " + Path("a.raw"), Path("a.raw") + ": frame store of 3 frames of 6 x 4, 96 bytes"},
        {"frames " + flx + " --png " + Path("png"),
         Path("png") + ": 3 frames of 6 x 4 as frame000.png to frame002.png; to pack them again: --sequence 0,1,2,1 "
                       "--loop-start 0 --wait 3"},
        {"export " + flx + " -o " + Path("a.gif") + " --scale 1", Path("a.gif") + ": GIF of 6 x 4, ..."},
        {"frames " + Write("one.flx", EncodeAnimation(test::PatternAnimation(1, 5, 2, 1))) + " --png " + Path("one") + " --scale 2",
         Path("one") + ": 2 frames of 10 x 4 as frame000.png to frame001.png; to pack them again: --sequence 0 --loop-start 0 "
                       "--wait 1"},  // one picture named, two stored, as the programs store them
        {"pack -o " + Path("a.flx") + " " + Path("png/frame000.png"), Path("a.flx") + ": ..."},
    };
    for (const auto& c : cases) {
        const auto r = Tool(c.args);
        ASSERT_EQ(r.code, 0) << c.args << ": " << r.err;
        const std::string first = FirstLine(r.out);
        if (c.said.ends_with("...")) {
            EXPECT_TRUE(first.starts_with(c.said.substr(0, c.said.size() - 3))) << first;
        } else {
            EXPECT_EQ(first, c.said);
        }
        EXPECT_EQ(r.err, "");
    }
    // What it says is what it wrote: the PNG's own size and length.
    const auto sheet = Tool("sheet " + flx + " -o " + Path("s.png"));
    const auto png = ReadBytes(Path("s.png"));
    ASSERT_GE(png.size(), 24u);
    const auto be32 = [&](std::size_t at) { return png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]; };
    EXPECT_EQ(sheet.out, Path("s.png") + ": contact sheet of " + std::to_string(be32(16)) + " x " + std::to_string(be32(20)) +
                             ", " + std::to_string(png.size()) + " bytes\n");
}

// An export is as large as people look at by default: the smallest factor that takes the longer
// side to 240 pixels, at most 16; --scale 1 keeps the stored size. The sizes are read from the
// files, the GIF's by its header and the video's by ffprobe.
TEST_F(Conventions, ExportsAreOfASizePeopleLookAtUnlessAskedOtherwise) {
    const auto gifSize = [](const std::string& path) {
        const auto gif = ReadBytes(path);
        return gif.size() < 10 ? std::pair{0, 0} : std::pair{gif[6] | gif[7] << 8, gif[8] | gif[9] << 8};
    };
    const auto videoSize = [&](const std::string& path) {
        const auto probe = Run("ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 " + path);
        const std::size_t comma = probe.out.find(',');
        return comma == std::string::npos ? std::pair{0, 0}
                                          : std::pair{std::stoi(probe.out.substr(0, comma)), std::stoi(probe.out.substr(comma + 1))};
    };
    const struct {
        int width, height;
        std::string options;
        int shownWidth, shownHeight;
    } cases[] = {
        {40, 40, "", 240, 240},   // the demo's size
        {32, 32, "", 256, 256},   // a ball
        {6, 4, "", 96, 64},       // as large as 16 makes it
        {7, 7, "", 112, 112},
        {8, 3, "", 128, 48},
        {250, 3, "", 250, 3},     // long enough already
        {3, 300, "", 3, 300},
        {120, 7, "", 240, 14},
        {40, 40, "--scale 1", 40, 40},
        {40, 40, "--scale=3", 120, 120},
    };
    for (const auto& c : cases) {
        const std::string flx = Write("a.flx", EncodeAnimation(test::PatternAnimation(0, c.width, c.height, 2)));
        const std::string gif = Path("a.gif");
        const auto r = Tool("export " + flx + " -o " + gif + " " + c.options);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(gifSize(gif), std::pair(c.shownWidth, c.shownHeight)) << c.width << " x " << c.height << " " << c.options;
        const std::string said = gif + ": GIF of " + std::to_string(c.shownWidth) + " x " + std::to_string(c.shownHeight) + ", " +
                                 std::to_string(fs::file_size(gif)) + " bytes\n";
        // Under 128 pixels by default, one line more says so; asked for, the size is as asked.
        const bool small = c.options.empty() && std::max(c.shownWidth, c.shownHeight) < 128;
        EXPECT_EQ(r.out, said + (small ? flx + ": exported at " + std::to_string(c.shownWidth) + " x " +
                                             std::to_string(c.shownHeight) +
                                             ", as the default grows a pixel at most 16 times; --scale N grows it up to 64\n"
                                       : ""));
    }
    // A video of the ball, where 4:2:0 sampling at 32 x 32 would smear each pixel's colour into
    // its neighbours'.
    const std::string ball = Write("ball.flx", EncodeAnimation(test::PatternAnimation(1, 32, 32, 2)));
    ASSERT_EQ(Tool("export " + ball + " -o " + Path("ball.mp4") + " --seconds 1 -q").code, 0);
    EXPECT_EQ(videoSize(Path("ball.mp4")), std::pair(256, 256));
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
        {"A.PNG", "sheet -q " + flx, 0, "\x89PNG\r\n\x1a\n"},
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
    EXPECT_TRUE(video.out.starts_with(Path("a.mp4") + ": video with its sound of 96 x 64, ")) << video.out;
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
