// flxtool pack: PNG frames (or a GIF, or a sheet) and sound files to an animation file that the
// programs accept; this file reads its command line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/authoring/spritesheet.h"
#include "tools/flxtool/args.h"
#include "tools/flxtool/command.h"
#include "tools/flxtool/pack.h"
#include "tools/io/outputfile.h"
#include "tools/io/progress.h"

namespace floxa::tool {

// Turns pack's command line into one PackOptions and hands it to MakeAnimation, whose result is
// the exit code. Each option's function checks its own value and stores it as the line is read;
// rules that span several options, such as a single source for the frame time, wait until the
// whole line is in. A rate or a delay is converted to the format's wait units on the spot, along
// with a line of text telling what the request became.
extern const std::string_view kPackUsage =
    "flxtool pack -o OUT.flx FRAME.png... [--sequence 0,1,2,1] [--loop-start N]\n"
    "             [--wait N | --fps N | --delay MS] [--start-sound A.wav] [--loop-sound B.wav]\n"
    "             [--end-sound C.wav] [--format 4|8] [--dither] [-q]\n"
    "flxtool pack -o OUT.flx IN.gif [...] | --sheet WxH SHEET.png [...]\n"
    "flxtool pack -o OUT.flx SHEET.json | SPRITE.aseprite [--loop-tag T] [...]\n"
    "flxtool pack OUT.flx FRAME.png... [...]\n"
    "                             make an animation file from PNG frames (or one animated GIF,\n"
    "                             a sprite sheet of W x H frames, an editor's exported data and\n"
    "                             sheet, or an Aseprite file) and sound files; OUT ends in .flx\n"
    "                             and is no input, nor a file of another kind\n";

namespace {

// The wait whose frame period lies nearest `ms`: 17 ms a unit, and a wait of 0 running at the
// system timer's 10 ms.
std::uint32_t NearestWait(double ms) {
    // Wait 0 breaks the straight line of 17 ms steps, so it can't be found by division and needs
    // its own case.
    const auto period = [](std::uint32_t wait) { return wait == 0 ? 10.0 : 17.0 * wait; };
    // The cast drops the fraction, giving the last wait at or under ms; the cap comes first
    // because a very low rate would otherwise give a number beyond the wait's range.
    const std::uint32_t below = static_cast<std::uint32_t>(std::min(ms / 17, 65535.0));
    std::uint32_t best = 0;
    // Only the waits on either side of ms can be nearest, besides 0, which best starts from. At 12
    // frames a second ms is 83.3, so below is 4: 68 ms is 15.3 off, 85 ms only 1.7, and 5 wins.
    // The inner min keeps the upper neighbour within 65535.
    for (const std::uint32_t wait : {below, std::min<std::uint32_t>(below + 1, 65535)}) {
        // A delay of 13 ms stays at wait 0 (3 ms off against 4), while 14 ms moves to wait 1.
        if (std::abs(period(wait) - ms) < std::abs(period(best) - ms)) best = wait;
    }
    return best;
}

// Shows the period really obtained, which rounding may have moved from the one asked for: "--fps
// 12" with wait 5 reads as a frame every 85 ms (11.8 a second).
std::string Timing(const std::string& asked, std::uint32_t wait) {
    const std::uint32_t period = wait == 0 ? 10 : 17 * wait;
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.1f", 1000.0 / period);
    return asked + ": wait " + std::to_string(wait) + ", a frame every " + std::to_string(period) + " ms (" + rate +
           " a second)";
}

}  // namespace

// Works in three steps: the table's functions fill options, the checks after reading settle what
// no single option can decide, and MakeAnimation does the work. The functions hold references to
// the locals here, so those must be declared before the table and outlive the reading.
int Pack(Invocation& invocation) {
    PackOptions options;
    bool named = false;  // -o given; otherwise the first name is the output, as older scripts wrote it
    std::vector<std::string> timings;  // which of --wait, --fps and --delay were given
    // Makes the function for one sound slot. The slot number is captured by value, since the
    // parameter is gone by the time the option is read.
    const auto sound = [&](int clip) {
        return [&options, clip](std::string_view path) {
            options.sounds[clip] = path;
            return !path.empty();
        };
    };
    const auto out = [&](std::string_view name) {
        options.out = name;
        // exchange sets named and returns its earlier value, so a second -o is refused.
        return !name.empty() && !std::exchange(named, true);
    };
    const Option table[] = {
        {"-o, --output", true, out, "the output is named once, and not empty", "OUT.flx", "write the animation to OUT.flx"},
        {"--sequence", true, [&](std::string_view list) { return ParseList(list, 65535, options.sequence); },
         "the sequence is frame numbers from 0 to 65535 between commas, such as 0,1,2,1", "0,1,2,1",
         "the pictures in playing order, numbered from 0 (default: each once)"},
        {"--loop-start", true, [&](std::string_view n) {
             // An explicit 0 looks the same as the default, so the flag records that the option
             // was given.
             options.loopStartGiven = true;
             return ParseNumber(n, 65535, options.loopStart);
         }, "the loop start is a whole number from 0 to 65535", "N", "the entry playing resumes from (default 0)"},
        {"--wait", true, [&](std::string_view n) {
             // Noted rather than refused here, so that a clash can be reported with both names;
             // the same option given twice counts as two.
             timings.push_back("--wait");
             return ParseNumber(n, 65535, options.wait);
         }, "the wait is a whole number of 17 ms from 0 to 65535", "N", "a frame stays N x 17 ms (default 10, or the pictures' own times)"},
        {"--fps", true, [&](std::string_view n) {
             double fps = 0;
             timings.push_back("--fps");
             if (!ParseDecimal(n, 1000, fps)) return false;
             // 1000 / fps is the period in milliseconds, so fps must be above 0 by now.
             options.wait = NearestWait(1000 / fps);
             options.timing = Timing("--fps " + std::string(n), options.wait);
             return true;
         }, "frames a second are a number above 0 and up to 1000, such as 12 or 12.5", "N",
         "the wait nearest to N frames a second"},
        {"--delay", true, [&](std::string_view n) {
             std::uint32_t ms = 0;
             timings.push_back("--delay");
             // 65535 * 17 is the period of the longest wait, so a delay that passes is never cut
             // short by the cap in NearestWait.
             if (!ParseNumber(n, 65535 * 17, ms)) return false;
             options.wait = NearestWait(ms);
             options.timing = Timing("--delay " + std::string(n), options.wait);
             return true;
         }, "the delay is a whole number of milliseconds from 0 to 1114095", "MS", "the wait nearest to MS milliseconds a frame"},
        {"--sheet", true, [&](std::string_view size) { return ParseFrameSize(size, options.sheetWidth, options.sheetHeight); },
         "a sheet's frames are WxH, each side a whole number above 0, such as 16x16", "WxH",
         "the one picture is a sprite sheet of W x H frames"},
        {"--loop-tag", true, [&](std::string_view name) { options.loopTag = name; return !name.empty(); },
         "names one of the sprite sheet data's tags", "T", "the editor's tag that loops (default: the one named loop)"},
        {kSoundOptions[0], true, sound(0), "names a sound file", "A.wav", "the clip played once at the start"},
        {kSoundOptions[1], true, sound(1), "names a sound file", "B.wav", "the clip looped while it shows"},
        {kSoundOptions[2], true, sound(2), "names a sound file", "C.wav", "the clip played at the end"},
        {"--format", true, [&](std::string_view n) {
             // ParseNumber only bounds the value at 8; the comparison then leaves just 4 and 8.
             return ParseNumber(n, 8, options.format) && (options.format == 4 || options.format == 8);
         }, "the format is 4 or 8", "4|8", "bits a pixel (default: 4 where the frames fit it)"},
        {"--dither", false, [&](std::string_view) { return options.dither = true; }, {}, {},
         "dither pictures of more than 16 colours"},
        QuietOption(),
    };
    if (const auto done = ReadCommandLine(invocation, table, options.frames)) return *done;
    if (timings.size() > 1) {
        return UsageError(timings[0] + " and " + timings[1] + ": a frame's time is given once, by one of --wait, --fps and --delay");
    }
    // Tells a wait that was asked for from the default, even when the two are the same number.
    options.waitGiven = !timings.empty();
    // Without -o a first name ending in .flx is the output, as older scripts wrote it; any other
    // first name is a picture, and the output is missing.
    if (!named && !options.frames.empty() && EndsWithIgnoringCase(options.frames.front(), ".flx")) {
        // The name is copied before erase removes it from the list. "pack a.flx 0.png 1.png" ends
        // with a.flx as the output and the two pictures as frames.
        options.out = options.frames.front();
        options.frames.erase(options.frames.begin());
    }
    if (options.out.empty()) return UsageError("pack needs the file to write: -o OUT.flx");
    // Checked after the output has left the list, so "pack a.flx" alone ends here and the message
    // can name a.flx.
    if (options.frames.empty()) {
        return UsageError("pack needs the pictures to make " + options.out + " of: FRAME.png..., IN.gif or --sheet WxH SHEET.png");
    }
    // Run began with the command's first word as subject, which may be an option; from here on, an
    // exception it catches is reported under the output's name.
    invocation.subject = options.out;
    return MakeAnimation(options);
}

}  // namespace floxa::tool
