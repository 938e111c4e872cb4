// flxtool frames: the decoded frame store, raw or as one PNG per frame.
#include <cstdio>
#include <filesystem>

#include "anim/frames.h"
#include "anim/palette.h"
#include "tools/flxtool.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace floxa::tool {

namespace {

// The store exactly as the programs build it, or an error already reported. Nothing is allocated
// for frames that do not decode.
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

}  // namespace

int FramesRaw(const std::string& name, std::span<const std::uint8_t> file, const std::string& out) {
    AnimationHeader header;
    FrameGeometry geometry;
    std::vector<std::uint8_t> store;
    if (!BuildStore(name, file, header, geometry, store)) return kFailed;
    std::FILE* f = std::fopen(out.c_str(), "wb");
    if (f == nullptr) return Fail(out, "cannot be written");
    const bool written = std::fwrite(store.data(), 1, store.size(), f) == store.size();
    if (std::fclose(f) != 0 || !written) return Fail(out, "cannot be written");
    return kOk;
}

int FramesPng(const std::string& name, std::span<const std::uint8_t> file, const std::string& dir) {
    AnimationHeader header;
    FrameGeometry geometry;
    std::vector<std::uint8_t> store;
    if (!BuildStore(name, file, header, geometry, store)) return kFailed;
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) return Fail(dir, "cannot be made: " + error.message());

    // Indices above 15 have no colour of the animation's; the programs show them black.
    std::array<std::uint8_t, 256 * 3> rgb{};
    const auto colours = ReadPalette(header, file);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        rgb[3 * i] = colours[i].red;
        rgb[3 * i + 1] = colours[i].green;
        rgb[3 * i + 2] = colours[i].blue;
    }
    // The PNG writer sizes its buffers in int and grows them by doubling: past about 1 GiB of
    // filtered rows or compressed output they would overflow. Half a gigabyte leaves room for the
    // compressor's worst case.
    if ((std::uint64_t{header.width} * 3 + 1) * header.height > (std::uint64_t{1} << 29)) {
        return Fail(name, "frames of " + std::to_string(header.width) + " x " + std::to_string(header.height) +
                              " are too large for the PNG writer");
    }
    std::vector<std::uint8_t> image;
    if (!TryResize(image, std::uint64_t{header.width} * header.height * 3)) {
        return Fail(name, "a picture of " + std::to_string(header.width) + " x " + std::to_string(header.height) +
                              " does not fit in memory");
    }
    for (std::uint32_t n = 0; n < geometry.frameCount; ++n) {
        const std::uint8_t* frame = store.data() + std::size_t{n} * geometry.frameSize;
        for (std::uint32_t y = 0; y < header.height; ++y) {
            // Store rows run bottom-up; PNG rows top-down.
            const std::uint8_t* row = frame + std::size_t{header.height - 1 - y} * geometry.rowStride;
            std::uint8_t* px = &image[std::size_t{y} * header.width * 3];
            for (std::uint32_t x = 0; x < header.width; ++x, px += 3) {
                const std::uint8_t* c = &rgb[3 * std::size_t{row[x]}];
                px[0] = c[0];
                px[1] = c[1];
                px[2] = c[2];
            }
        }
        char leaf[32];
        std::snprintf(leaf, sizeof leaf, "frame%03u.png", static_cast<unsigned>(n));
        const std::string path = (std::filesystem::path(dir) / leaf).string();
        if (!stbi_write_png(path.c_str(), header.width, header.height, 3, image.data(), header.width * 3)) {
            return Fail(path, "cannot be written");
        }
    }
    return kOk;
}

}  // namespace floxa::tool
