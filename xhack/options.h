// floxa-troupe's command line: the settings XScreenSaver's dialog passes (--file, --count, --wait,
// --sound) and where to draw (-window-id, $XSCREENSAVER_WINDOW, -root, or a window of its own).
// Platform-free.
//
// Limits: a count of 1 to 64 figures, as the usage says (others are wrong usage); a wait of 0 to
// 65535 ticks of 17 ms, 0 being the file's own (more count as 65535); a window id of 1 to 2^32 - 1, decimal or
// 0x hexadecimal. Options take one or two dashes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace floxa::xhack {

enum class Target { OwnWindow, Root, Window };

struct HackOptions {
    std::string file;  // empty: the installed demo
    std::int32_t count = 1;
    std::int32_t wait = 0;  // 0: the file's own frame period
    bool sound = false;
    Target target = Target::OwnWindow;
    std::uint32_t window = 0;  // with Target::Window
};

// `screensaverWindow` is $XSCREENSAVER_WINDOW (null when unset): XScreenSaver's window, which wins
// over -root as its own hacks have it, but not over -window-id, a preview's window, where --sound
// does not apply. Nothing for wrong usage.
std::optional<HackOptions> ReadHackOptions(int argc, const char* const* argv, const char* screensaverWindow);

// A window id as X prints it; nothing unless the whole text is one.
std::optional<std::uint32_t> ReadWindowId(const char* text);

inline constexpr char kHackUsage[] =
    "usage: floxa-troupe [--file FILE.flx] [--count N] [--wait N] [--sound]\n"
    "                    [-root | -window-id ID]\n"
    "  --count N      figures, 1 to 64 (default 1)\n"
    "  --wait N       frame period in units of 17 ms (default: the file's own)\n"
    "  --sound        play the animation's sound\n"
    "  -window-id ID  draw in that window, a preview's, without sound; -root in the root window\n"
    "                 ($XSCREENSAVER_WINDOW first); otherwise in a window of its own\n";

}  // namespace floxa::xhack
