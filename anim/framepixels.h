// One frame of a decoded animation drawn as 32-bit pixels grown by a whole factor, for the Linux
// programs' windows: the SDL player's surface and the hack's X image both draw through it.
// Platform-free.
//
// Limits: a store the decoder could not fill draws black, and so do store values 16 to 255, as
// the Windows programs' colour table has them. Drawing writes only inside the rectangle given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "anim/decoded.h"

namespace floxa {

// The pixel value of each store value for a 32-bit surface whose colour parts sit at these shifts.
using PixelTable = std::array<std::uint32_t, 256>;
PixelTable MakePixelTable(const DecodedAnimation& animation, int redShift, int greenShift, int blueShift);

// A 32-bit pixel surface: `pitch` pixels from one row to the next.
struct PixelTarget {
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    std::size_t pitch = 0;
};

// The frame at `frameOffset` (a multiple of frameSize below the store's size) with its top-left
// corner at x, y, each pixel a scale x scale block; what falls outside the target is left out.
void DrawFrame(const DecodedAnimation& animation, const PixelTable& table, std::uint32_t frameOffset, int scale,
               int x, int y, PixelTarget target);

}  // namespace floxa
