// Pictures to the animation's frames and 16 colours, for flxtool pack. Linux-only (libimagequant).
//
// Limits: pictures of 1 to 65535 pixels a side, all of one size. Colour-mapped pictures that share
// their colours and use no more than 16 keep their indices, so frames written by `frames --png`
// come back as the same bytes. Other pictures have their colours reduced to the file's 5 bits a
// component; more than 16 of those are quantized to 16. Transparent pixels are laid on black.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/authoring/pngread.h"

namespace floxa::tool {

// Tells pictures apart as PackFrames will, one picture at a time, keeping only a digest of each:
// so that a store too large for the file is refused before all pictures are held at once.
class FrameDigests {
public:
    void Add(const Picture& picture);
    // For each picture added, the frame that will hold it, pictures that could be one frame taken
    // as one (so the count is never above PackFrames'); empty where the quantizer decides which
    // pictures become one frame.
    std::vector<std::uint32_t> FrameOf() const;

private:
    std::vector<std::uint64_t> indices_, words_;  // a digest of each picture's indices, and of its colours
    std::array<std::uint16_t, 16> palette_{};
    std::array<bool, 16> known_{};
    bool keepIndices_ = true;
    std::vector<std::uint16_t> colours_;  // different colours seen, up to 17
};

struct PackedFrames {
    std::array<std::uint16_t, 16> palette{};       // palette words
    std::vector<std::vector<std::uint8_t>> frames;  // the different frames, 0 to 15 a pixel, in input order
    std::vector<std::uint32_t> frameOf;             // for each picture, the frame that holds it
    std::uint32_t coloursBefore = 0;                // colours found, when they had to be quantized; else 0
};

// The frames and palette for pictures of one size, whose pixels may be taken; false with the
// reason (no memory, or the quantizer failing).
bool PackFrames(std::vector<Picture>& pictures, bool dither, PackedFrames& packed, std::string& error);

// Whether packed 4-bit rows can hold these frames: rows whose width leaves 7 pixels after the last
// whole group carry no bytes for them, so those pixels must be 0.
bool FitsPackedFormat(const std::vector<std::vector<std::uint8_t>>& frames, std::uint32_t width,
                      std::uint32_t height);

}  // namespace floxa::tool
