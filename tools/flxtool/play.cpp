// flxtool play: the animation in a window with its sound, on the SDL shell (Linux only).
#include <charconv>
#include <string_view>
#include <system_error>
#include <vector>

#include "anim/scale.h"
#include "sdl/player.h"
#include "tools/flxtool/args.h"
#include "tools/flxtool/command.h"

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
    "                             play the animation in a window with its sound, each pixel\n"
    "                             as N x N (1 to 64; default by the display's DPI), its top-left\n"
    "                             corner at X,Y (default 0,0), above the other windows with\n"
    "                             --on-top, until Escape, the window's close or N seconds; then\n"
    "                             the end clip. Space pauses and resumes; the left button drags\n";

int Play(Invocation& invocation) {
    sdl::PlayOptions options;
    std::uint32_t scale = 0;
    const Option table[] = {
        {"--scale", true, [&](std::string_view n) { return ParseNumber(n, kMaxScale, scale) && scale > 0; },
         "the scale is a whole number from 1 to 64"},
        {"--seconds", true, [&](std::string_view n) { return ParseNumber(n, 86400, options.seconds) && options.seconds > 0; },
         "the seconds are a whole number from 1 to 86400"},
        {"--mute", false, [&](std::string_view) { return options.mute = true; }},
        {"--position", true, [&](std::string_view xy) { return ParsePosition(xy, options.x, options.y); },
         "the position is X,Y, two whole numbers from -32768 to 32767"},
        {"--on-top", false, [&](std::string_view) { return options.onTop = true; }},
    };
    std::vector<std::string> operands;
    if (!ParseOptions(invocation.words, table, operands)) return kUsage;
    if (operands.size() != 1) return UsageError("play takes one animation file");
    options.file = invocation.subject = operands[0];
    options.scale = static_cast<int>(scale);
    return sdl::PlayAnimation(options);
}

}  // namespace floxa::tool
