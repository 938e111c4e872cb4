// Whole-number nearest-neighbour enlargement: pixel art stays sharp, every pixel becomes an
// N x N block of the same index. Platform-free.
//
// Limits: factors 1 to kMaxScale; the result's width and height stay within 65535 (what PNG
// viewers, GIF and the file's own fields take). Callers check ScaleFrameSize before asking.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "anim/scale.h"

namespace floxa::tool {

// Frames of width x height grown by `factor` (1 to kMaxScale) as the programs grow them
// (ScaledLength); false with the reason, worded for the one-line error, when a side passes 65535.
bool ScaleFrameSize(std::uint32_t width, std::uint32_t height, std::uint32_t factor, std::uint32_t& scaledWidth,
                    std::uint32_t& scaledHeight, std::string& error);

// `pixels` is width x height, top row first; the result is (width x factor) x (height x factor).
std::vector<std::uint8_t> ScalePixels(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                      std::uint32_t height, std::uint32_t factor);

}  // namespace floxa::tool
