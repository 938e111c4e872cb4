// PNG frames to the animation's frames and 16 colours, for flxtool pack. Linux-only (libpng and
// libimagequant).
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

#include "tools/indexedpng.h"

namespace floxa::tool {

struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<Rgb> colours;          // the picture's own colour map; empty for a full-colour picture
    std::vector<std::uint8_t> pixels;  // indices into `colours`, or else red, green, blue for each pixel
};

// Decodes a PNG file's bytes; false with the decoder's reason.
bool DecodePng(std::span<const std::uint8_t> png, Picture& picture, std::string& error);

struct PackedFrames {
    std::array<std::uint16_t, 16> palette{};       // palette words
    std::vector<std::vector<std::uint8_t>> frames;  // the different frames, 0 to 15 a pixel, in input order
    std::vector<std::uint32_t> frameOf;             // for each picture, the frame that holds it
    std::uint32_t coloursBefore = 0;                // colours found, when they had to be quantized; else 0
};

// The frames and palette for pictures of one size; false with the reason (no memory, or the
// quantizer failing).
bool PackFrames(const std::vector<Picture>& pictures, bool dither, PackedFrames& packed, std::string& error);

// Whether packed 4-bit rows can hold these frames: rows whose width leaves 7 pixels after the last
// whole group carry no bytes for them, so those pixels must be 0.
bool FitsPackedFormat(const std::vector<std::vector<std::uint8_t>>& frames, std::uint32_t width,
                      std::uint32_t height);

}  // namespace floxa::tool
