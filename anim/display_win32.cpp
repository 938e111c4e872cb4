#include "anim/display_win32.h"

#include <algorithm>

#include "anim/frames.h"
#include "anim/frames_win32.h"
#include "anim/palette_win32.h"
#include "anim/scale.h"

namespace floxa {

void PrepareAnimationDisplay(AnimationDisplay& display, const AnimationHeader& header,
                             std::span<const std::uint8_t> file) {
    display.header = header;
    FillBitmapDescription(header, ReadPalette(header, file), display.bitmapInfo);
    display.palette = CreateAnimationPalette(display.bitmapInfo);
    display.frameStore = DecodeFrames(header, file);
    display.frameSize = MeasureFrames(header, file).frameSize;
    // The header check keeps the sequence inside the file; the copy is bounded by it all the same.
    const std::size_t from = std::min<std::size_t>(header.sequenceOffset, file.size());
    const std::size_t count = std::min<std::size_t>(header.sequenceLength, file.size() - from);
    std::copy_n(file.begin() + from, count, display.sequence.begin());
}

void RealizeAnimationPalette(const AnimationDisplay& display, HDC dc) {
    SelectPalette(dc, display.palette, TRUE);
    RealizePalette(dc);
}

const std::uint8_t* LockFrameStore(const AnimationDisplay& display) {
    if (display.frameStore == nullptr) return nullptr;
    return static_cast<const std::uint8_t*>(GlobalLock(display.frameStore));
}

void UnlockFrameStore(const AnimationDisplay& display) { GlobalUnlock(display.frameStore); }

void PaintFrame(const AnimationDisplay& display, HDC dc, const std::uint8_t* store, int x, int y,
                std::uint32_t frameOffset, DWORD rop, int scale) {
    const int w = display.header.width;
    const int h = display.header.height;
    // COLORONCOLOR repeats whole pixels: a blend mode would smear the art's hard edges. One to one,
    // the DC's mode is left alone, as it always was.
    const int previous = scale > 1 ? SetStretchBltMode(dc, COLORONCOLOR) : 0;
    StretchDIBits(dc, x, y, ScaledLength(w, scale), ScaledLength(h, scale), 0, 0, w, h, store + frameOffset,
                  AsBitmapInfo(display.bitmapInfo), DIB_RGB_COLORS, rop);
    if (previous != 0) SetStretchBltMode(dc, previous);
}

void ReleaseAnimationDisplay(AnimationDisplay& display) {
    if (display.frameStore != nullptr) GlobalFree(display.frameStore);
    if (display.palette != nullptr) DeleteObject(display.palette);
    display.frameStore = nullptr;
    display.palette = nullptr;
}

}  // namespace floxa
