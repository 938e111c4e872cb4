/*
 * Turns an animation file into something paintable and paints it. The bytes read from disk go to
 * LoadAnimation, which unpacks header, colours, sequence and frame store into one LoadedAnimation
 * that the drawing side only reads. MakePixelTable then folds the colours into a lookup for one
 * surface's channel layout, so it must be made again when that layout changes. DrawFrame joins the
 * two, looking up each store value in the table while scaling and clipping. An empty store is a
 * valid state throughout and ends as a black frame.
 */
#include "sdl/animation.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace floxa::sdl {

bool ReadAnimationFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    // Asked of the open file, so that what is read is what was judged.
    struct stat info {};
    // On Linux fopen can open a directory for reading, and a pipe has no size to go by, so both
    // are turned away before st_size is used.
    if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "not a regular file";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(info.st_size));
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
    // A file that shrank after fstat gives fewer bytes than its size promised and fails here.
    if (got != bytes.size() || std::ferror(file.get())) {
        error = "cannot be read whole";
        return false;
    }
    return true;
}

std::optional<LoadedAnimation> LoadAnimation(std::span<const std::uint8_t> file, std::string& reason) {
    const auto header = ParseAnimationHeader(file);
    if (!header) {
        reason = "refused";
        // The first problem that causes refusal names the reason; the plain word stays when the
        // list holds none.
        for (const FileProblem& p : CheckAnimationFile(file)) {
            if (p.effect == Effect::Refused) {
                reason = "refused: " + p.field + " " + p.value + " " + p.reason;
                break;
            }
        }
        return std::nullopt;
    }
    LoadedAnimation a;
    a.header = *header;
    a.colours = ReadPalette(a.header, file);
    a.geometry = MeasureFrames(a.header, file);
    // subspan checks no bounds itself, so this must stay behind the header's acceptance above.
    const auto sequence = file.subspan(a.header.sequenceOffset, a.header.sequenceLength);
    a.sequence.assign(sequence.begin(), sequence.end());
    if (FileRowBytes(a.header.pixelFormat, a.header.width)) {
        a.store.assign(static_cast<std::size_t>(a.geometry.storeSize), 0);
        // A failed decode drops the whole store, so a half-filled one is never drawn.
        if (!DecodeFrameData(a.header, file, a.geometry, a.store)) a.store.clear();
    }
    return a;
}

PixelTable MakePixelTable(const LoadedAnimation& animation, int redShift, int greenShift, int blueShift) {
    PixelTable table{};  // past the 16 colours: black
    for (std::size_t i = 0; i < animation.colours.size(); ++i) {
        const Rgb& c = animation.colours[i];
        // Widened before the shift, so a part at shift 24 cannot overflow a signed int. With
        // shifts 16, 8 and 0, red 255, green 128, blue 0 gives 0xFF8000.
        table[i] = std::uint32_t{c.red} << redShift | std::uint32_t{c.green} << greenShift |
                   std::uint32_t{c.blue} << blueShift;
    }
    return table;
}

void DrawFrame(const LoadedAnimation& animation, const PixelTable& table, std::uint32_t frameOffset, int scale,
               int x, int y, PixelTarget target) {
    const int width = animation.header.width, height = animation.header.height;
    const std::uint32_t stride = animation.geometry.rowStride;
    // Summed in 64 bits: an offset near 4 GiB plus a frame would wrap in 32 and pass the test.
    const bool haveFrame = !animation.store.empty() &&
                           std::uint64_t{frameOffset} + animation.geometry.frameSize <= animation.store.size();
    scale = std::max(scale, 1);
    // Clipped once here, so the loops need no test per pixel. With x -5, width 32, scale 2 and a
    // target 50 wide, left is 0 and right is min(50, 59) = 50; column 0 then shows source pixel 5
    // / 2 = 2.
    const int left = std::max(x, 0), right = static_cast<int>(std::min<std::int64_t>(
                                         target.width, std::int64_t{x} + std::int64_t{width} * scale));
    const int top = std::max(y, 0), bottom = static_cast<int>(std::min<std::int64_t>(
                                        target.height, std::int64_t{y} + std::int64_t{height} * scale));
    for (int row = top; row < bottom; ++row) {
        std::uint32_t* out = target.pixels + static_cast<std::size_t>(row) * target.pitch;
        if (!haveFrame) {
            // A frame wholly left of the target has right below left; the max makes that an empty
            // fill.
            std::fill(out + left, out + std::max(left, right), 0u);
            continue;
        }
        // The store's rows run bottom-up.
        const int sourceRow = height - 1 - (row - y) / scale;
        // At height 32, scale 2 and y 0, target rows 0 and 1 read store row 31, and row 63 reads
        // row 0.
        const std::uint8_t* in = animation.store.data() + frameOffset + static_cast<std::size_t>(sourceRow) * stride;
        for (int column = left; column < right; ++column) out[column] = table[in[(column - x) / scale]];
    }
}

}  // namespace floxa::sdl
