// The SSE2 row decoders. On 32-bit x86 only these functions are compiled for SSE2 (a target
// attribute, not a flag for the whole file), so no inline function that the rest of the program
// shares with this file can come out of it with SSE2 code in it; RowDecodersFor picks them only
// where the processor has SSE2.
//
// The store is written once and painted from a frame at a time long after, so a row of 64 bytes
// or more that starts on 16 bytes goes out in streaming stores, which do not first read the
// store's lines into the cache only to overwrite them: under Wine on 256 x 256 frames, a third
// faster than plain stores for one-byte pixels and half again for packed ones. Each run of rows
// ends with a store fence, so the store is whole before the caller goes on.
#include "anim/framerows.h"

#if defined(FLOXA_SSE2_ROWS)

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "anim/pixelgroup.h"

#define FLOXA_SSE2 __attribute__((target("sse2")))

namespace floxa {

namespace {

constexpr std::uint32_t kStreamedRowBytes = 64;

inline bool On16(const std::uint8_t* p) { return (reinterpret_cast<std::uintptr_t>(p) & 15) == 0; }

FLOXA_SSE2 inline __m128i Load16(const std::uint8_t* src) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
}

template <bool streaming>
FLOXA_SSE2 inline void Store16(std::uint8_t* dst, __m128i v) {
    if constexpr (streaming) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst), v);
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), v);
    }
}

FLOXA_SSE2 inline void Copy8(const std::uint8_t* src, std::uint8_t* dst) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src)));
}

inline void Copy4(const std::uint8_t* src, std::uint8_t* dst) {
    std::uint32_t w;
    std::memcpy(&w, src, 4);
    std::memcpy(dst, &w, 4);
}

template <bool streaming>
FLOXA_SSE2 inline void Copy64(const std::uint8_t* src, std::uint8_t* dst) {
    for (int j = 0; j < 64; j += 16) Store16<streaming>(dst + j, Load16(src + j));
}

// A row's last piece is copied from its last bytes backwards, overlapping the piece before it
// with the same bytes, so a row never needs a loop of single bytes and nothing is written past
// its width.
FLOXA_SSE2 void CopyRow(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t width) {
    if (width >= 16) {
        std::uint32_t i = 0;
        if (width >= kStreamedRowBytes && On16(dst)) {
            for (; i + 64 <= width; i += 64) Copy64<true>(src + i, dst + i);
        }
        for (; i + 64 <= width; i += 64) Copy64<false>(src + i, dst + i);
        for (; i + 16 <= width; i += 16) Store16<false>(dst + i, Load16(src + i));
        if (i < width) Store16<false>(dst + width - 16, Load16(src + width - 16));
    } else if (width >= 8) {
        Copy8(src, dst);
        Copy8(src + width - 8, dst + width - 8);
    } else if (width >= 4) {
        Copy4(src, dst);
        Copy4(src + width - 4, dst + width - 4);
    } else {
        for (std::uint32_t i = 0; i < width; ++i) dst[i] = src[i];
    }
}

// The group's masks and shift on 16 bytes (four groups) or 8 (two), then each group's low nibbles
// and high nibbles interleaved four bytes at a time.
template <bool streaming>
FLOXA_SSE2 inline void UnpackFourGroups(const std::uint8_t* src, std::uint8_t* dst) {
    const __m128i mask = _mm_set1_epi8(0x0F);
    const __m128i g = Load16(src);
    const __m128i low = _mm_and_si128(g, mask);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(g, 4), mask);
    Store16<streaming>(dst, _mm_unpacklo_epi32(low, high));
    Store16<streaming>(dst + 16, _mm_unpackhi_epi32(low, high));
}

FLOXA_SSE2 inline void UnpackTwoGroups(const std::uint8_t* src, std::uint8_t* dst) {
    const __m128i mask = _mm_set1_epi8(0x0F);
    const __m128i g = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src));
    const __m128i low = _mm_and_si128(g, mask);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(g, 4), mask);
    Store16<false>(dst, _mm_unpacklo_epi32(low, high));
}

// The whole groups of one row; as in CopyRow, the last four overlap those before them.
FLOXA_SSE2 void UnpackGroups(const std::uint8_t* src, std::uint32_t groups, std::uint8_t* dst) {
    if (groups >= 4) {
        std::uint32_t i = 0;
        if (groups * 8 >= kStreamedRowBytes && On16(dst)) {
            for (; i + 4 <= groups; i += 4) UnpackFourGroups<true>(src + 4 * i, dst + 8 * i);
        }
        for (; i + 4 <= groups; i += 4) UnpackFourGroups<false>(src + 4 * i, dst + 8 * i);
        if (i < groups) UnpackFourGroups<false>(src + 4 * (groups - 4), dst + 8 * (groups - 4));
        return;
    }
    std::uint32_t i = 0;
    if (groups >= 2) UnpackTwoGroups(src, dst), i = 2;
    if (i < groups) UnpackGroup(src + 4 * i, dst + 8 * i);
}

}  // namespace

FLOXA_SSE2 void CopyByteRowsSse2(const std::uint8_t* src, std::uint16_t width, std::uint32_t rows,
                                 std::uint32_t rowStride, std::uint8_t* lastRow) {
    std::uint8_t* dst = lastRow;
    for (std::uint32_t k = 0; k < rows; ++k, src += width, dst -= rowStride) CopyRow(src, dst, width);
    _mm_sfence();
}

FLOXA_SSE2 void DecodePackedRowsSse2(const std::uint8_t* src, std::uint16_t width, std::uint32_t rows,
                                     std::uint32_t rowStride, std::uint8_t* lastRow) {
    const std::uint32_t groups = width / 8u;
    const std::uint32_t leftover = width % 8u;
    const std::uint32_t rowBytes = groups * 4 + PackedTailBytes(leftover);
    std::uint8_t* dst = lastRow;
    for (std::uint32_t k = 0; k < rows; ++k, src += rowBytes, dst -= rowStride) {
        UnpackGroups(src, groups, dst);
        UnpackTail(src + 4 * groups, leftover, dst + 8 * groups);
    }
    _mm_sfence();
}

}  // namespace floxa

#endif  // FLOXA_SSE2_ROWS
