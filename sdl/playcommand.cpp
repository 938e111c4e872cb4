// flxtool play's command line.
#include <charconv>
#include <cstdio>
#include <string_view>

#include "sdl/player.h"

namespace floxa::sdl {

namespace {

constexpr char kPlayUsage[] =
    "usage: flxtool play FILE [--scale N] [--seconds N] [--mute]\n"
    "                                    play the animation in a window with its sound, each pixel\n"
    "                                    as N x N (1 to 64; default by the display's DPI), until\n"
    "                                    Escape, the window's close or N seconds; then the end clip\n";

int Usage() {
    std::fputs(kPlayUsage, stderr);
    return 2;
}

// The whole text must be the number: "12x" stops short of the end, and a sign, a space or a value
// too big for 32 bits is an error. `value` may already be changed when false comes back, so use it
// only after true.
bool Number(std::string_view text, std::uint32_t low, std::uint32_t high, std::uint32_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && value >= low && value <= high;
}

}  // namespace

// argv begins after the word "play", hence the count from 0. A repeated option takes its last
// value.
int PlayCommand(int argc, char** argv) {
    PlayOptions options;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::uint32_t value = 0;
        if (arg == "--mute") {
            options.mute = true;
        } else if (arg == "--scale" && i + 1 < argc && Number(argv[i + 1], 1, 64, value)) {
            options.scale = static_cast<int>(value);
            ++i;
        } else if (arg == "--seconds" && i + 1 < argc && Number(argv[i + 1], 1, 86400, value)) {
            options.seconds = value;
            ++i;
        } else if (options.file.empty() && !arg.empty() && arg[0] != '-') {
            options.file = arg;
        } else {
            // Also reached by an option whose number is missing or out of range, since its leading
            // dash keeps it from being taken as the file, and by a second file name.
            return Usage();
        }
    }
    if (options.file.empty()) return Usage();
    return PlayAnimation(options);
}

}  // namespace floxa::sdl
