/*
 * Sizes the frame store from the header and sequence, then fills it from the file's frame data.
 * The geometry from MeasureFrames goes to DecodeFrameData, which picks the fastest row path and
 * hands on to DecodeFrameDataOn. That one makes every check before the first write, then runs the
 * chosen row decoder once per frame.
 */
#include "anim/frames.h"

#include <algorithm>

#include "anim/bytes.h"
#include "anim/framerows.h"

namespace floxa {

// A sequence of 0, 3, 1 gives 4 frames; an empty one gives 2. The sum is wider than a byte, so an
// entry of 255 gives 256 rather than wrapping to 0.
std::uint32_t CountFrames(std::span<const std::uint8_t> sequence) {
    std::uint8_t largest = 1;
    for (const std::uint8_t entry : sequence) largest = std::max(largest, entry);
    return largest + 1u;
}

std::optional<std::uint32_t> FileRowBytes(std::uint16_t pixelFormat, std::uint16_t width) {
    switch (pixelFormat) {
        case 0: return width;
        // Width 13 is one group of 4 bytes plus a tail of 4 for the 5 leftover pixels: 8 bytes.
        case 1: return width / 8u * 4u + PackedTailBytes(width % 8u);
        default: return std::nullopt;
    }
}

FrameGeometry MeasureFrames(const AnimationHeader& header, std::span<const std::uint8_t> file) {
    FrameGeometry g;
    g.rowStride = RowStride(header.width);
    g.frameSize = g.rowStride * header.height;  // at most 65536 x 65535: fits in 32 bits
    // The range is checked before subspan, which has no defined result outside the file; a
    // sequence that does not fit counts as empty.
    const std::span<const std::uint8_t> sequence =
        BlockFits(header.sequenceOffset, header.sequenceLength, file.size())
            ? file.subspan(header.sequenceOffset, header.sequenceLength)
            : std::span<const std::uint8_t>{};
    g.frameCount = CountFrames(sequence);
    g.storeSize = std::uint64_t{g.frameSize} * g.frameCount;
    return g;
}

bool DecodeFrameData(const AnimationHeader& header, std::span<const std::uint8_t> file,
                     const FrameGeometry& geometry, std::span<std::uint8_t> store) {
    return DecodeFrameDataOn(FastestRowPath(), header, file, geometry, store);
}

bool DecodeFrameDataOn(RowPath path, const AnimationHeader& header, std::span<const std::uint8_t> file,
                       const FrameGeometry& geometry, std::span<std::uint8_t> store) {
    // The rows are written where the geometry puts them, so a geometry of another header could
    // place them outside a store of the right size.
    const bool geometryFits = geometry.rowStride == RowStride(header.width) &&
                              geometry.frameSize == geometry.rowStride * header.height &&
                              geometry.frameCount >= 2 && geometry.frameCount <= 256 &&
                              geometry.storeSize == std::uint64_t{geometry.frameSize} * geometry.frameCount;
    if (!geometryFits || store.size() != geometry.storeSize) return false;
    const auto rowBytes = FileRowBytes(header.pixelFormat, header.width);
    if (!rowBytes) return false;
    // Widened first: a row and height of 65535 each, times 256 frames, need about 40 bits.
    const std::uint64_t frameBytes = std::uint64_t{*rowBytes} * header.height;
    if (!BlockFits(header.frameDataOffset, frameBytes * geometry.frameCount, file.size())) {
        return false;
    }
    // A height of 0 would wrap the subtraction below.
    if (header.height == 0 || header.width == 0) return true;

    const RowDecoders decoders = RowDecodersFor(path);
    const RowDecoder decodeRows = header.pixelFormat == 0 ? decoders.bytes : decoders.packed;
    const std::uint8_t* src = file.data() + header.frameDataOffset;
    // With height 3 and stride 8 this is 16, and the decoder then writes rows at 16, 8 and 0.
    const std::uint32_t lastRowOffset = (header.height - 1u) * geometry.rowStride;
    for (std::uint32_t j = 0; j < geometry.frameCount; ++j, src += frameBytes) {
        std::uint8_t* lastRow = store.data() + std::size_t{j} * geometry.frameSize + lastRowOffset;
        decodeRows(src, header.width, header.height, geometry.rowStride, lastRow);
    }
    return true;
}

}  // namespace floxa
