// An animation shown on a window: everything a window builds from the file to paint frames with.
// One record owns it all; after PrepareAnimationDisplay nothing reads the file's view again, so a
// file cut short or changed under a running program cannot reach the painting or the stepping.
// The player paints one frame at 0, 0 from it; the saver paints every figure from the same record.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <span>

#include "anim/animfile.h"
#include "anim/palette.h"

namespace floxa {

struct AnimationDisplay {
    AnimationHeader header{};
    BitmapDescription bitmapInfo{};  // one frame as a bottom-up 8-bit DIB in the animation's colours
    HPALETTE palette = nullptr;      // null when it could not be made: the DC's palette is used
    HGLOBAL frameStore = nullptr;    // null when there are no frames to paint (pixel format, memory)
    std::uint32_t frameSize = 0;     // frame n starts n x frameSize bytes into the store
    std::array<std::uint8_t, 65535> sequence{};  // the frame sequence, header.sequenceLength entries
};

// Builds the display of a file whose header ParseAnimationHeader accepted: the description, the
// palette, the frame store (DecodeFrames) and the copy of the sequence. Fails in no way that stops
// the window: what cannot be had stays null, and painting then leaves the window black.
void PrepareAnimationDisplay(AnimationDisplay& display, const AnimationHeader& header,
                             std::span<const std::uint8_t> file);

inline std::span<const std::uint8_t> FrameSequence(const AnimationDisplay& display) {
    return {display.sequence.data(), display.header.sequenceLength};
}

// Selects the palette into `dc` as a background palette and realises it.
void RealizeAnimationPalette(const AnimationDisplay& display, HDC dc);

// The store's bytes for one paint, or null when there is none; every non-null lock is undone with
// UnlockFrameStore.
const std::uint8_t* LockFrameStore(const AnimationDisplay& display);
void UnlockFrameStore(const AnimationDisplay& display);

// One frame with its top-left corner at x, y, each source pixel a `scale` x `scale` block (scale 1
// is one to one; below 1 counts as 1). `frameOffset` is a multiple of frameSize below the store's
// size; `rop` is SRCCOPY, or BLACKNESS for a blanked place.
void PaintFrame(const AnimationDisplay& display, HDC dc, const std::uint8_t* store, int x, int y,
                std::uint32_t frameOffset, DWORD rop, int scale = 1);

// Deletes the palette and frees the store, each only if held; the record is left empty, so a
// second call does nothing.
void ReleaseAnimationDisplay(AnimationDisplay& display);

}  // namespace floxa
