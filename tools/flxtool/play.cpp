// flxtool play: the animation in a window with its sound, on the SDL shell (Linux only).
#include <string_view>
#include <vector>

#include "anim/scale.h"
#include "sdl/player.h"
#include "tools/flxtool/args.h"
#include "tools/flxtool/command.h"

namespace floxa::tool {

// Turns the command's words into playback options and runs the SDL player with them; the player's
// result is the exit status. Option values are checked and stored while the words are parsed, and
// the single operand, the file, is taken after that.
extern const std::string_view kPlayUsage =
    "flxtool play FILE [--scale N] [--seconds N] [--mute]\n"
    "                             play the animation in a window with its sound, each pixel\n"
    "                             as N x N (1 to 64; default by the display's DPI), until\n"
    "                             Escape, the window's close or N seconds; then the end clip\n";

int Play(Invocation& invocation) {
    sdl::PlayOptions options;
    // Stays 0 when --scale is absent, which leaves the size to the display's DPI. The option
    // itself refuses 0, so a given scale cannot be mistaken for the default.
    std::uint32_t scale = 0;
    const Option table[] = {
        {"--scale", true, [&](std::string_view n) { return ParseNumber(n, kMaxScale, scale) && scale > 0; },
         "the scale is a whole number from 1 to 64"},
        {"--seconds", true, [&](std::string_view n) { return ParseNumber(n, 86400, options.seconds) && options.seconds > 0; },
         "the seconds are a whole number from 1 to 86400"},
        {"--mute", false, [&](std::string_view) { return options.mute = true; }},
    };
    std::vector<std::string> operands;
    if (!ParseOptions(invocation.words, table, operands)) return kUsage;
    if (operands.size() != 1) return UsageError("play takes one animation file");
    options.file = invocation.subject = operands[0];
    options.scale = static_cast<int>(scale);
    return sdl::PlayAnimation(options);
}

}  // namespace floxa::tool
