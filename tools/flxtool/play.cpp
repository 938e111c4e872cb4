// flxtool play: the animation in a window with its sound, on the SDL shell (Linux only).
#include <charconv>
#include <string_view>
#include <system_error>

#include "anim/scale.h"
#include "sdl/player.h"
#include "tools/flxtool/args.h"
#include "tools/flxtool/command.h"
#include "tools/io/framestore.h"
#include "tools/io/readfile.h"

namespace floxa::tool {

namespace {

// "X,Y": two whole numbers, each from -32768 to 32767, as X's window positions go.
bool ParsePosition(std::string_view text, int& x, int& y) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    const auto whole = [](std::string_view t, int& value) {
        const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
        return !t.empty() && error == std::errc{} && end == t.data() + t.size() && value >= -32768 && value <= 32767;
    };
    return whole(text.substr(0, comma), x) && whole(text.substr(comma + 1), y);
}

}  // namespace

extern const std::string_view kPlayUsage =
    "flxtool play FILE [--scale N] [--seconds N] [--mute] [--position X,Y] [--on-top]\n"
    "                             play the animation in a window with its sound, its top-left\n"
    "                             corner at X,Y, until Escape, the window's close or N seconds;\n"
    "                             then the end clip. Space pauses and resumes; the left button\n"
    "                             drags\n";

int Play(Invocation& invocation) {
    sdl::PlayOptions options;
    std::uint32_t scale = 0;
    const Option table[] = {
        {"--scale", true, [&](std::string_view n) { return ParseNumber(n, kMaxScale, scale) && scale > 0; },
         "the scale is a whole number from 1 to 64", "N",
         "each pixel as N x N (1 to 64; default: 240 px long at 96 DPI)"},
        {"--seconds", true, [&](std::string_view n) { return ParseNumber(n, 86400, options.seconds) && options.seconds > 0; },
         "the seconds are a whole number from 1 to 86400", "N", "close after N seconds (1 to 86400)"},
        {"--mute", false, [&](std::string_view) { return options.mute = true; }, {}, {}, "open no sound device"},
        {"--position", true, [&](std::string_view xy) { return ParsePosition(xy, options.x, options.y); },
         "the position is X,Y, two whole numbers from -32768 to 32767", "X,Y", "the window's top-left corner (default 0,0)"},
        {"--on-top", false, [&](std::string_view) { return options.onTop = true; }, {}, {}, "keep the window above the others"},
    };
    if (const auto done = ReadFileCommandLine(invocation, table)) return *done;
    // Refused in the words every other command uses, which name what a picture or a sound given
    // here is made into, before any window or device is opened.
    FileBytes bytes;
    if (const int failed = ReadSubject(invocation, bytes)) return failed;
    if (const std::string refused = RefusalReason(bytes); !refused.empty()) return Fail(invocation.subject, refused);
    options.file = invocation.subject;
    options.scale = static_cast<int>(scale);
    return sdl::PlayAnimation(options);
}

}  // namespace floxa::tool
