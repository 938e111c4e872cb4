#include "anim/frames.h"

#include <algorithm>
#include <cstring>

#include "anim/bytes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace floxa {

namespace {

// Eight pixels from four bytes: pixels 0-3 are the low nibbles of bytes 0-3, pixels 4-7 their high
// nibbles. Read as a little-endian word, that is two masks and a shift.
inline void UnpackGroup(const std::uint8_t* src, std::uint8_t* dst) {
    std::uint32_t g;
    std::memcpy(&g, src, 4);
    const std::uint32_t low = g & 0x0F0F0F0Fu;
    const std::uint32_t high = (g >> 4) & 0x0F0F0F0Fu;
    std::memcpy(dst, &low, 4);
    std::memcpy(dst + 4, &high, 4);
}

// The tail is a shortened group: pixel i in the low nibble of byte i, pixel 4 + i in its high
// nibble. Only the row's own pixels are written; the spare bytes of the row stay 0.
inline void UnpackTail(const std::uint8_t* src, std::uint32_t leftover, std::uint8_t* dst) {
    if (PackedTailBytes(leftover) == 0) return;
    for (std::uint32_t i = 0; i < leftover; ++i) {
        dst[i] = i < 4 ? src[i] & 0x0F : src[i - 4] >> 4;
    }
}

void DecodePackedRows(const std::uint8_t* src, std::uint16_t width, std::uint32_t rows,
                      std::uint32_t rowStride, std::uint8_t* lastRow) {
    const std::uint32_t groups = width / 8u;
    const std::uint32_t leftover = width % 8u;
    const std::uint32_t tailBytes = PackedTailBytes(leftover);
    std::uint8_t* dst = lastRow;
    for (std::uint32_t k = 0; k < rows; ++k, dst -= rowStride) {
        std::uint8_t* out = dst;
        std::uint32_t i = 0;
#if defined(__SSE2__)
        // Four groups at a time: the same masks and shift on 16 bytes, then each group's low
        // nibbles and high nibbles interleaved four bytes at a time.
        const __m128i mask = _mm_set1_epi8(0x0F);
        for (; i + 4 <= groups; i += 4, src += 16, out += 32) {
            const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
            const __m128i low = _mm_and_si128(g, mask);
            const __m128i high = _mm_and_si128(_mm_srli_epi16(g, 4), mask);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi32(low, high));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi32(low, high));
        }
#endif
        for (; i < groups; ++i, src += 4, out += 8) UnpackGroup(src, out);
        UnpackTail(src, leftover, out);
        src += tailBytes;
    }
}

void CopyByteRows(const std::uint8_t* src, std::uint16_t width, std::uint32_t rows,
                  std::uint32_t rowStride, std::uint8_t* lastRow) {
    std::uint8_t* dst = lastRow;
    for (std::uint32_t k = 0; k < rows; ++k, src += width, dst -= rowStride) {
        std::memcpy(dst, src, width);
    }
}

}  // namespace

std::uint32_t CountFrames(std::span<const std::uint8_t> sequence) {
    std::uint8_t largest = 1;
    for (const std::uint8_t entry : sequence) largest = std::max(largest, entry);
    return largest + 1u;
}

std::optional<std::uint32_t> FileRowBytes(std::uint16_t pixelFormat, std::uint16_t width) {
    switch (pixelFormat) {
        case 0: return width;
        case 1: return width / 8u * 4u + PackedTailBytes(width % 8u);
        default: return std::nullopt;
    }
}

FrameGeometry MeasureFrames(const AnimationHeader& header, std::span<const std::uint8_t> file) {
    FrameGeometry g;
    g.rowStride = RowStride(header.width);
    g.frameSize = g.rowStride * header.height;  // at most 65536 x 65535: fits in 32 bits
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
    // The rows are written where the geometry puts them, so a geometry of another header could
    // place them outside a store of the right size.
    const bool geometryFits = geometry.rowStride == RowStride(header.width) &&
                              geometry.frameSize == geometry.rowStride * header.height &&
                              geometry.frameCount >= 2 && geometry.frameCount <= 256 &&
                              geometry.storeSize == std::uint64_t{geometry.frameSize} * geometry.frameCount;
    if (!geometryFits || store.size() != geometry.storeSize) return false;
    const auto rowBytes = FileRowBytes(header.pixelFormat, header.width);
    if (!rowBytes) return false;
    const std::uint64_t frameBytes = std::uint64_t{*rowBytes} * header.height;
    if (!BlockFits(header.frameDataOffset, frameBytes * geometry.frameCount, file.size())) {
        return false;
    }
    if (header.height == 0 || header.width == 0) return true;

    const std::uint8_t* src = file.data() + header.frameDataOffset;
    const std::uint32_t lastRowOffset = (header.height - 1u) * geometry.rowStride;
    for (std::uint32_t j = 0; j < geometry.frameCount; ++j, src += frameBytes) {
        std::uint8_t* lastRow = store.data() + std::size_t{j} * geometry.frameSize + lastRowOffset;
        if (header.pixelFormat == 0) {
            CopyByteRows(src, header.width, header.height, geometry.rowStride, lastRow);
        } else {
            DecodePackedRows(src, header.width, header.height, geometry.rowStride, lastRow);
        }
    }
    return true;
}

}  // namespace floxa
