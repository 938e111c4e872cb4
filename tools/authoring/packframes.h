// Pictures to the animation's frames and 16 colours, for flxtool pack. Linux-only (libimagequant).
//
// Limits: pictures of 1 to 65535 pixels a side, all of one size. Colour-mapped pictures that share
// their colours and use no more than 16 keep their indices, so frames written by `frames --png`
// come back as the same bytes. Other pictures have their colours rounded to the file's 32 levels a
// component; more than 16 of those are quantized to 16. Transparent pixels are laid on black.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/authoring/pngread.h"

namespace floxa::tool {

// Tells pictures apart as PackFrames will, one picture at a time, keeping only a digest of each:
// so that a store too large for the file is refused before all pictures are held at once.
class FrameDigests {
public:
    void Add(const Picture& picture);
    // For each picture added, the frame that will hold it, pictures that could be one frame taken
    // as one (so the count is never above PackFrames'); empty where the quantizer decides which
    // pictures become one frame.
    std::vector<std::uint32_t> FrameOf() const;

private:
    std::vector<std::uint64_t> indices_, words_;  // a digest of each picture's indices, and of its colours
    std::array<std::uint16_t, 16> palette_{};
    std::array<bool, 16> known_{};
    bool keepIndices_ = true;
    std::vector<std::uint16_t> colours_;  // different colours seen, up to 17
};

// Pictures of one size taken one at a time and held as the frames they will be: a picture that
// repeats an earlier one is merged at once, and each different one is kept at 4, 8 or 16 bits a
// pixel, as few as its colours need, so that what is held stays near what the file will store.
class FrameCollector {
public:
    FrameCollector(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {}

    // The next picture, of the collector's size; false with the reason when memory runs out.
    bool Add(const Picture& picture, std::string& error);
    // Pictures added, and the different frames among them so far.
    std::size_t Pictures() const { return frameOf_.size(); }
    std::size_t Different() const { return frames_.size(); }

    // The frames in the palette's colours: more than 16 colours quantized together (one palette
    // for all frames, so that a colour keeps its index from frame to frame), and frames that have
    // become the same merged; false with the reason (no memory, or the quantizer failing).
    bool Finish(bool dither, std::string& error);

    // After Finish: the palette words, for each picture the frame that holds it, the colours found
    // when they had to be quantized (else 0), and row `y` of frame `n` as indices 0 to 15.
    const std::array<std::uint16_t, 16>& Palette() const { return palette_; }
    const std::vector<std::uint32_t>& FrameOf() const { return frameOf_; }
    std::uint32_t ColoursBefore() const { return coloursBefore_; }
    void Row(std::size_t n, std::uint32_t y, std::uint8_t* row) const;
    std::uint32_t Width() const { return width_; }
    std::uint32_t Height() const { return height_; }

    // Whether packed 4-bit rows can hold these frames: rows whose width leaves 7 pixels after the
    // last whole group carry no bytes for them, so those pixels must be 0.
    bool FitsPackedFormat() const;

private:
    // A different frame: its codes whole, or, where it differs little from the whole frame held
    // before it, only the runs of bytes that differ (a sprite moving over a large screen).
    struct Held {
        std::vector<std::uint8_t> codes;    // empty for a frame told by its runs
        std::size_t base = 0;               // the whole frame the runs change
        std::vector<std::uint32_t> runs;    // offset and length of each run of bytes
        std::vector<std::uint8_t> changed;  // the runs' bytes, one after another
    };
    const std::vector<std::uint8_t>& Codes(std::size_t n) const;
    std::uint32_t Code(std::size_t n, std::size_t i) const;
    // Every held frame again, through `change`, merged where they have become the same.
    template <class Change>
    void Rebuild(Change&& change);
    void Widen(unsigned bits);
    void ToColours();
    std::uint32_t Place(std::vector<std::uint8_t>&& frame);

    std::uint32_t width_, height_;
    unsigned bits_ = 4;                              // of every held frame's codes
    std::vector<Held> frames_;  // the different frames' codes, pixel after pixel
    std::vector<std::uint64_t> digests_;
    std::size_t lastWhole_ = SIZE_MAX;
    mutable std::size_t shown_ = SIZE_MAX;   // the frame told by runs last put together
    mutable std::vector<std::uint8_t> whole_;
    std::vector<std::uint32_t> frameOf_;
    // Colour-mapped pictures whose maps agree and whose pixels use only the first 16 entries keep
    // their indices as codes; any other makes every code a colour of `colours_`.
    bool keepIndices_ = true;
    std::array<std::uint16_t, 16> palette_{};
    std::array<bool, 16> known_{};
    std::vector<std::uint16_t> colours_;          // palette words in order of first appearance
    std::vector<std::int32_t> codeOfWord_;        // 65536 entries once colours are counted
    std::vector<std::uint64_t> counts_;           // how often each colour shows, over every picture
    std::uint32_t coloursBefore_ = 0;
};

}  // namespace floxa::tool
