// Whole-number nearest-neighbour enlargement: pixel art stays sharp, every pixel becomes an
// N x N block of the same index. Platform-free.
//
// Limits: factors 1 to kMaxScale; the result's width and height stay within 65535 (what PNG
// viewers, GIF and the file's own fields take). Callers check ScaledSize before asking.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace floxa::tool {

inline constexpr std::uint32_t kMaxScale = 64;

// width x factor, or nothing when the factor is outside 1 to kMaxScale or the result passes 65535.
std::optional<std::uint32_t> ScaledSize(std::uint32_t size, std::uint32_t factor);

// `pixels` is width x height, top row first; the result is (width x factor) x (height x factor).
std::vector<std::uint8_t> ScalePixels(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                      std::uint32_t height, std::uint32_t factor);

}  // namespace floxa::tool
