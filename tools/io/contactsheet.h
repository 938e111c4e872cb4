// The contact sheet: every stored frame with its number under it, row after row, and below them
// the frame sequence as the numbers of its entries in playing order, the part that repeats marked
// from the loop point on by a bar before its first entry and a line under all of it. One indexed
// picture in the animation's colours and a few of the sheet's own. Platform-free.
//
// Limits: frames as decoded (2 to 256), each enlarged by a whole `scale` (1 to 64); sequences up
// to 65535 entries, at most kEntriesPerLine a line. The sheet is refused when a side would pass
// 65535 pixels or its rows half a gigabyte, what the PNG writer takes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/io/indexedpng.h"

namespace floxa::tool {

// The sheet's own colours follow the animation's 16. Store indices above 15, which the programs
// show black, are drawn in kSheetBlack.
inline constexpr std::uint8_t kSheetBlack = 16, kSheetBackground = 17, kSheetEdge = 18, kSheetText = 19,
                              kSheetMark = 20;
inline constexpr std::uint32_t kSheetColours = 21;
inline constexpr std::uint32_t kEntriesPerLine = 32;
inline constexpr std::uint32_t kTextSize = 2;  // a font pixel's side

// The smallest n with n x n at least `count`: the columns of a grid of `count` as near a square as
// can be. In integers: flxtool.exe's imports are held to the functions Windows XP has.
constexpr std::uint32_t CeilingSquareRoot(std::uint32_t count) {
    std::uint32_t n = 0;
    while (std::uint64_t{n} * n < count) ++n;
    return n;
}

struct SheetPoint {
    std::uint32_t x, y;
};

// Where everything stands on the sheet.
struct SheetLayout {
    std::uint32_t width = 0, height = 0;
    std::uint32_t frameWidth = 0, frameHeight = 0;  // scaled
    std::uint32_t columns = 1, cellWidth = 0, cellHeight = 0;
    std::uint32_t sequenceTop = 0, entriesPerLine = 1;
    // The top-left pixel of stored frame n, inside its one-pixel edge.
    SheetPoint FrameAt(std::uint32_t n) const;
    // The top-left pixel of sequence entry i's box.
    SheetPoint EntryAt(std::uint32_t i) const;
};

inline constexpr std::uint32_t kEntryStep = 28, kEntryBoxWidth = 26, kEntryBoxHeight = 14;
// The loop line's two rows begin this far below an entry's top.
inline constexpr std::uint32_t kMarkRow = 16;

// The layout, or nothing (with the reason, worded for the one-line error) when the sheet would be
// larger than a PNG viewer or the writer takes.
std::optional<SheetLayout> LayOutSheet(std::uint32_t width, std::uint32_t height, std::uint32_t frameCount,
                                       std::uint32_t sequenceLength, std::uint32_t scale, std::string& error);

struct SheetPicture {
    SheetLayout layout;
    std::vector<Rgb> colours;  // kSheetColours
    std::vector<std::uint8_t> pixels;  // layout.width x layout.height, top row first
};

// What the sheet shows of an animation.
struct SheetSource {
    std::uint32_t width = 0, height = 0, frameCount = 0;
    // Stored frame n as width x height indices, top row first.
    std::function<std::vector<std::uint8_t>(std::uint32_t n)> picture;
    std::span<const Rgb> colours;  // as exports show them: 16, or 256 of which those above 15 black
    std::span<const std::uint8_t> sequence;
    std::uint32_t loopStart = 0;
};

std::optional<SheetPicture> DrawContactSheet(const SheetSource& source, std::uint32_t scale, std::string& error);

}  // namespace floxa::tool
