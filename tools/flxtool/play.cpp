// flxtool play: the animation in a window with its sound, on the SDL shell (Linux only).
#include <string_view>

#include "anim/scale.h"
#include "sdl/player.h"
#include "tools/flxtool/args.h"
#include "tools/flxtool/command.h"
#include "tools/io/framestore.h"
#include "tools/io/readfile.h"

namespace floxa::tool {

extern const std::string_view kPlayUsage =
    "flxtool play FILE [--scale N] [--seconds N] [--mute]\n"
    "                             play the animation in a window with its sound until Escape,\n"
    "                             the window's close or N seconds; then the end clip\n";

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
