/*
 * Sizes a movable global block for the clip, keeps it locked only while the decoder fills it, and
 * passes ownership to the caller.
 */
#include "sound/adpcm_win32.h"

namespace floxa {

HGLOBAL DecodeClip(AdpcmState& state, const std::uint8_t* data, std::uint32_t length, std::uint32_t clipRate,
                   std::uint32_t deviceRate, std::uint32_t& pcmLength) {
    // 1000 bytes from 11025 to 22050 Hz give 1999 x 2 = 3998; an empty clip gives nothing, so the
    // allocation is never zero bytes.
    const auto n = DecodedLength(length, clipRate, deviceRate);
    if (!n) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, *n);
    auto* out = block ? static_cast<std::uint8_t*>(GlobalLock(block)) : nullptr;
    if (out == nullptr) {
        if (block) GlobalFree(block);
        return nullptr;
    }
    const bool decoded = DecodeClipSamples(state, {data, length}, clipRate, deviceRate, {out, *n});
    GlobalUnlock(block);
    if (!decoded) {  // cannot happen: the block is exactly the length the decoder asks for
        GlobalFree(block);
        return nullptr;
    }
    // Set only here, so every failure leaves the caller's value alone.
    pcmLength = *n;
    return block;
}

}  // namespace floxa
