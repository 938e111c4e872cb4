// flxtool export: an animation as an animated GIF, as a video with its sound or as a page that
// plays it, for sharing.
#include <string_view>
#include <vector>

#include "tools/authoring/exportpage.h"
#include "tools/authoring/exportshow.h"
#include "tools/flxtool/args.h"
#include "tools/flxtool/command.h"
#include "tools/io/framestore.h"
#include "tools/io/pixelscale.h"
#include "tools/io/readfile.h"

namespace floxa::tool {

extern const std::string_view kExportUsage =
    "flxtool export FILE [--gif OUT.gif] [--video OUT.mp4|OUT.webm] [--html OUT.html]\n"
    "                    [--scale N] [--seconds N]\n"
    "                             an animated GIF, or a video with the sound as the programs\n"
    "                             play it, the loop clip for N seconds (default 10), or a page\n"
    "                             that plays it with its sound and loads nothing else\n";

namespace {

struct ExportOptions {
    std::string gif, video, html;
    std::uint32_t scale = 1;
    std::uint32_t seconds = 10;  // of the loop clip, and of the loop part where a GIF needs it
};

int Write(const std::string& name, std::span<const std::uint8_t> file, const ExportOptions& options) {
    Show show;
    std::string error;
    if (!BuildStore(file, show.header, show.geometry, show.store, error)) return Fail(name, error);
    if (!ScaleFrameSize(show.header.width, show.header.height, options.scale, show.width, show.height, error)) {
        return Fail(name, error);
    }
    show.scale = options.scale;
    show.colours = PictureColours(show.header, file, show.store);
    show.sequence = file.subspan(show.header.sequenceOffset, show.header.sequenceLength);
    if (!options.gif.empty() && !WriteGif(show, options.seconds, options.gif, error)) return Fail(options.gif, error);
    if (!options.video.empty() && !WriteVideo(show, file, options.seconds, options.video, error)) {
        return Fail(options.video, error);
    }
    if (!options.html.empty() && !WritePage(show, file, name, options.html, error)) return Fail(options.html, error);
    return kOk;
}

}  // namespace

int Export(Invocation& invocation) {
    ExportOptions options;
    const Option table[] = {
        {"--gif", true, [&](std::string_view out) { options.gif = out; return true; }},
        {"--video", true, [&](std::string_view out) { options.video = out; return true; }},
        {"--html", true, [&](std::string_view out) { options.html = out; return true; }},
        {"--scale", true, [&](std::string_view n) { return ParseNumber(n, std::uint32_t{kMaxScale}, options.scale) && options.scale > 0; }},
        {"--seconds", true, [&](std::string_view n) { return ParseNumber(n, 3600, options.seconds); }},
    };
    if (!ParseFileOptions(invocation.words, table) || (options.gif.empty() && options.video.empty() && options.html.empty())) {
        return Usage();
    }
    FileBytes bytes;
    if (const int failed = ReadSubject(invocation, bytes)) return failed;
    return Write(invocation.subject, bytes, options);
}

}  // namespace floxa::tool
