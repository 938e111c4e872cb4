/*
 * Builds the whole PNG in memory: rows are gathered with their filter bytes, compressed as one
 * zlib stream, then written out as chunks in the order the format demands. One helper frames every
 * chunk with its length and checksum, so the encoder hands it only a type and data.
 */
#include "tools/io/indexedpng.h"

#include <algorithm>
#include <cstdlib>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include "anim/bytes.h"

namespace floxa::tool {

namespace {

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    // Built on the first call and reused: each entry is the effect of eight single-bit shifts, so
    // the loop below takes a byte per step.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const std::uint8_t b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void AppendBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.resize(out.size() + 4);
    PutBe32(&out[out.size() - 4], v);
}

// The length counts the data alone, so the empty IEND still takes 12 bytes: length 0, type and
// checksum.
void Chunk(std::vector<std::uint8_t>& out, const char type[4], std::span<const std::uint8_t> data) {
    AppendBe32(out, static_cast<std::uint32_t>(data.size()));
    // An index, since the inserts may reallocate; the checksum covers type and data but not the
    // length.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    AppendBe32(out, Crc32(std::span(out).subspan(typeAt)));
}

}  // namespace

std::vector<std::uint8_t> EncodeIndexedPng(std::uint32_t width, std::uint32_t height,
                                           std::span<const Rgb> colours, std::span<const std::uint8_t> pixels,
                                           std::span<const std::uint8_t> alphas) {
    std::vector<std::uint8_t> header;
    AppendBe32(header, width);
    AppendBe32(header, height);
    header.insert(header.end(), {8, 3, 0, 0, 0});  // 8 bits, colour-mapped, deflate, filter 0, no interlace
    std::vector<std::uint8_t> palette;
    for (const Rgb& c : colours) palette.insert(palette.end(), {c.red, c.green, c.blue});

    // Filter type 0 on every row: indices of pixel art rarely gain from the predicting filters.
    std::vector<std::uint8_t> rows;
    // One filter byte leads each row: 3 x 2 pixels make 2 x 4 = 8 bytes.
    rows.reserve(std::size_t{height} * (width + 1));
    for (std::uint32_t y = 0; y < height; ++y) {
        rows.push_back(0);
        const auto row = pixels.subspan(std::size_t{y} * width, width);
        rows.insert(rows.end(), row.begin(), row.end());
    }
    int packedSize = 0;
    unsigned char* packed = stbi_zlib_compress(rows.data(), static_cast<int>(rows.size()), &packedSize, 8);
    if (packed == nullptr) return {};
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Chunk(out, "IHDR", header);
    Chunk(out, "PLTE", palette);
    // Must stand between PLTE and IDAT, with no more entries than the palette has.
    if (!alphas.empty()) Chunk(out, "tRNS", alphas.first(std::min(alphas.size(), colours.size())));
    Chunk(out, "IDAT", std::span<const std::uint8_t>(packed, static_cast<std::size_t>(packedSize)));
    // Chunk has copied the bytes, so stb's buffer can go.
    STBIW_FREE(packed);
    Chunk(out, "IEND", {});
    return out;
}

}  // namespace floxa::tool
