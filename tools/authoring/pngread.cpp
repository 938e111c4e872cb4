/*
 * Checks and decodes PNG files held in memory, using libpng's simplified API. One function reads
 * only the header, so a caller can turn down a file by its claimed size before paying for the
 * pixels. The other decodes into a Picture, which takes one of two forms: colour map with indices,
 * or three bytes a pixel with no map. The two share no state, and each checks the signature
 * itself.
 */
#include "tools/authoring/pngread.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace floxa::tool {

bool ReadPngHeader(std::span<const std::uint8_t> png, PngHeader& header, std::string& error) {
    if (png.size() < 8 || png_sig_cmp(png.data(), 0, 8) != 0) return error = "is not a PNG file", false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        return error = std::string("does not decode as PNG: ") + image.message, false;
    }
    png_image_free(&image);
    // libpng has read IHDR, which a PNG holds first: bit depth and colour type follow the sides.
    const auto be32 = [&](std::size_t at) {
        return std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 | std::uint32_t{png[at + 2]} << 8 | png[at + 3];
    };
    // The 8-byte signature, a 4-byte length and the 4-byte name IHDR put the width at byte 16 and
    // the height at 20. The fields are filled before the two checks below, so a false return can
    // leave them set.
    header.width = be32(16);
    header.height = be32(20);
    const std::string size = std::to_string(header.width) + " x " + std::to_string(header.height);
    if (header.width > 65535 || header.height > 65535) {
        return error = "is " + size + "; frames are at most 65535 pixels a side", false;
    }
    static constexpr std::uint32_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    const std::uint32_t depth = png[24], type = png[25];
    // Pixel bytes from bits, in 64 bits: 1000 x 1000 at depth 8 and type 6 (four channels) is
    // 4000000, so a file under 3875 bytes is refused. The side check above keeps the product from
    // overflowing.
    const std::uint64_t pixelBytes = std::uint64_t{header.width} * header.height * depth * kChannels[type < 7 ? type : 0] / 8;
    if (png.size() < pixelBytes / 1032) {
        return error = "claims " + size + " pixels, which its " + std::to_string(png.size()) + " bytes cannot hold", false;
    }
    return true;
}


bool DecodePng(std::span<const std::uint8_t> png, Picture& picture, std::string& error) {
    if (png.size() < 8 || png_sig_cmp(png.data(), 0, 8) != 0) {
        error = "is not a PNG file";
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        error = std::string("does not decode as PNG: ") + image.message;
        return false;
    }
    // A colour map of at most 256 entries comes through as the file has it: same order, same indices.
    const bool mapped = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    // Set before the buffers are sized, because the size macros work from this format: one byte a
    // pixel with a map, four without.
    image.format = mapped ? PNG_FORMAT_RGBA_COLORMAP : PNG_FORMAT_RGBA;
    const std::uint32_t width = image.width, height = image.height;
    std::vector<std::uint8_t> buffer, colourMap;
    try {
        buffer.resize(PNG_IMAGE_SIZE(image));
        colourMap.resize(mapped ? PNG_IMAGE_COLORMAP_SIZE(image) : 0);
    } catch (const std::bad_alloc&) {
        png_image_free(&image);
        error = "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " does not fit in memory";
        return false;
    }
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, mapped ? colourMap.data() : nullptr)) {
        error = std::string("does not decode as PNG: ") + image.message;
        png_image_free(&image);
        return false;
    }
    // Replaced only once decoding has succeeded, so a failure leaves the caller's picture as it
    // was.
    picture = {};
    picture.width = width;
    picture.height = height;
    const std::size_t count = std::size_t{width} * height;
    bool opaque = true;
    for (std::uint32_t i = 0; mapped && i < image.colormap_entries; ++i) {
        const std::uint8_t* c = &colourMap[4 * i];
        picture.colours.push_back({c[0], c[1], c[2]});
        opaque = opaque && c[3] == 255;
    }
    const std::size_t entries = picture.colours.size();
    // A map may have fewer than 256 entries, so a pixel byte can point past its end.
    const bool inMap = std::all_of(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(mapped ? count : 0),
                                   [&](std::uint8_t i) { return i < entries; });
    if (mapped && opaque && inMap) {
        picture.pixels = std::move(buffer);
        return true;
    }
    // The file has no transparency: what is see-through is laid on black, and so is an index
    // beyond the colour map.
    static constexpr std::uint8_t kBlack[4] = {0, 0, 0, 255};
    picture.pixels.resize(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* c = !mapped ? &buffer[4 * i] : buffer[i] < entries ? &colourMap[4 * std::size_t{buffer[i]}] : kBlack;
        // Scales by alpha, rounding down: 200 at alpha 128 gives 25600 / 255 = 100, and alpha 255
        // changes nothing.
        for (int k = 0; k < 3; ++k) picture.pixels[3 * i + k] = static_cast<std::uint8_t>(c[k] * c[3] / 255);
    }
    // An empty map is what marks the pixels as three bytes each; CutSheet takes its pixel size
    // from this.
    picture.colours.clear();
    return true;
}

}  // namespace floxa::tool
