#include "anim/framerows.h"

#include <cstring>

#include "anim/pixelgroup.h"

#if defined(FLOXA_SSE2_ROWS) && !defined(__SSE2__)
#include <cpuid.h>
#endif

namespace floxa {

namespace {

// x86-64 always has SSE2. A 32-bit x86 build runs on processors without it, so it asks.
// cpuid tells what the processor has; every Windows since 98 also saves the SSE registers.
bool ProcessorHasSse2() {
#if defined(__SSE2__)
    return true;
#elif defined(FLOXA_SSE2_ROWS)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (edx & bit_SSE2) != 0;
#else
    return false;
#endif
}

// On 32-bit x86 a row goes by `rep movsd`, the processor's own block copy and what memcpy comes
// down to on processors without SSE2; a loop of word moves runs at well under half its speed on
// current ones. The other builds have SSE2 and come here only when a test or a benchmark asks.
// The compiler is told in anim/CMakeLists.txt not to turn the loops back into a memcpy call,
// which would cost a library call a row.
inline void CopyRow(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t width) {
    std::uint32_t i = 0;
#if defined(__i386__)
    const std::uint8_t* from = src;
    std::uint8_t* to = dst;
    std::uint32_t words = width / 4;
    __asm__ volatile("rep movsl" : "+S"(from), "+D"(to), "+c"(words) : : "memory");
    i = width / 4 * 4;
#else
    for (; i + 4 <= width; i += 4) {
        std::uint32_t w;
        std::memcpy(&w, src + i, 4);
        std::memcpy(dst + i, &w, 4);
    }
#endif
    for (; i < width; ++i) dst[i] = src[i];
}

}  // namespace

bool RowPathRuns(RowPath path) {
    static const bool sse2 = ProcessorHasSse2();
    return path == RowPath::Plain || sse2;
}

RowPath FastestRowPath() { return RowPathRuns(RowPath::Sse2) ? RowPath::Sse2 : RowPath::Plain; }

RowDecoders RowDecodersFor(RowPath path) {
#if defined(FLOXA_SSE2_ROWS)
    if (path == RowPath::Sse2 && RowPathRuns(path)) return {CopyByteRowsSse2, DecodePackedRowsSse2};
#else
    (void)path;
#endif
    return {CopyByteRowsPlain, DecodePackedRowsPlain};
}

void CopyByteRowsPlain(const std::uint8_t* src, std::uint16_t width, std::uint32_t rows,
                       std::uint32_t rowStride, std::uint8_t* lastRow) {
    std::uint8_t* dst = lastRow;
    for (std::uint32_t k = 0; k < rows; ++k, src += width, dst -= rowStride) CopyRow(src, dst, width);
}

void DecodePackedRowsPlain(const std::uint8_t* src, std::uint16_t width, std::uint32_t rows,
                           std::uint32_t rowStride, std::uint8_t* lastRow) {
    const std::uint32_t groups = width / 8u;
    const std::uint32_t leftover = width % 8u;
    const std::uint32_t tailBytes = PackedTailBytes(leftover);
    std::uint8_t* dst = lastRow;
    for (std::uint32_t k = 0; k < rows; ++k, dst -= rowStride) {
        std::uint8_t* out = dst;
        for (std::uint32_t i = 0; i < groups; ++i, src += 4, out += 8) UnpackGroup(src, out);
        UnpackTail(src, leftover, out);
        src += tailBytes;
    }
}

}  // namespace floxa
