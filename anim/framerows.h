// The row decoders behind DecodeFrameData: a plain set that runs on every processor and an SSE2
// set, and the choice between them, made once from what the processor reports. Internal to anim/
// and its tests, which run both sets on the same files.
//
// Limits: a run of rows never reads past its last file row nor writes outside its own rows'
// first `width` bytes, so the spare bytes of each row stay as the caller left them (zero). Both
// sets give the same bytes for every width. The SSE2 set exists only on x86 builds; on 32-bit
// x86 it is compiled for SSE2 function by function, so nothing else in the program needs it.
#pragma once

#include <cstdint>
#include <span>

#include "anim/animfile.h"
#include "anim/frames.h"

#if defined(__i386__) || defined(__x86_64__)
#define FLOXA_SSE2_ROWS 1
#endif

namespace floxa {

enum class RowPath { Plain, Sse2 };

// `rows` file rows from `src`, the first written at `lastRow` and each next one `rowStride`
// bytes below it, since the store is bottom-up. Frame data of one-byte pixels, or packed 4-bit.
using RowDecoder = void (*)(const std::uint8_t* src, std::uint16_t width, std::uint32_t rows,
                            std::uint32_t rowStride, std::uint8_t* lastRow);

struct RowDecoders {
    RowDecoder bytes;   // pixel format 0
    RowDecoder packed;  // pixel format 1
};

// Whether this processor runs `path`. The plain path always runs; SSE2 is asked of the processor
// once and the answer kept.
bool RowPathRuns(RowPath path);

// The fastest path that runs here.
RowPath FastestRowPath();

// The decoders of `path`, or the plain ones where `path` does not run here.
RowDecoders RowDecodersFor(RowPath path);

// DecodeFrameData on the given path; it takes the fastest.
bool DecodeFrameDataOn(RowPath path, const AnimationHeader& header, std::span<const std::uint8_t> file,
                       const FrameGeometry& geometry, std::span<std::uint8_t> store);

// The two sets themselves.
void CopyByteRowsPlain(const std::uint8_t* src, std::uint16_t width, std::uint32_t rows,
                       std::uint32_t rowStride, std::uint8_t* lastRow);
void DecodePackedRowsPlain(const std::uint8_t* src, std::uint16_t width, std::uint32_t rows,
                           std::uint32_t rowStride, std::uint8_t* lastRow);
#if defined(FLOXA_SSE2_ROWS)
void CopyByteRowsSse2(const std::uint8_t* src, std::uint16_t width, std::uint32_t rows,
                      std::uint32_t rowStride, std::uint8_t* lastRow);
void DecodePackedRowsSse2(const std::uint8_t* src, std::uint16_t width, std::uint32_t rows,
                          std::uint32_t rowStride, std::uint8_t* lastRow);
#endif

}  // namespace floxa
