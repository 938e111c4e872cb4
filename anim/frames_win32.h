// The frame store as the programs hold it: one movable global memory block.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

#include "anim/animfile.h"

namespace floxa {

// Decodes every frame into a new zero-filled GMEM_MOVEABLE block, returned unlocked. Nothing for a
// pixel format other than 0 or 1, frame data outside the file, or a block that cannot be had.
HGLOBAL DecodeFrames(const AnimationHeader& header, std::span<const std::uint8_t> file);

}  // namespace floxa
