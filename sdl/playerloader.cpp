// flxtool play's side of the player module: finds it, loads it and calls it. No SDL here: the
// program that links this loads SDL only when it plays.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "sdl/player.h"

#ifndef FLOXA_PLAYER_FROM_BIN
#define FLOXA_PLAYER_FROM_BIN "../lib/floxa/flxtool-play.so"
#endif

namespace floxa::sdl {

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

int Fail(const std::string& name, const std::string& reason) {
    std::fprintf(stderr, "flxtool: %s: %s\n", name.c_str(), reason.c_str());
    return 1;
}

}  // namespace

int PlayAnimation(const PlayOptions& options) {
    const std::string path = FindPlayer();
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return Fail(path, std::string("cannot load the player: ") + dlerror());
    const auto play = reinterpret_cast<PlayEntry>(dlsym(module, kPlayEntry));
    if (play == nullptr) return Fail(path, "is no player module");
    // Never unloaded: a sound device left to a stuck server still runs its code until the end.
    return play(&options);
}

}  // namespace floxa::sdl
