// flxtool frames: the decoded frame store, raw or as one PNG per frame.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "anim/frames.h"
#include "anim/palette.h"
#include "tools/flxtool.h"
#include "tools/outputfile.h"
#include "tools/pixelscale.h"


namespace floxa::tool {

bool BuildStore(const std::string& name, std::span<const std::uint8_t> file, AnimationHeader& header,
                FrameGeometry& geometry, std::vector<std::uint8_t>& store) {
    const auto parsed = ParseAnimationHeader(file);
    if (!parsed) {
        Fail(name, RefusalReason(file));
        return false;
    }
    header = *parsed;
    const std::string cannot = "frames cannot be decoded: ";
    if (!FileRowBytes(header.pixelFormat, header.width)) {
        Fail(name, cannot + "pixelFormat " + std::to_string(header.pixelFormat) + " is neither 0 nor 1");
        return false;
    }
    // The programs' store would be an empty block, which they cannot lock: they show no frames.
    if (header.width == 0 || header.height == 0) {
        Fail(name, cannot + (header.width == 0 ? "width" : "height") + " 0 leaves the frames without pixels");
        return false;
    }
    geometry = MeasureFrames(header, file);
    if (!TryResize(store, geometry.storeSize)) {
        Fail(name, cannot + "a frame store of " + std::to_string(geometry.storeSize) +
                       " bytes does not fit in memory");
        return false;
    }
    if (!DecodeFrameData(header, file, geometry, store)) {
        Fail(name, cannot + "the decoder refused the store");
        return false;
    }
    return true;
}

int FramesRaw(const std::string& name, std::span<const std::uint8_t> file, const std::string& out) {
    AnimationHeader header;
    FrameGeometry geometry;
    std::vector<std::uint8_t> store;
    if (!BuildStore(name, file, header, geometry, store)) return kFailed;
    std::string error;
    return WriteOutputFile(out, store, error) ? kOk : Fail(out, error);
}

std::vector<std::uint8_t> FramePixels(std::span<const std::uint8_t> store, const AnimationHeader& header,
                                      const FrameGeometry& geometry, std::uint32_t n) {
    std::vector<std::uint8_t> pixels(std::size_t{header.width} * header.height);
    const std::uint8_t* frame = store.data() + std::size_t{n} * geometry.frameSize;
    for (std::uint32_t y = 0; y < header.height; ++y) {
        // Store rows run bottom-up; pictures top-down.
        const std::uint8_t* row = frame + std::size_t{header.height - 1u - y} * geometry.rowStride;
        std::copy_n(row, header.width, &pixels[std::size_t{y} * header.width]);
    }
    return pixels;
}

std::vector<Rgb> PictureColours(const AnimationHeader& header, std::span<const std::uint8_t> file,
                                std::span<const std::uint8_t> store) {
    const auto colours = ReadPalette(header, file, ColourRange::Full);
    // Indices above 15 have no colour of the animation's; the programs show them black. Only a
    // store that holds them needs the longer table.
    const bool beyond = std::any_of(store.begin(), store.end(), [](std::uint8_t p) { return p > 15; });
    std::vector<Rgb> rgb(beyond ? 256 : 16, Rgb{0, 0, 0});
    for (std::size_t i = 0; i < colours.size(); ++i) rgb[i] = {colours[i].red, colours[i].green, colours[i].blue};
    return rgb;
}

int FramesPng(const std::string& name, std::span<const std::uint8_t> file, const std::string& dir,
              std::uint32_t scale) {
    AnimationHeader header;
    FrameGeometry geometry;
    std::vector<std::uint8_t> store;
    if (!BuildStore(name, file, header, geometry, store)) return kFailed;
    const auto width = ScaledSize(header.width, scale), height = ScaledSize(header.height, scale);
    if (!width || !height) {
        return Fail(name, "frames of " + std::to_string(header.width) + " x " + std::to_string(header.height) +
                              " scaled by " + std::to_string(scale) + " pass 65535 pixels");
    }
    // The compressor sizes its buffers in int and grows them by doubling: past about 1 GiB of
    // rows or compressed output they would overflow. Half a gigabyte leaves room for its worst case.
    if ((std::uint64_t{*width} + 1) * *height > (std::uint64_t{1} << 29)) {
        return Fail(name, "frames of " + std::to_string(*width) + " x " + std::to_string(*height) +
                              " are too large for the PNG writer");
    }
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) return Fail(dir, "cannot be made: " + error.message());

    const std::vector<Rgb> colours = PictureColours(header, file, store);
    for (std::uint32_t n = 0; n < geometry.frameCount; ++n) {
        const auto pixels = ScalePixels(FramePixels(store, header, geometry, n), header.width, header.height, scale);
        char leaf[32];
        std::snprintf(leaf, sizeof leaf, "frame%03u.png", static_cast<unsigned>(n));
        const std::string path = (std::filesystem::path(dir) / leaf).string();
        const auto png = EncodeIndexedPng(*width, *height, colours, pixels);
        std::string reason = "does not fit in memory";
        if (png.empty() || !WriteOutputFile(path, png, reason)) return Fail(path, reason);
    }
    // What pack needs to make the same file again from these pictures.
    const auto sequence = file.subspan(header.sequenceOffset, header.sequenceLength);
    std::string entries;
    for (const std::uint8_t entry : sequence) entries += (entries.empty() ? "" : ",") + std::to_string(entry);
    std::printf("%u frames; to pack them again: --sequence %s --loop-start %u --wait %u\n", geometry.frameCount,
                entries.c_str(), header.loopStart, header.frameWait);
    return kOk;
}

}  // namespace floxa::tool
