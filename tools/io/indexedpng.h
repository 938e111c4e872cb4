// Writes 8-bit colour-mapped PNGs: the frames keep their palette indices, so a frame written here
// and packed again comes back as the same bytes, and every PNG viewer still shows its colours.
// Platform-free (its compressor is stb's), so flxtool.exe writes the same files.
//
// Limits: width and height 1 to 65535; at most 256 colours; indices at or above the colour count
// are the caller's to avoid. Rows are given top-down with a stride of `width`. The compressed data
// are sized in int by stb, so the caller keeps width x height well under 2^29.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "anim/palette.h"

namespace floxa::tool {

// The whole PNG file, or an empty vector when the compressor could not get its memory. `alphas`,
// when given, holds the opacity of the first colours (0 see-through, 255 opaque; those after it
// are opaque), as an icon's transparent pixels need; at most one a colour.
std::vector<std::uint8_t> EncodeIndexedPng(std::uint32_t width, std::uint32_t height,
                                           std::span<const Rgb> colours, std::span<const std::uint8_t> pixels,
                                           std::span<const std::uint8_t> alphas = {});

}  // namespace floxa::tool
