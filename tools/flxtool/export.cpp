// flxtool export: an animation as an animated GIF, as a video with its sound or as a page that
// plays it, for sharing.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "anim/scale.h"
#include "tools/authoring/exportpage.h"
#include "tools/authoring/exportshow.h"
#include "tools/flxtool/args.h"
#include "tools/flxtool/command.h"
#include "tools/io/framestore.h"
#include "tools/io/pixelscale.h"
#include "tools/io/progress.h"
#include "tools/io/readfile.h"

namespace floxa::tool {

extern const std::string_view kExportUsage =
    "flxtool export FILE -o OUT.gif|OUT.mp4|OUT.webm|OUT.html [--scale N] [--seconds N] [-q]\n"
    "flxtool export FILE [--gif OUT.gif] [--video OUT.mp4|OUT.webm] [--html OUT.html] [...]\n"
    "                             an animated GIF, a video with the sound as the programs play\n"
    "                             it, or a page that plays it with its sound and loads nothing\n"
    "                             else; by default 240 pixels or more on its longer side\n";

namespace {

struct ExportOptions {
    std::string gif, video, html;
    std::uint32_t scale = 0;  // 0: the size people look at, SeenScale's
    std::uint32_t seconds = 10;  // of the loop clip, and of the loop part where a GIF needs it
};

// What -o writes, by how its name ends. A new kind of output is one row here and one option.
struct Ending {
    std::string_view ending;
    std::string ExportOptions::*output;
    std::string_view option;  // the option that names the same output
};
constexpr Ending kEndings[] = {
    {".gif", &ExportOptions::gif, "--gif"},
    {".mp4", &ExportOptions::video, "--video"},
    {".webm", &ExportOptions::video, "--video"},
    {".html", &ExportOptions::html, "--html"},
    {".htm", &ExportOptions::html, "--html"},
};

const Ending* EndingOf(std::string_view name) {
    for (const Ending& e : kEndings) {
        if (name.size() < e.ending.size()) continue;
        std::string end(name.substr(name.size() - e.ending.size()));
        for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (end == e.ending) return &e;
    }
    return nullptr;
}

// As pack does: the output named, then what it holds.
void Said(const std::string& path, const char* kind, const Show& show) {
    if (Quiet()) return;
    std::error_code code;
    const auto bytes = std::filesystem::file_size(path, code);
    std::printf("%s: %s of %u x %u, %llu bytes\n", path.c_str(), kind, show.width, show.height,
                code ? 0ull : static_cast<unsigned long long>(bytes));
}

int Write(const std::string& name, std::span<const std::uint8_t> file, const ExportOptions& options) {
    Show show;
    std::string error;
    if (!BuildStore(file, show.header, show.geometry, show.store, error)) return Fail(name, error);
    const std::uint32_t scale = options.scale ? options.scale : SeenScale(show.header.width, show.header.height);
    if (!ScaleFrameSize(show.header.width, show.header.height, scale, show.width, show.height, error)) {
        return Fail(name, error);
    }
    show.scale = scale;
    show.colours = PictureColours(show.header, file, show.store);
    show.sequence = file.subspan(show.header.sequenceOffset, show.header.sequenceLength);
    if (!options.gif.empty()) {
        if (!WriteGif(show, options.seconds, options.gif, error)) return Fail(options.gif, error);
        Said(options.gif, "GIF", show);
    }
    if (!options.video.empty()) {
        if (!WriteVideo(show, file, options.seconds, options.video, error)) return Fail(options.video, error);
        Said(options.video, "video with its sound", show);
    }
    if (!options.html.empty()) {
        if (!WritePage(show, file, name, options.html, error)) return Fail(options.html, error);
        Said(options.html, "page with its sound", show);
    }
    // A sprite of a few pixels stays small even at the largest factor the default takes.
    if (!options.scale && std::max(show.width, show.height) < 128 && !Quiet()) {
        std::printf("%s: exported at %u x %u, as the default grows a pixel at most %d times; --scale N grows it up to %d\n",
                    name.c_str(), show.width, show.height, kMaxSeenScale, kMaxScale);
    }
    return kOk;
}

}  // namespace

int Export(Invocation& invocation) {
    ExportOptions options;
    std::string output;  // -o's name, read once the others are known
    const auto out = [&](std::string_view name) { return output.empty() && !(output = name).empty(); };
    const Option table[] = {
        {"-o, --output", true, out, "the output is named once, and not empty", "OUT",
         "write OUT, of the kind its name ends in: .gif, .mp4, .webm or .html"},
        {"--gif", true, [&](std::string_view o) { options.gif = o; return !o.empty(); }, "names the GIF to write",
         "OUT.gif", "write an animated GIF, looping for ever"},
        {"--video", true, [&](std::string_view o) { options.video = o; return !o.empty(); }, "names the video to write",
         "OUT.mp4", "write a video with the sound: .mp4 (H.264, AAC) or .webm (VP9, Opus)"},
        {"--html", true, [&](std::string_view o) { options.html = o; return !o.empty(); }, "names the page to write",
         "OUT.html", "write a page that plays it with its sound"},
        {"--scale", true, [&](std::string_view n) { return ParseNumber(n, std::uint32_t{kMaxScale}, options.scale) && options.scale > 0; },
         "the scale is a whole number from 1 to 64", "N",
         "each pixel as N x N (1 to 64; default: 240 px on the longer side)"},
        {"--seconds", true, [&](std::string_view n) { return ParseNumber(n, 3600, options.seconds); },
         "the seconds are a whole number from 0 to 3600", "N", "how long the loop clip plays (default 10)"},
        QuietOption(),
    };
    if (const auto done = ReadFileCommandLine(invocation, table)) return *done;
    if (!output.empty()) {
        const Ending* ending = EndingOf(output);
        if (ending == nullptr) return UsageError("-o " + output + ": export writes a name ending in .gif, .mp4, .webm or .html");
        std::string& target = options.*(ending->output);
        if (!target.empty()) {
            return UsageError("-o " + output + " and " + std::string(ending->option) + " " + target + " name one output twice");
        }
        target = output;
    }
    if (options.gif.empty() && options.video.empty() && options.html.empty()) {
        return UsageError("export needs the file to write: -o OUT.gif, OUT.mp4, OUT.webm or OUT.html");
    }
    FileBytes bytes;
    if (const int failed = ReadSubject(invocation, bytes)) return failed;
    return Write(invocation.subject, bytes, options);
}

}  // namespace floxa::tool
