// Decoding every frame of an animation into one store laid out as bottom-up 8-bit DIB rows, so
// that showing a frame later is one address computation and one painting call. Platform-free.
//
// Limits: width and height 0 to 65535; 2 to 256 frames (from the sequence); rows of width raised
// to a multiple of 4. The store is frameCount x height x rowStride bytes and may pass 4 GiB in a
// bad file, which the header check refuses. Pixel formats 0 (a byte a pixel) and 1 (packed 4-bit)
// decode; any other decodes nothing. Frame data are only ever read inside the file, and the store
// is written only when the caller's span is exactly the measured size.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "anim/animfile.h"

namespace floxa {

struct FrameGeometry {
    std::uint32_t rowStride;   // width raised to a multiple of 4
    std::uint32_t frameSize;   // height x rowStride
    std::uint32_t frameCount;  // 2 to 256, from the frame sequence
    std::uint64_t storeSize;   // frameCount x frameSize; may exceed 32 bits in a bad file
};

constexpr std::uint32_t RowStride(std::uint16_t width) { return (std::uint32_t{width} + 3) / 4 * 4; }

// One more than the largest entry, the running maximum starting at 1, so never fewer than 2 frames.
std::uint32_t CountFrames(std::span<const std::uint8_t> sequence);

// Bytes of one file row in the given pixel format; nothing for a format that cannot be decoded.
std::optional<std::uint32_t> FileRowBytes(std::uint16_t pixelFormat, std::uint16_t width);

// Tail bytes after the whole pixel groups of a packed 4-bit row, by width mod 8. Seven leftover
// pixels carry no bytes at all and decode as 0.
constexpr std::uint32_t PackedTailBytes(std::uint32_t leftover) {
    return leftover == 0 || leftover == 7 ? 0 : leftover <= 2 ? 2 : 4;
}

// The geometry of the store. The sequence must lie inside the file (the header check sees to it).
FrameGeometry MeasureFrames(const AnimationHeader& header, std::span<const std::uint8_t> file);

// Fills `store`, zeroed by the caller, from the file's frame data. Returns false, having written
// nothing, when `geometry` is not the one MeasureFrames gives for the header, when `store` is not
// exactly geometry.storeSize bytes, for a pixel format other than 0 or 1, or for frame data that
// would reach beyond the end of the file.
bool DecodeFrameData(const AnimationHeader& header, std::span<const std::uint8_t> file,
                     const FrameGeometry& geometry, std::span<std::uint8_t> store);

}  // namespace floxa
