// The animation's colours as GDI takes them: the description as a BITMAPINFO, and the logical
// palette.
#pragma once

#include <windows.h>

#include "anim/palette.h"

namespace floxa {

inline const BITMAPINFO* AsBitmapInfo(const BitmapDescription& description) {
    return reinterpret_cast<const BITMAPINFO*>(&description);
}

// The 16-entry logical palette (PC_NOCOLLAPSE) of the description's first 16 colours; null when
// it cannot be made, and painting then uses the DC's palette.
HPALETTE CreateAnimationPalette(const BitmapDescription& description);

}  // namespace floxa
