// Everything a window needs before it paints its first frame.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

#include "anim/animfile.h"
#include "anim/palette.h"

namespace floxa {

inline const BITMAPINFO* AsBitmapInfo(const BitmapDescription& description) {
    return reinterpret_cast<const BITMAPINFO*>(&description);
}

// Fills the caller's 1064-byte description, creates the 16-colour logical palette into `palette`
// (left null when it cannot be made; painting then uses the DC's palette) and returns the frame
// store from DecodeFrames. The caller owns all three, also when no store comes back.
HGLOBAL PrepareAnimationDisplay(const AnimationHeader& header, BitmapDescription& bitmapInfo,
                                std::span<const std::uint8_t> file, HPALETTE& palette);

}  // namespace floxa
