#include "tools/authoring/gifdelta.h"

#include <algorithm>
#include <array>

namespace floxa::tool {

namespace {

constexpr std::uint32_t kLargestCode = 4095;  // a code past it clears the dictionary, as giflib does
// A frame larger than this once scaled is measured at its own size: the choice it gives holds
// near enough, and measuring billions of pixels twice over would take longer than writing them.
constexpr std::uint64_t kMeasuredAtScale = std::uint64_t{1} << 22;

// Calls put(colour, unchanged) for every pixel of `rect` (in scaled pixels), row by row.
template <class Put>
void ForEachPixel(const GifRect& rect, std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                  std::uint32_t width, std::uint32_t scale, std::uint32_t firstRow, std::uint32_t rows, Put&& put) {
    for (std::uint32_t y = firstRow; y < firstRow + rows; ++y) {
        const std::size_t row = std::size_t{(rect.top + y) / scale} * width;
        for (std::uint32_t x = rect.left; x < rect.left + rect.width;) {
            const std::uint32_t source = x / scale;
            const std::uint32_t run = std::min((source + 1) * scale, rect.left + rect.width) - x;
            const std::uint8_t colour = after[row + source];
            const bool unchanged = !before.empty() && before[row + source] == colour;
            for (std::uint32_t k = 0; k < run; ++k) put(colour, unchanged);
            x += run;
        }
    }
}

GifRect Scaled(const GifRect& r, std::uint32_t scale) {
    return {r.left * scale, r.top * scale, r.width * scale, r.height * scale};
}

}  // namespace

GifRect ChangedRect(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after, std::uint32_t width,
                    std::uint32_t height) {
    std::uint32_t left = width, right = 0, top = height, bottom = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* a = &before[std::size_t{y} * width];
        const std::uint8_t* b = &after[std::size_t{y} * width];
        const auto first = std::mismatch(a, a + width, b).first - a;
        if (first == width) continue;
        std::uint32_t last = width;
        while (a[last - 1] == b[last - 1]) --last;
        left = std::min(left, static_cast<std::uint32_t>(first));
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y + 1;
    }
    if (bottom == 0) return {};
    return {left, top, right - left, bottom - top};
}

LzwModel::LzwModel(int codeBits)
    : codeBits_(codeBits),
      clear_(1u << codeBits),
      runningCode_(clear_ + 2),
      runningBits_(codeBits + 1),
      maxCode_(1u << (codeBits + 1)),
      children_(std::size_t{kLargestCode + 1} << codeBits) {
    Emit(clear_);
}

void LzwModel::Emit(std::uint32_t code) {
    bits_ += runningBits_;
    if (runningCode_ >= maxCode_ && code <= kLargestCode) maxCode_ = 1u << ++runningBits_;
}

// One value more: the string goes on where the dictionary knows it, else its code is written and
// the string with this value becomes a new entry, or the dictionary starts afresh when full.
void LzwModel::Step(std::uint8_t value) {
    last_ = value;
    if (!started_) {
        started_ = true;
        prefix_ = value;
        return;
    }
    if (const std::uint16_t known = Child(prefix_, value); known != 0) {
        prefix_ = known;
        return;
    }
    Emit(prefix_);
    if (runningCode_ >= kLargestCode) {
        Emit(clear_);
        runningCode_ = clear_ + 2;
        runningBits_ = codeBits_ + 1;
        maxCode_ = 1u << runningBits_;
        std::fill(children_.begin(), children_.end(), std::uint16_t{0});
    } else {
        Child(prefix_, value) = static_cast<std::uint16_t>(runningCode_++);
    }
    prefix_ = value;
}

void LzwModel::Put(std::uint8_t value) { Step(value); }

std::uint8_t LzwModel::Choose(std::uint8_t colour, bool free, std::uint8_t transparent) {
    if (!free || colour == transparent) {
        Step(colour);
        return colour;
    }
    // Carrying on the run keeps a long stretch of one value together where nothing else decides.
    const std::uint8_t run = last_ == colour ? colour : transparent;
    std::uint8_t value = run;
    if (started_) {
        const bool onColour = Child(prefix_, colour) != 0, onTransparent = Child(prefix_, transparent) != 0;
        if (onColour != onTransparent) value = onColour ? colour : transparent;
    }
    Step(value);
    return value;
}

std::uint64_t LzwModel::Bytes() const {
    // The code of the string being matched and the end code are still to come.
    std::uint64_t bits = bits_;
    std::uint32_t width = runningBits_;
    if (started_) {
        bits += width;
        if (runningCode_ >= maxCode_) ++width;
    }
    bits += width;
    const std::uint64_t data = (bits + 7) / 8;
    return 1 + data + (data + 254) / 255 + 1;
}

GifFramePlan PlanGifFrame(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                          std::uint32_t width, std::uint32_t height, std::uint32_t scale, int codeBits) {
    if (before.empty()) return {{0, 0, width * scale, height * scale}, -1};
    const GifRect changed = ChangedRect(before, after, width, height);
    if (changed.width == 0) return {{0, 0, 1, 1}, -1};
    // The transparent index is one that no changed pixel has, so that no colour the frame needs is lost.
    std::array<bool, 256> needed{};
    std::uint64_t kept = 0;
    for (std::uint32_t y = changed.top; y < changed.top + changed.height; ++y) {
        for (std::size_t i = std::size_t{y} * width + changed.left, end = i + changed.width; i < end; ++i) {
            if (before[i] == after[i]) {
                ++kept;
            } else {
                needed[after[i]] = true;
            }
        }
    }
    const GifFramePlan opaque{Scaled(changed, scale), -1};
    const auto spare = std::find(needed.begin(), needed.begin() + (1 << codeBits), false);
    if (kept == 0 || spare == needed.begin() + (1 << codeBits)) return opaque;
    const auto transparent = static_cast<std::uint8_t>(spare - needed.begin());

    const std::uint64_t area = std::uint64_t{opaque.rect.width} * opaque.rect.height;
    const std::uint32_t measuredScale = area <= kMeasuredAtScale ? scale : 1;
    const GifRect measured = Scaled(changed, measuredScale);
    LzwModel plain(codeBits), holes(codeBits);
    ForEachPixel(measured, before, after, width, measuredScale, 0, measured.height,
                 [&](std::uint8_t colour, bool unchanged) {
                     plain.Put(colour);
                     holes.Choose(colour, unchanged, transparent);
                 });
    if (holes.Bytes() >= plain.Bytes()) return opaque;
    return {opaque.rect, transparent};
}

GifFrameRows::GifFrameRows(const GifFramePlan& plan, std::span<const std::uint8_t> before,
                           std::span<const std::uint8_t> after, std::uint32_t width, std::uint32_t scale, int codeBits)
    : plan_(plan), before_(before), after_(after), width_(width), scale_(scale) {
    if (plan.transparent >= 0) model_.emplace(codeBits);
}

void GifFrameRows::Next(std::span<std::uint8_t> row) {
    std::size_t x = 0;
    if (plan_.transparent < 0) {
        ForEachPixel(plan_.rect, {}, after_, width_, scale_, y_, 1, [&](std::uint8_t colour, bool) { row[x++] = colour; });
    } else {
        const auto transparent = static_cast<std::uint8_t>(plan_.transparent);
        ForEachPixel(plan_.rect, before_, after_, width_, scale_, y_, 1, [&](std::uint8_t colour, bool unchanged) {
            row[x++] = model_->Choose(colour, unchanged, transparent);
        });
    }
    ++y_;
}

}  // namespace floxa::tool
