/*
 * Builds a whole animation file in memory and, as a separate step, puts bytes on disk.
 * WriteAnimation starts from a zeroed 128-byte header, appends the blocks in the order the source
 * gives, and writes each block's offset back into the header once its place is known. Frames pass
 * through EncodeFrame on the way, and multi-byte fields are stored big-endian.
 */
#include "tools/flxwriter.h"

#include <cstdio>
#include <stdexcept>

#include "anim/frames.h"

namespace floxa {

// Keeps the top five bits of each colour, with green highest, then red, then blue, and bit 0
// clear. Pure red 255 gives 31 << 6 = 0x07C0.
std::uint16_t PaletteWord(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<std::uint16_t>((green >> 3) << 11 | (red >> 3) << 6 | (blue >> 3) << 1);
}

// Overwrites and never grows the buffer: at() throws std::out_of_range when the field does not lie
// within it.
void PutBe16(std::vector<std::uint8_t>& file, std::size_t offset, std::uint16_t value) {
    file.at(offset) = static_cast<std::uint8_t>(value >> 8);
    file.at(offset + 1) = static_cast<std::uint8_t>(value);
}

void PutBe32(std::vector<std::uint8_t>& file, std::size_t offset, std::uint32_t value) {
    PutBe16(file, offset, static_cast<std::uint16_t>(value >> 16));
    PutBe16(file, offset + 2, static_cast<std::uint16_t>(value));
}

// In format 1 each eight pixels become four bytes: byte i holds pixel i in its low half and pixel
// i + 4 in its high half, so a row of 1 to 8 is stored as 51 62 73 84 in hexadecimal.
std::vector<std::uint8_t> EncodeFrame(std::uint16_t pixelFormat, std::uint16_t width,
                                      std::uint16_t height, const std::vector<std::uint8_t>& pixels) {
    if (pixels.size() != std::size_t{width} * height) throw std::invalid_argument("frame size");
    if (pixelFormat != 1) return pixels;  // a byte per pixel; other formats are written unchanged
    std::vector<std::uint8_t> out;
    const std::uint32_t leftover = width % 8u;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels.data() + std::size_t{y} * width;  // rows of width 0 have no element to name
        auto group = [&](std::uint32_t first, std::uint32_t count, std::uint32_t bytes) {
            for (std::uint32_t i = 0; i < bytes; ++i) {
                // Positions past count read as 0, which keeps a short last group from reading into
                // the next row.
                const std::uint8_t low = i < count ? row[first + i] : 0;
                const std::uint8_t high = i + 4 < count ? row[first + i + 4] : 0;
                if (low > 15 || high > 15) throw std::invalid_argument("packed pixel above 15");
                out.push_back(static_cast<std::uint8_t>(high << 4 | low));
            }
        };
        for (std::uint32_t x = 0; x + 8 <= width; x += 8) group(x, 8, 4);
        // The last width % 8 pixels get only the bytes PackedTailBytes allows; a pixel with no
        // byte there is neither stored nor tested against 15.
        group(width - leftover, leftover, PackedTailBytes(leftover));
    }
    return out;
}

std::vector<std::uint8_t> WriteAnimation(const AnimationSource& s) {
    std::vector<std::uint8_t> file(128, 0);
    const char magic[] = "FLXDAT";
    for (int i = 0; i < 6; ++i) file[i] = static_cast<std::uint8_t>(magic[i]);
    PutBe16(file, 8, s.pixelFormat);
    PutBe16(file, 10, s.width);
    PutBe16(file, 12, s.height);
    // The length field has 16 bits, so the caller must keep the sequence to 65535 entries.
    PutBe16(file, 26, static_cast<std::uint16_t>(s.sequence.size()));
    PutBe16(file, 28, s.loopStart);
    PutBe16(file, 30, s.frameWait);

    // The offset is taken after the gap filler, so it names the block's first byte: with a gap of
    // 4 the first block starts at 132.
    auto place = [&](std::size_t offsetField, const std::vector<std::uint8_t>& bytes) {
        file.insert(file.end(), s.gap, 0xEE);
        PutBe32(file, offsetField, static_cast<std::uint32_t>(file.size()));
        file.insert(file.end(), bytes.begin(), bytes.end());
    };
    auto placeClip = [&](std::size_t field, const ClipSource& clip) {
        if (clip.adpcm.empty()) return;  // an absent clip keeps offset, length and rate at 0
        place(field, clip.adpcm);
        PutBe32(file, field + 4, static_cast<std::uint32_t>(clip.adpcm.size()));
        PutBe16(file, field + 8, clip.rateCode);
    };
    // A block left out of the order keeps offset 0 in the header.
    for (const Block block : s.order) {
        switch (block) {
            case Block::Frames: {
                std::vector<std::uint8_t> data;
                // All frames go into one block with nothing between them, as the header has a
                // single offset for them.
                for (const auto& frame : s.frames) {
                    const auto rows = EncodeFrame(s.pixelFormat, s.width, s.height, frame);
                    data.insert(data.end(), rows.begin(), rows.end());
                }
                place(14, data);
                break;
            }
            case Block::Palette: {
                std::vector<std::uint8_t> words(32);
                for (std::size_t i = 0; i < 16; ++i) PutBe16(words, 2 * i, s.palette[i]);
                place(18, words);
                break;
            }
            case Block::Sequence: place(22, s.sequence); break;
            case Block::StartClip: placeClip(46, s.startClip); break;
            case Block::LoopClip: placeClip(56, s.loopClip); break;
            case Block::EndClip: placeClip(66, s.endClip); break;
        }
    }
    return file;
}

bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; its own failure
    // counts too, since buffered bytes may only be written then.
    return std::fclose(f) == 0 && ok;
}

}  // namespace floxa
