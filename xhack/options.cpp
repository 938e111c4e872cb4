#include "xhack/options.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "saver/settings.h"

namespace floxa::xhack {

namespace {

// A whole number from `low`; past `high` it counts as `high` when `clamp`, else it is refused.
bool Number(std::string_view text, std::int32_t low, std::int32_t high, bool clamp, std::int32_t& value) {
    std::int32_t read = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (error != std::errc{} || end != text.data() + text.size() || read < low || (read > high && !clamp)) return false;
    value = std::min(read, high);
    return true;
}

// "-root" and "--root" alike, as XScreenSaver's hacks take both.
std::string_view Name(std::string_view arg) {
    if (arg.size() > 2 && arg.substr(0, 2) == "--") return arg.substr(2);
    if (arg.size() > 1 && arg[0] == '-') return arg.substr(1);
    return {};
}

}  // namespace

std::optional<std::uint32_t> ReadWindowId(const char* text) {
    if (text == nullptr) return std::nullopt;
    std::string_view t = text;
    int base = 10;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        t.remove_prefix(2);
        base = 16;
    }
    std::uint32_t id = 0;
    // from_chars takes no 0x prefix itself, hence the strip above; "0x" alone stays decimal and
    // fails at the x.
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), id, base);
    if (t.empty() || error != std::errc{} || end != t.data() + t.size() || id == 0) return std::nullopt;
    return id;
}

std::optional<HackOptions> ReadHackOptions(int argc, const char* const* argv, const char* screensaverWindow) {
    HackOptions o;
    bool root = false;
    std::optional<std::uint32_t> windowId;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = Name(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (name == "root") {
            root = true;
        } else if (name == "sound") {
            o.sound = true;
        } else if (name == "file" && hasValue && argv[i + 1][0] != '\0') {
            o.file = argv[++i];
        } else if (name == "count" && hasValue && Number(argv[i + 1], 1, saver::kMaxFigureCount, false, o.count)) {
            ++i;
        } else if (name == "wait" && hasValue && Number(argv[i + 1], 0, 65535, true, o.wait)) {
            ++i;
        } else if (name == "window-id" && hasValue && (windowId = ReadWindowId(argv[i + 1]))) {
            ++i;
        } else {
            return std::nullopt;
        }
    }
    const std::optional<std::uint32_t> screensaver = ReadWindowId(screensaverWindow);
    if (windowId) {
        o.target = Target::Window;
        o.window = *windowId;
        // A window named on the command line is a preview's, as xscreensaver-settings names its
        // little one there (the daemon only sets $XSCREENSAVER_WINDOW): it plays without sound, as
        // the Windows saver's preview does.
        o.sound = false;
    } else if (screensaver) {
        o.target = Target::Window;
        o.window = *screensaver;
    } else if (root) {
        o.target = Target::Root;
    }
    return o;
}

}  // namespace floxa::xhack
