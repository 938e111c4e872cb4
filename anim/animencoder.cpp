/*
 * Builds a complete animation file in memory from an AnimationSource. EncodeAnimation starts with
 * a zeroed 128-byte header, writes the plain numbers into it, then appends the blocks in the order
 * the source gives and patches each one's offset into the header as it lands. EncodeFrame supplies
 * the stored rows. The header writes go through the bounds-checked PutBe16 and PutBe32 on the
 * growing vector, by position rather than by pointer, so a reallocation between them does no harm.
 */
#include "anim/animencoder.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "anim/animfile.h"
#include "anim/bytes.h"
#include "anim/frames.h"

namespace floxa {

std::uint16_t PaletteWord(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // Bit 0 stays 0. Red 255, green 128, blue 8 become 31, 16 and 1, giving 0x07C0, 0x8000 and
    // 0x0002, together 0x87C2.
    return static_cast<std::uint16_t>((green >> 3) << 11 | (red >> 3) << 6 | (blue >> 3) << 1);
}

void PutBe16(std::vector<std::uint8_t>& file, std::size_t offset, std::uint16_t value) {
    // The offset is compared first so that the subtraction cannot wrap below zero.
    if (offset > file.size() || file.size() - offset < 2) throw std::out_of_range("PutBe16");
    floxa::PutBe16(file.data() + offset, value);
}

void PutBe32(std::vector<std::uint8_t>& file, std::size_t offset, std::uint32_t value) {
    if (offset > file.size() || file.size() - offset < 4) throw std::out_of_range("PutBe32");
    floxa::PutBe32(file.data() + offset, value);
}

std::vector<std::uint8_t> EncodeFrame(std::uint16_t pixelFormat, std::uint16_t width,
                                      std::uint16_t height, const std::vector<std::uint8_t>& pixels) {
    if (pixels.size() != std::size_t{width} * height) throw std::invalid_argument("frame size");
    if (pixelFormat != 1) return pixels;  // a byte per pixel; other formats are written unchanged
    std::vector<std::uint8_t> out;
    const std::uint32_t leftover = width % 8u;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels.data() + std::size_t{y} * width;  // rows of width 0 have no element to name
        // Byte i of a group holds pixel i in its low nibble and pixel i + 4 in its high one, so
        // pixels 1 to 8 become 51 62 73 84 in hex. Places past `count` are written as 0 without
        // reading the row, which keeps a short last group inside it.
        auto group = [&](std::uint32_t first, std::uint32_t count, std::uint32_t bytes) {
            for (std::uint32_t i = 0; i < bytes; ++i) {
                const std::uint8_t low = i < count ? row[first + i] : 0;
                const std::uint8_t high = i + 4 < count ? row[first + i + 4] : 0;
                if (low > 15 || high > 15) throw std::invalid_argument("packed pixel above 15");
                out.push_back(static_cast<std::uint8_t>(high << 4 | low));
            }
        };
        for (std::uint32_t x = 0; x + 8 <= width; x += 8) group(x, 8, 4);
        group(width - leftover, leftover, PackedTailBytes(leftover));
    }
    return out;
}

std::vector<std::uint8_t> EncodeAnimation(const AnimationSource& s) {
    const HeaderOffsets& at = kHeaderOffsets;
    std::vector<std::uint8_t> file(kHeaderSize, 0);
    std::copy(kMagic.begin(), kMagic.end(), file.begin() + at.magic);
    PutBe16(file, at.pixelFormat, s.pixelFormat);
    PutBe16(file, at.width, s.width);
    PutBe16(file, at.height, s.height);
    PutBe16(file, at.sequenceLength, static_cast<std::uint16_t>(s.sequence.size()));
    PutBe16(file, at.loopStart, s.loopStart);
    PutBe16(file, at.frameWait, s.frameWait);

    auto place = [&](std::size_t offsetField, const std::vector<std::uint8_t>& bytes) {
        // The filler goes in before the offset is taken, so the header names the block's first
        // real byte: after the bare header, a gap of 4 puts the block at 132.
        file.insert(file.end(), s.gap, 0xEE);
        PutBe32(file, offsetField, static_cast<std::uint32_t>(file.size()));
        file.insert(file.end(), bytes.begin(), bytes.end());
    };
    auto placeClip = [&](std::size_t field, const ClipSource& clip) {
        if (clip.adpcm.empty()) return;  // an absent clip keeps offset, length and rate at 0
        place(field + kClipOffsets.offset, clip.adpcm);
        PutBe32(file, field + kClipOffsets.length, static_cast<std::uint32_t>(clip.adpcm.size()));
        PutBe16(file, field + kClipOffsets.rateCode, clip.rateCode);
    };
    // A block left out of the order keeps offset 0; one listed twice is appended twice, and the
    // header names the later copy.
    for (const Block block : s.order) {
        switch (block) {
            case Block::Frames: {
                std::vector<std::uint8_t> data;
                for (const auto& frame : s.frames) {
                    const auto rows = EncodeFrame(s.pixelFormat, s.width, s.height, frame);
                    data.insert(data.end(), rows.begin(), rows.end());
                }
                place(at.frameDataOffset, data);
                break;
            }
            case Block::Palette: {
                std::vector<std::uint8_t> words(kPaletteBytes);
                for (std::size_t i = 0; i < 16; ++i) PutBe16(words, 2 * i, s.palette[i]);
                place(at.paletteOffset, words);
                break;
            }
            case Block::Sequence: place(at.sequenceOffset, s.sequence); break;
            case Block::StartClip: placeClip(at.startClip, s.startClip); break;
            case Block::LoopClip: placeClip(at.loopClip, s.loopClip); break;
            case Block::EndClip: placeClip(at.endClip, s.endClip); break;
        }
    }
    return file;
}

bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a short write; its own
    // result counts because buffered bytes may only reach the disk there.
    return std::fclose(f) == 0 && ok;
}

}  // namespace floxa
