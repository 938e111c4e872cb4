// flxtool's names for the one file reader, which lives beside the animation file's own reader.
#pragma once

#include "anim/readfile.h"

namespace floxa::tool {

using floxa::FileBytes;
using floxa::ReadWholeFile;
using floxa::TryResize;
using floxa::UninitialisedAllocator;

}  // namespace floxa::tool
