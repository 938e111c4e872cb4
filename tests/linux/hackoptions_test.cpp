// floxa-troupe's command line: what XScreenSaver's dialog passes, and where the hack draws.
#include <gtest/gtest.h>

#include <vector>

#include "xhack/options.h"

namespace floxa::xhack {
namespace {

// One command line with the outcome it must give. The fields after `ok` are compared only when
// `ok` is true, so a refused row fills them with placeholders.
struct Case {
    // The arguments without the program name, which Read puts in front.
    std::vector<const char*> args;
    // The text of $XSCREENSAVER_WINDOW, handed over directly so that no row depends on the
    // environment the test runs in. Null means unset, which is distinct from set but empty.
    const char* screensaverWindow;
    bool ok;
    Target target;
    // 0 unless the target is Target::Window.
    std::uint32_t window;
    // A row that gives neither option expects the defaults, 1 figure and a wait of 0.
    std::int32_t count, wait;
    // The sound expected, not whether --sound was given: with 0x200f02 both as the argument and in
    // the variable, --sound still yields false.
    bool sound;
    // Empty when no --file is given; an empty name after --file is refused, so the two cannot be
    // confused.
    const char* file;
};

std::optional<HackOptions> Read(const Case& c) {
    // Unlike main's argv, this array has no null after its last entry, so the count alone marks
    // the end: for {"--count"} it is 2, and argv[2] must not be read.
    std::vector<const char*> argv = {"floxa-troupe"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    return ReadHackOptions(static_cast<int>(argv.size()), argv.data(), c.screensaverWindow);
}

TEST(HackOptions, ReadsSettingsAndTarget) {
    const Case cases[] = {
        {{}, nullptr, true, Target::OwnWindow, 0, 1, 0, false, ""},
        {{"--root"}, nullptr, true, Target::Root, 0, 1, 0, false, ""},
        {{"-root"}, nullptr, true, Target::Root, 0, 1, 0, false, ""},
        // XScreenSaver's window wins over -root, as in its own hacks; -window-id wins over both.
        {{"--root"}, "0x600008", true, Target::Window, 0x600008, 1, 0, false, ""},
        {{}, "6291464", true, Target::Window, 6291464, 1, 0, false, ""},
        {{"-window-id", "0x2a", "--root"}, "0x600008", true, Target::Window, 0x2a, 1, 0, false, ""},
        {{"--window-id", "42"}, nullptr, true, Target::Window, 42, 1, 0, false, ""},
        // A preview, as xscreensaver-settings starts one, is silent; the daemon's window is not.
        {{"--root", "--sound", "--window-id", "0x200f02"}, "0x200f02", true, Target::Window, 0x200f02, 1, 0, false,
         ""},
        {{"--root", "--sound"}, "0x600008", true, Target::Window, 0x600008, 1, 0, true, ""},
        // An unusable $XSCREENSAVER_WINDOW is not a window.
        {{"--root"}, "0x", true, Target::Root, 0, 1, 0, false, ""},
        {{"--root"}, "", true, Target::Root, 0, 1, 0, false, ""},
        {{"--file", "a b.flx", "--count", "16", "--wait", "3", "--sound"}, nullptr, true, Target::OwnWindow, 0, 16, 3,
         true, "a b.flx"},
        // The usage's 1 to 64 figures, both ends; a wait past 65535 counts as 65535.
        {{"--count", "1"}, nullptr, true, Target::OwnWindow, 0, 1, 0, false, ""},
        {{"--count", "64"}, nullptr, true, Target::OwnWindow, 0, 64, 0, false, ""},
        {{"--wait", "99999999"}, nullptr, true, Target::OwnWindow, 0, 1, 65535, false, ""},
        // Wrong usage.
        {{"--count"}, nullptr, false, Target::OwnWindow, 0, 0, 0, false, ""},
        {{"--count", "-1"}, nullptr, false, Target::OwnWindow, 0, 0, 0, false, ""},
        {{"--count", "0"}, nullptr, false, Target::OwnWindow, 0, 0, 0, false, ""},
        {{"--count", "65"}, nullptr, false, Target::OwnWindow, 0, 0, 0, false, ""},
        {{"--count", "3x"}, nullptr, false, Target::OwnWindow, 0, 0, 0, false, ""},
        {{"--count", "99999999999"}, nullptr, false, Target::OwnWindow, 0, 0, 0, false, ""},
        {{"--wait", ""}, nullptr, false, Target::OwnWindow, 0, 0, 0, false, ""},
        {{"--file", ""}, nullptr, false, Target::OwnWindow, 0, 0, 0, false, ""},
        {{"-window-id", "0"}, nullptr, false, Target::OwnWindow, 0, 0, 0, false, ""},
        {{"-window-id", "0x1g"}, nullptr, false, Target::OwnWindow, 0, 0, 0, false, ""},
        {{"-window-id", "0x100000000"}, nullptr, false, Target::OwnWindow, 0, 0, 0, false, ""},
        {{"-window-id", "-5"}, nullptr, false, Target::OwnWindow, 0, 0, 0, false, ""},
        {{"demo.flx"}, nullptr, false, Target::OwnWindow, 0, 0, 0, false, ""},
        {{"--"}, nullptr, false, Target::OwnWindow, 0, 0, 0, false, ""},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const char* a : c.args) line += std::string(a) + " ";
        // The trace lasts for one pass of the loop, so a failure names its own row. The null check
        // is needed because appending a null pointer to a std::string is undefined.
        SCOPED_TRACE(line + "| XSCREENSAVER_WINDOW=" + (c.screensaverWindow ? c.screensaverWindow : "(unset)"));
        const auto o = Read(c);
        // A mismatch here ends the whole test, later rows included, which also keeps an empty
        // result from being dereferenced below.
        ASSERT_EQ(o.has_value(), c.ok);
        // A row that was rightly refused has no values to compare.
        if (!o) continue;
        EXPECT_EQ(o->target, c.target);
        EXPECT_EQ(o->window, c.window);
        EXPECT_EQ(o->count, c.count);
        EXPECT_EQ(o->wait, c.wait);
        EXPECT_EQ(o->sound, c.sound);
        EXPECT_EQ(o->file, c.file);
    }
}

}  // namespace
}  // namespace floxa::xhack
