/*
 * Assembles PNG files in memory and writes them to disk. PngOfRows asks a callback for one row at
 * a time, deflates it and hands the packed stream to PngWithData, which puts it between the header
 * chunks and the end chunk. The shape is not compared with the data, so a header may claim any
 * size.
 */
#include "tests/support/pngbytes.h"

#include <zlib.h>

#include <cstdio>
#include <stdexcept>

namespace floxa::test {

namespace {

void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void Chunk(std::vector<std::uint8_t>& out, const char type[4], std::span<const std::uint8_t> data) {
    PutBe32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers type and data but not the length. It is computed before PutBe32 appends,
    // while &out[typeAt] still points into the buffer.
    PutBe32(out, static_cast<std::uint32_t>(crc32(0, &out[typeAt], static_cast<uInt>(out.size() - typeAt))));
}

std::vector<std::uint8_t> Head(const PngShape& shape) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBe32(header, shape.width);
    PutBe32(header, shape.height);
    header.insert(header.end(), {shape.depth, shape.colourType, 0, 0, 0});
    Chunk(out, "IHDR", header);
    if (!shape.palette.empty()) Chunk(out, "PLTE", shape.palette);
    return out;
}

std::uint64_t RowBytes(const PngShape& shape) {
    static constexpr std::uint32_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    // Rounded up to whole bytes: 5 pixels of 4 bits in one channel are 20 bits, so 3 bytes.
    return (std::uint64_t{shape.width} * shape.depth * kChannels[shape.colourType % 7] + 7) / 8;
}

}  // namespace

std::vector<std::uint8_t> PngWithData(const PngShape& shape, std::span<const std::uint8_t> idat) {
    std::vector<std::uint8_t> out = Head(shape);
    Chunk(out, "IDAT", idat);
    Chunk(out, "IEND", {});
    return out;
}

std::vector<std::uint8_t> PngOfRows(const PngShape& shape,
                                    const std::function<void(std::uint32_t y, std::span<std::uint8_t> row)>& row) {
    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK) throw std::runtime_error("deflateInit");
    std::vector<std::uint8_t> line(RowBytes(shape) + 1), packed, chunk(1 << 16);
    // One pass more than there are rows: the last brings no input and finishes the stream.
    for (std::uint32_t y = 0; y <= shape.height; ++y) {
        const bool last = y == shape.height;
        if (!last) {
            line[0] = 0;
            row(y, std::span(line).subspan(1));
        }
        z.next_in = line.data();
        z.avail_in = last ? 0 : static_cast<uInt>(line.size());
        int status = Z_OK;
        // A full output chunk may mean that more is pending, so deflate runs again; the last pass
        // goes on until the stream ends.
        do {
            z.next_out = chunk.data();
            z.avail_out = static_cast<uInt>(chunk.size());
            status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            packed.insert(packed.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
        } while (z.avail_out == 0 || (last && status != Z_STREAM_END));
    }
    deflateEnd(&z);
    return PngWithData(shape, packed);
}

bool WritePng(const std::string& path, const std::vector<std::uint8_t>& png) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Buffered bytes can still fail to be written at the close, so its result counts too. Closing
    // comes first so that a short write also releases the file.
    return std::fclose(f) == 0 && ok;
}

}  // namespace floxa::test
