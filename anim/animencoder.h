// Encodes animation files: the exact inverse of the reader, field for field by the header's one
// offset table. Every test fixture, the demo animation and flxtool pack's output are made with it.
// Platform-free.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace floxa {

enum class Block { Frames, Palette, Sequence, StartClip, LoopClip, EndClip };

struct ClipSource {
    std::vector<std::uint8_t> adpcm;  // two codes a byte, the earlier one in the low nibble
    std::uint16_t rateCode = 0;
};

struct AnimationSource {
    std::uint16_t pixelFormat = 0;  // 0: a byte per pixel; 1: packed 4-bit pixels
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    // Each frame is width x height pixels, top row first. Packed frames take pixels 0 to 15.
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<std::uint8_t> sequence;
    std::uint16_t loopStart = 0;
    std::uint16_t frameWait = 1;
    std::array<std::uint16_t, 16> palette{};  // palette words: green 15-11, red 10-6, blue 5-1
    ClipSource startClip, loopClip, endClip;
    // Where the blocks go after the header, and the bytes of filler before each; any order is valid.
    std::vector<Block> order = {Block::Frames, Block::Palette, Block::Sequence,
                                Block::StartClip, Block::LoopClip, Block::EndClip};
    std::uint32_t gap = 0;
};

// Packs a colour of 8-bit components into a palette word, keeping each component's top 5 bits.
std::uint16_t PaletteWord(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The rows of one frame as the file stores them.
std::vector<std::uint8_t> EncodeFrame(std::uint16_t pixelFormat, std::uint16_t width,
                                      std::uint16_t height, const std::vector<std::uint8_t>& pixels);

// The whole file's bytes.
std::vector<std::uint8_t> EncodeAnimation(const AnimationSource& source);

// `value` over the bytes at `offset` of `file`, which must hold them: header fields patched, for
// making files the reader must refuse.
void PutBe16(std::vector<std::uint8_t>& file, std::size_t offset, std::uint16_t value);
void PutBe32(std::vector<std::uint8_t>& file, std::size_t offset, std::uint32_t value);

// `bytes` to the file at `path`, for tests and the demo's build; false when it cannot be written.
bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace floxa
