// flxtool play: the animation in a window with its sound, on the SDL shell (Linux only), which
// comes in a module of its own: loaded here for this command alone, it brings SDL and the window
// and sound systems under it, which no other command needs.
#include <dlfcn.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "anim/scale.h"
#include "sdl/player.h"
#include "tools/flxtool/args.h"
#include "tools/flxtool/command.h"

#ifndef FLOXA_PLAYER_FROM_BIN
#define FLOXA_PLAYER_FROM_BIN "../lib/floxa/flxtool-play.so"
#endif

namespace floxa::tool {

namespace {

constexpr char kPlayerModule[] = "flxtool-play.so";

// Beside the program in a build tree, else where an install under any prefix puts it, found from
// the program's own folder.
std::string FindPlayer() {
    std::string self(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    const std::string folder = n > 0 ? self.substr(0, self.rfind('/', static_cast<std::size_t>(n)) + 1) : "";
    const std::string beside = folder + kPlayerModule;
    return access(beside.c_str(), R_OK) == 0 ? beside : folder + FLOXA_PLAYER_FROM_BIN;
}

int PlayInWindow(const sdl::PlayOptions& options) {
    const std::string path = FindPlayer();
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return Fail(path, std::string("cannot load the player: ") + dlerror());
    const auto play = reinterpret_cast<sdl::PlayEntry>(dlsym(module, sdl::kPlayEntry));
    if (play == nullptr) return Fail(path, "is no player module");
    // Never unloaded: a sound device left to a stuck server still runs its code until the end.
    return play(&options);
}

}  // namespace

extern const std::string_view kPlayUsage =
    "flxtool play FILE [--scale N] [--seconds N] [--mute]\n"
    "                             play the animation in a window with its sound, each pixel\n"
    "                             as N x N (1 to 64; default by the display's DPI), until\n"
    "                             Escape, the window's close or N seconds; then the end clip\n";

int Play(Invocation& invocation) {
    sdl::PlayOptions options;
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
    return PlayInWindow(options);
}

}  // namespace floxa::tool
