// The pictures pack reads, and PNG files read into them. Linux-only (libpng).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/io/indexedpng.h"

namespace floxa::tool {

struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<Rgb> colours;          // the picture's own colour map; empty for a full-colour picture
    std::vector<std::uint8_t> pixels;  // indices into `colours`, or else red, green, blue for each pixel
};

// What a PNG's header says, read without decoding anything.
struct PngHeader {
    std::uint32_t width = 0, height = 0;
};

// The header of a PNG file's bytes; false with the reason for a file that is no PNG, that claims
// a side past 65535 pixels, or that is too short to hold the pixels it claims even at deflate's
// best (1032 to 1), so that such a file is refused before a byte of it is decoded.
bool ReadPngHeader(std::span<const std::uint8_t> png, PngHeader& header, std::string& error);

// Decodes a PNG file's bytes; false with the decoder's reason.
bool DecodePng(std::span<const std::uint8_t> png, Picture& picture, std::string& error);

}  // namespace floxa::tool
