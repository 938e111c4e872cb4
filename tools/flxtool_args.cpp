// Reading the command lines of flxtool's making and export commands. Anything that does not read
// as the usage says is a usage error.
#include <string_view>

#include "tools/flxtool.h"
#include "tools/pixelscale.h"

namespace floxa::tool {

// Reads numbers, lists and whole command lines into option structures, reporting a malformed one
// by returning false. Both command parsers walk argv once, stepping over a value as they take it,
// and check at the end that enough was given. Numbers all pass through ParseNumber, which takes
// plain digits without sign or space. Its limit of nine digits keeps the sum at 999999999 or less,
// so 32 bits cannot overflow before the comparison with max, and value is left untouched on
// failure.
bool ParseNumber(std::string_view text, std::uint32_t max, std::uint32_t& value) {
    if (text.empty() || text.size() > 9) return false;
    std::uint32_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (n > max) return false;
    value = n;
    return true;
}

#if FLXTOOL_MAKER
namespace {

// "0,1,2,1": every entry a number up to 65535, no empty entry.
bool ParseList(std::string_view text, std::vector<std::uint32_t>& list) {
    // Starting afresh makes a repeated --sequence replace the earlier one instead of adding to it.
    list.clear();
    for (;;) {
        const std::size_t comma = text.find(',');
        std::uint32_t entry = 0;
        // Without a comma the length is npos and substr takes the rest of the text. After a
        // trailing comma, as in "1,2,", the rest is empty and ParseNumber refuses it.
        if (!ParseNumber(text.substr(0, comma), 65535, entry)) return false;
        list.push_back(entry);
        if (comma == std::string_view::npos) return true;
        text = text.substr(comma + 1);
    }
}

}  // namespace

bool ParsePackOptions(int argc, char** argv, PackOptions& options) {
    bool named = false;  // -o given; otherwise the first name is the output, as older scripts wrote it
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "-o") {
            if (named || !hasValue) return false;
            named = true;
            options.out = argv[++i];
        } else if (arg.substr(0, 2) != "--") {
            options.frames.emplace_back(arg);
        } else if (arg == "--dither") {
            options.dither = true;
        } else if (!hasValue) {
            // Every option below this point takes a value, so this one test lets them read
            // argv[++i] without passing the end.
            return false;
        } else if (arg == "--sequence") {
            if (!ParseList(argv[++i], options.sequence)) return false;
        } else if (arg == "--loop-start") {
            if (!ParseNumber(argv[++i], 65535, options.loopStart)) return false;
        } else if (arg == "--wait") {
            if (!ParseNumber(argv[++i], 65535, options.wait)) return false;
        } else if (arg == "--format") {
            // The limit of 8 lets through 0 to 8, of which the second test keeps 4 and 8.
            if (!ParseNumber(argv[++i], 8, options.format) || (options.format != 4 && options.format != 8)) return false;
        } else if (arg == "--start-sound" || arg == "--loop-sound" || arg == "--end-sound") {
            options.sounds[arg == "--start-sound" ? 0 : arg == "--loop-sound" ? 1 : 2] = argv[++i];
        } else {
            return false;
        }
    }
    // With "out.flx a.png b.png" and no -o, out.flx becomes the output and the two pictures
    // remain, in their order.
    if (!named && !options.frames.empty()) {
        options.out = options.frames.front();
        options.frames.erase(options.frames.begin());
    }
    return !options.out.empty() && !options.frames.empty();
}

// Starts at the fourth word, leaving argv[2] to the caller. Each option here takes a value, so a
// last word standing alone is refused whatever it is.
bool ParseExportOptions(int argc, char** argv, ExportOptions& options) {
    for (int i = 3; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc) return false;
        if (arg == "--gif") {
            options.gif = argv[++i];
        } else if (arg == "--video") {
            options.video = argv[++i];
        } else if (arg == "--html") {
            options.html = argv[++i];
        } else if (arg == "--scale") {
            if (!ParseNumber(argv[++i], kMaxScale, options.scale) || options.scale == 0) return false;
        } else if (arg == "--seconds") {
            if (!ParseNumber(argv[++i], 3600, options.seconds)) return false;
        } else {
            return false;
        }
    }
    // At least one output must be named; several may be, in one run.
    return !options.gif.empty() || !options.video.empty() || !options.html.empty();
}
#endif

}  // namespace floxa::tool
