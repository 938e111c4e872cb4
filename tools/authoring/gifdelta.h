// Each frame of an animated GIF after the first as the rectangle that changed since the frame
// before, the pixels in it that stayed as they were made transparent where that makes the frame
// smaller: what the best GIF optimisers write, every pixel still exactly the frame's. Platform-free.
//
// Limits: frames of 1 to 65535 pixels a side, given at their own size, top row first, with
// indices below 2^codeBits (codeBits 2 to 8, the colour table's bits); written enlarged by a
// whole factor, a row at a time, so a scaled frame is never held whole. Every frame is left in
// place for the next (disposal "do not dispose"); the first covers the whole picture.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace floxa::tool {

struct GifRect {
    std::uint32_t left = 0, top = 0, width = 0, height = 0;
};

// The smallest rectangle holding every pixel where `before` and `after` differ; width and
// height 0 where none does.
GifRect ChangedRect(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after, std::uint32_t width,
                    std::uint32_t height);

// giflib's LZW encoder, counting what it would write instead of writing it: fed the same values
// it keeps the same dictionary, clears it when giflib does and grows its codes as giflib does, so
// that choices made on it are made for the encoder that writes the file, and its size is the
// size of the frame's data.
class LzwModel {
public:
    explicit LzwModel(int codeBits);
    // The next value, one that cannot change.
    void Put(std::uint8_t value);
    // The next pixel, which may be written as `colour` or, where `free`, as `transparent`: the
    // one of the two that carries on the string the encoder is matching, or else the one that
    // carries on the run of values before it, or else `transparent`. Gives the value chosen.
    std::uint8_t Choose(std::uint8_t colour, bool free, std::uint8_t transparent);
    // Bytes of the image data so far once ended: the code size, the codes in sub-blocks of at
    // most 255 bytes with their lengths, and the empty block that ends them.
    std::uint64_t Bytes() const;

private:
    void Emit(std::uint32_t code);
    void Step(std::uint8_t value);
    std::uint16_t& Child(std::uint32_t code, std::uint8_t value) { return children_[code << codeBits_ | value]; }

    int codeBits_;
    std::uint32_t clear_, runningCode_, runningBits_, maxCode_;
    std::uint32_t prefix_ = 0;
    bool started_ = false;
    std::uint8_t last_ = 0;
    std::uint64_t bits_ = 0;
    std::vector<std::uint16_t> children_;  // the code of a string and one value more; 0: none yet
};

struct GifFramePlan {
    GifRect rect;          // in scaled pixels
    int transparent = -1;  // the index written for pixels that stay as they were; -1: none
};

// How frame `after` follows `before` (empty for the first frame, which is written whole): the
// changed rectangle scaled, opaque or with a transparent index that no changed pixel in it has,
// whichever of the two giflib writes in fewer bytes. A frame like the one before is one pixel.
GifFramePlan PlanGifFrame(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                          std::uint32_t width, std::uint32_t height, std::uint32_t scale, int codeBits);

// The rows of a planned frame, top to bottom, each rect.width indices. Its transparent pixels are
// chosen as the plan's size was measured, so the rows are asked for in order, each once.
class GifFrameRows {
public:
    GifFrameRows(const GifFramePlan& plan, std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                 std::uint32_t width, std::uint32_t scale, int codeBits);
    void Next(std::span<std::uint8_t> row);

private:
    GifFramePlan plan_;
    std::span<const std::uint8_t> before_, after_;
    std::uint32_t width_, scale_, y_ = 0;
    std::optional<LzwModel> model_;  // with a transparent index only
};

}  // namespace floxa::tool
