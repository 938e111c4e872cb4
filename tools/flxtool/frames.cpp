// flxtool frames: the decoded frame store, raw or as one PNG per frame.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "anim/frames.h"
#include "anim/palette.h"
#include "tools/flxtool/args.h"
#include "tools/flxtool/command.h"
#include "tools/io/framestore.h"
#include "tools/io/outputfile.h"
#include "tools/io/pixelscale.h"
#include "tools/io/progress.h"
#include "tools/io/readfile.h"

namespace floxa::tool {

extern const std::string_view kFramesUsage =
    "flxtool frames FILE -o OUT\n"
    "flxtool frames FILE --png DIR [--scale N] [--force] [-q]\n"
    "                             the decoded frame store, byte for byte, or one PNG per frame\n"
    "                             in the animation's colours; a DIR holding frame*.png files\n"
    "                             already is refused, unless --force\n";

namespace {

// frame*.png in either case, as a Windows folder may hand them back (FRAME000.PNG).
bool IsFrameName(std::string_view name) {
    return name.size() >= 9 && EndsWithIgnoringCase(name.substr(0, 5), "frame") &&
           EndsWithIgnoringCase(name, ".png");
}

// Frames of an older export would read as part of this one (frame099.png after 20 new frames),
// so a folder holding any is refused, or with --force emptied of them, and of nothing else.
int ClearOlderFrames(const std::string& dir, bool force) {
    std::error_code error;
    std::vector<std::filesystem::path> older;
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        if (IsFrameName(it->path().filename().string())) older.push_back(it->path());
    }
    if (error) return Fail(dir, "cannot be read: " + error.message());
    if (older.empty()) return kOk;
    std::sort(older.begin(), older.end());
    if (!force) {
        return Fail(dir, "holds " + std::to_string(older.size()) + " frame*.png file" + (older.size() == 1 ? "" : "s") +
                             " already (" + older.front().filename().string() +
                             (older.size() == 1 ? "); give --force to remove it first" : ", ...); give --force to remove them first"));
    }
    // A folder of that name is not ours to empty, and is found before anything is removed; a link
    // is removed, not what it leads to.
    for (const auto& path : older) {
        if (std::filesystem::is_directory(std::filesystem::symlink_status(path, error))) {
            return Fail(path.string(), "is a folder, which --force does not remove");
        }
    }
    for (const auto& path : older) {
        if (!std::filesystem::remove(path, error) && error) return Fail(path.string(), "cannot be removed: " + error.message());
    }
    return kOk;
}

int FramesRaw(const std::string& name, std::span<const std::uint8_t> file, const std::string& out) {
    AnimationHeader header;
    FrameGeometry geometry;
    std::vector<std::uint8_t> store;
    std::string error;
    if (!BuildStore(file, header, geometry, store, error)) return Fail(name, error);
    if (!WriteOutputFile(out, store, error)) return Fail(out, error);
    Wrote(out, "frame store of " + std::to_string(geometry.frameCount) + " frames of " + std::to_string(header.width) +
                   " x " + std::to_string(header.height));
    return kOk;
}

int FramesPng(const std::string& name, std::span<const std::uint8_t> file, const std::string& dir,
              std::uint32_t scale, bool force) {
    AnimationHeader header;
    FrameGeometry geometry;
    std::vector<std::uint8_t> store;
    std::string failure;
    if (!BuildStore(file, header, geometry, store, failure)) return Fail(name, failure);
    std::uint32_t width = 0, height = 0;
    if (!ScaleFrameSize(header.width, header.height, scale, width, height, failure)) return Fail(name, failure);
    // The compressor sizes its buffers in int and grows them by doubling: past about 1 GiB of
    // rows or compressed output they would overflow. Half a gigabyte leaves room for its worst case.
    if ((std::uint64_t{width} + 1) * height > (std::uint64_t{1} << 29)) {
        return Fail(name, "frames of " + std::to_string(width) + " x " + std::to_string(height) +
                              " are too large for the PNG writer");
    }
    OutputFolder folder(dir);
    if (!folder.Make(failure)) return Fail(dir, failure);
    if (const int failed = ClearOlderFrames(dir, force)) return failed;

    const std::vector<Rgb> colours = PictureColours(header, file, store);
    std::string last;  // the last file's name, for what frames says
    for (std::uint32_t n = 0; n < geometry.frameCount; ++n) {
        const auto pixels = ScalePixels(FramePixels(store, header, geometry, n), header.width, header.height, scale);
        char leaf[32];
        std::snprintf(leaf, sizeof leaf, "frame%03u.png", static_cast<unsigned>(n));
        last = leaf;
        const std::string path = (std::filesystem::path(dir) / leaf).string();
        const auto png = EncodeIndexedPng(width, height, colours, pixels);
        std::string reason = "does not fit in memory";
        if (png.empty() || !WriteOutputFile(path, png, reason)) return Fail(path, reason);
    }
    folder.Keep();
    // What pack needs to make the same file again from these pictures.
    const auto sequence = file.subspan(header.sequenceOffset, header.sequenceLength);
    std::string entries;
    for (const std::uint8_t entry : sequence) entries += (entries.empty() ? "" : ",") + std::to_string(entry);
    if (Quiet()) return kOk;
    // A store holds two frames at least, as the programs build it.
    std::printf("%s: %u frames of %u x %u as frame000.png to %s; to pack them again: --sequence %s --loop-start %u --wait %u\n",
                dir.c_str(), geometry.frameCount, width, height, last.c_str(), entries.c_str(), header.loopStart,
                header.frameWait);
    return kOk;
}

}  // namespace

int Frames(Invocation& invocation) {
    std::optional<std::string> raw, png;
    std::optional<std::uint32_t> scale;
    bool force = false;
    // The store is the one output that is a single file, so -o names it, as it names pack's.
    const auto store = [&](std::string_view out) { return !raw && !(raw = out)->empty(); };
    const Option options[] = {
        {"-o, --output, --raw", true, store, "names the file to write, once", "OUT",
         "write the decoded frame store to OUT, byte for byte"},
        {"--png", true, [&](std::string_view dir) { png = dir; return !dir.empty(); }, "names the folder to write in", "DIR",
         "write frame000.png, frame001.png, ... in DIR"},
        {"--scale", true, [&](std::string_view n) { scale = 0; return ParseNumber(n, std::uint32_t{kMaxScale}, *scale) && *scale > 0; },
         "the scale is a whole number from 1 to 64", "N", "with --png: each pixel as N x N (1 to 64; default 1)"},
        {"--force", false, [&](std::string_view) { return force = true; }, {}, {},
         "with --png: remove the frame*.png files DIR holds first"},
        QuietOption(),
    };
    if (const auto done = ReadFileCommandLine(invocation, options)) return *done;
    if (!raw && !png) return UsageError("frames needs what to write: -o OUT for the frame store, --png DIR for pictures");
    if (raw && png) return UsageError("-o and --png: frames writes one of them at a time");
    if (raw && (scale || force)) return UsageError(std::string(scale ? "--scale" : "--force") + " goes with --png only");
    const std::string& name = invocation.subject;
    FileBytes bytes;
    if (const int failed = ReadSubject(invocation, bytes)) return failed;
    if (raw) return FramesRaw(name, bytes, *raw);
    return FramesPng(name, bytes, *png, scale.value_or(1), force);
}

}  // namespace floxa::tool
