// The frame store exactly as the programs build it, and its frames as pictures in the animation's
// colours, for the commands that write frames out (frames, export). Platform-free.
//
// Limits: nothing is allocated for frames that do not decode; a store that cannot be had is a
// reason, never an exception. Pictures run top row first with a stride of the width.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "anim/animfile.h"
#include "anim/frames.h"
#include "tools/io/indexedpng.h"

namespace floxa::tool {

// The first problem that makes the programs refuse the file, worded for the one-line error; empty
// for a file they take.
std::string RefusalReason(std::span<const std::uint8_t> file);

// The store as the programs build it; false with the reason, worded for the one-line error.
bool BuildStore(std::span<const std::uint8_t> file, AnimationHeader& header, FrameGeometry& geometry,
                std::vector<std::uint8_t>& store, std::string& error);

// Frame n of the store as width x height indices, top row first.
std::vector<std::uint8_t> FramePixels(std::span<const std::uint8_t> store, const AnimationHeader& header,
                                      const FrameGeometry& geometry, std::uint32_t n);

// The colour of each index as the programs show it: 16 entries, or 256 (those above 15 black) for
// a store that holds indices above 15.
std::vector<Rgb> PictureColours(const AnimationHeader& header, std::span<const std::uint8_t> file,
                                std::span<const std::uint8_t> store);

}  // namespace floxa::tool
