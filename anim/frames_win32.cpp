/*
 * Measures the frames, allocates a block of that size and decodes into it while it is locked. The
 * caller owns the handle returned; on failure the block is freed here.
 */
#include "anim/frames_win32.h"

#include "anim/frames.h"

namespace floxa {

HGLOBAL DecodeFrames(const AnimationHeader& header, std::span<const std::uint8_t> file) {
    const FrameGeometry geometry = MeasureFrames(header, file);
    // Checked before the cast to SIZE_T, which would cut a larger size short on a 32-bit build.
    if (geometry.storeSize > UINT32_MAX || !FileRowBytes(header.pixelFormat, header.width)) {
        return nullptr;
    }
    HGLOBAL store = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(geometry.storeSize));
    if (store == nullptr) return nullptr;
    auto* bytes = static_cast<std::uint8_t*>(GlobalLock(store));
    const bool decoded =
        bytes != nullptr &&
        DecodeFrameData(header, file, geometry, {bytes, static_cast<std::size_t>(geometry.storeSize)});
    if (bytes != nullptr) GlobalUnlock(store);
    if (!decoded) {
        GlobalFree(store);
        return nullptr;
    }
    return store;
}

}  // namespace floxa
