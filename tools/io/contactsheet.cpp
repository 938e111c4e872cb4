/*
 * Draws an animation's frames as a numbered grid, with its sequence below as numbered boxes and a
 * line under the part that loops. LayOutSheet does the measuring and refuses sheets that are too
 * large; DrawContactSheet then paints into one buffer of colour indices at the places FrameAt and
 * EntryAt give. The painting does not clip, so the sizes and these positions must be changed
 * together. Indices below kSheetBlack belong to the animation, and those from it upwards to the
 * sheet.
 */
#include "tools/io/contactsheet.h"

#include <algorithm>

#include "tools/io/digitfont.h"
#include "tools/io/pixelscale.h"

namespace floxa::tool {

namespace {

constexpr std::uint32_t kMargin = 8, kGap = 8;
constexpr std::uint32_t kTextHeight = kDigitHeight * kTextSize;
constexpr std::uint32_t kLabelGap = 3;  // between a frame's edge and its number
constexpr std::uint32_t kSequenceGap = 16;  // between the frames and the sequence
constexpr std::uint32_t kLinePitch = 24;
// The order matters: the first entry lands at index kSheetBlack and the others follow it.
constexpr Rgb kOwnColours[kSheetColours - kSheetBlack] = {
    {0, 0, 0}, {40, 40, 40}, {96, 96, 96}, {235, 235, 235}, {255, 176, 0}};

// There is no clipping, so the rectangle must lie within the sheet.
void Fill(SheetPicture& sheet, std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::uint8_t index) {
    for (std::uint32_t row = y; row < y + h; ++row) {
        std::fill_n(&sheet.pixels[std::size_t{row} * sheet.layout.width + x], w, index);
    }
}

}  // namespace

// The point is the picture's own corner; the final 1 steps over the edge drawn around it. With 3
// columns and cells 40 wide, frame 4 is in column 1, at x = 8 + 48 + 1 = 57.
SheetPoint SheetLayout::FrameAt(std::uint32_t n) const {
    return {kMargin + (n % columns) * (cellWidth + kGap) + 1, kMargin + (n / columns) * (cellHeight + kGap) + 1};
}

SheetPoint SheetLayout::EntryAt(std::uint32_t i) const {
    return {kMargin + (i % entriesPerLine) * kEntryStep, sequenceTop + (i / entriesPerLine) * kLinePitch};
}

std::optional<SheetLayout> LayOutSheet(std::uint32_t width, std::uint32_t height, std::uint32_t frameCount,
                                       std::uint32_t sequenceLength, std::uint32_t scale, std::string& error) {
    SheetLayout layout;
    const std::string tooLarge = "a contact sheet of frames of " + std::to_string(width) + " x " +
                                 std::to_string(height) + " scaled by " + std::to_string(scale);
    // Refusing zero here also keeps frameCount - 1 from wrapping and the divisors below from being
    // 0.
    if (frameCount == 0 || sequenceLength == 0) return error = "has no frames to show", std::nullopt;
    std::string unused;
    if (!ScaleFrameSize(width, height, scale, layout.frameWidth, layout.frameHeight, unused)) {
        return error = tooLarge + " passes 65535 pixels", std::nullopt;
    }
    // The largest frame number is measured too, so that labels wider than a tiny frame do not run
    // into the next cell.
    layout.cellWidth = std::max(layout.frameWidth + 2, NumberWidth(frameCount - 1, kTextSize) + 2);
    layout.cellHeight = layout.frameHeight + 2 + kLabelGap + kTextHeight;
    // As near a square of frames as the width allows.
    const std::uint32_t square = CeilingSquareRoot(frameCount);
    const std::uint64_t cellStep = std::uint64_t{layout.cellWidth} + kGap;
    // The last column needs no gap after it, so one gap is added before dividing. Cells 300 wide
    // step by 308, and 65527 / 308 allows 212 columns; 10 frames then take the square's 4, in 3
    // rows. A cell too wide even for one column still gets 1 and is refused by the size test
    // below.
    layout.columns = static_cast<std::uint32_t>(
        std::clamp<std::uint64_t>((65535 - 2 * kMargin + kGap) / cellStep, 1, square));
    const std::uint64_t rows = (frameCount + layout.columns - 1) / layout.columns;
    const std::uint64_t gridWidth = layout.columns * cellStep - kGap;
    const std::uint64_t gridHeight = rows * (std::uint64_t{layout.cellHeight} + kGap) - kGap;
    // The width has room for at least one entry even under a narrow grid, which keeps
    // entriesPerLine above 0.
    const std::uint64_t sheetWidth =
        2 * kMargin + std::max<std::uint64_t>(gridWidth, std::uint64_t{std::min(sequenceLength, kEntriesPerLine)} * kEntryStep);
    // Entries spread over the whole width when the frames make the sheet wider than 32 of them.
    layout.entriesPerLine = static_cast<std::uint32_t>(std::min<std::uint64_t>(sequenceLength, (sheetWidth - 2 * kMargin) / kEntryStep));
    const std::uint64_t lines = (sequenceLength + layout.entriesPerLine - 1) / layout.entriesPerLine;
    const std::uint64_t sequenceTop = kMargin + gridHeight + kSequenceGap;
    const std::uint64_t sheetHeight = sequenceTop + lines * kLinePitch + kMargin;
    // The sums are in 64 bits, so an oversized sheet is caught here before the values are
    // narrowed.
    if (sheetWidth > 65535 || sheetHeight > 65535) {
        return error = tooLarge + " would be " + std::to_string(sheetWidth) + " x " + std::to_string(sheetHeight) +
                       " pixels, past 65535 a side; give a smaller --scale",
               std::nullopt;
    }
    // What frames --png allows a picture, for the same compressor.
    if ((sheetWidth + 1) * sheetHeight > (std::uint64_t{1} << 29)) {
        // The added 1 is the filter byte PNG puts before each row; a sheet 65535 wide can thus be
        // 8192 high and no more.
        return error = tooLarge + " would be " + std::to_string(sheetWidth) + " x " + std::to_string(sheetHeight) +
                       " pixels, too large for the PNG writer; give a smaller --scale",
               std::nullopt;
    }
    layout.width = static_cast<std::uint32_t>(sheetWidth);
    layout.height = static_cast<std::uint32_t>(sheetHeight);
    layout.sequenceTop = static_cast<std::uint32_t>(sequenceTop);
    return layout;
}

std::optional<SheetPicture> DrawContactSheet(const SheetSource& source, std::uint32_t scale, std::string& error) {
    auto layout = LayOutSheet(source.width, source.height, source.frameCount,
                              static_cast<std::uint32_t>(source.sequence.size()), scale, error);
    if (!layout) return std::nullopt;
    SheetPicture sheet;
    sheet.layout = *layout;
    sheet.colours.assign(source.colours.begin(),
                         source.colours.begin() + std::min<std::size_t>(source.colours.size(), kSheetBlack));
    // Short palettes are padded to exactly kSheetBlack entries, or the sheet's own colours would
    // land on the wrong indices.
    sheet.colours.resize(kSheetBlack, Rgb{0, 0, 0});
    sheet.colours.insert(sheet.colours.end(), std::begin(kOwnColours), std::end(kOwnColours));
    // At most half a gigabyte, by the layout's limits.
    sheet.pixels.assign(std::size_t{layout->width} * layout->height, kSheetBackground);

    const std::uint32_t w = layout->frameWidth, h = layout->frameHeight;
    for (std::uint32_t n = 0; n < source.frameCount; ++n) {
        const SheetPoint at = layout->FrameAt(n);
        // The edge is a filled box one pixel larger on each side; the picture painted over it
        // leaves only the rim.
        Fill(sheet, at.x - 1, at.y - 1, w + 2, h + 2, kSheetEdge);
        const auto picture = source.picture(n);
        for (std::uint32_t y = 0; y < h; ++y) {
            // Dividing by scale repeats pixels: at scale 3, columns 0 to 2 read pixel 0 and
            // columns 3 to 5 read pixel 1.
            const std::uint8_t* from = &picture[std::size_t{y / scale} * source.width];
            std::uint8_t* row = &sheet.pixels[std::size_t{at.y + y} * layout->width + at.x];
            for (std::uint32_t x = 0; x < w; ++x) {
                const std::uint8_t index = from[x / scale];
                // An index from kSheetBlack upwards would pick one of the sheet's own colours, so
                // it is shown as black.
                row[x] = index < kSheetBlack ? index : kSheetBlack;
            }
        }
        DrawNumber(sheet.pixels, layout->width, at.x - 1, at.y + h + 1 + kLabelGap, n, kTextSize, kSheetText);
    }

    const auto sequence = source.sequence;
    const std::uint32_t loopStart = source.loopStart;
    for (std::uint32_t i = 0; i < sequence.size(); ++i) {
        const SheetPoint at = layout->EntryAt(i);
        Fill(sheet, at.x, at.y, kEntryBoxWidth, kEntryBoxHeight, kSheetEdge);
        const std::uint32_t number = sequence[i];
        // Centring subtracts unsigned widths, so the box must be at least as wide as the widest
        // number, and a sequence byte goes up to 255.
        DrawNumber(sheet.pixels, layout->width, at.x + (kEntryBoxWidth - NumberWidth(number, kTextSize)) / 2, at.y + 2,
                   number, kTextSize, kSheetText);
        // Entries before the loop get no line; a loopStart at or past the sequence's end leaves
        // the whole sequence unmarked.
        if (i < loopStart) continue;
        // The line runs on across the gap to the next entry of the same line.
        const bool lineGoesOn = i + 1 < sequence.size() && (i + 1) % layout->entriesPerLine != 0;
        Fill(sheet, at.x, at.y + kMarkRow, lineGoesOn ? kEntryStep : kEntryBoxWidth, 2, kSheetMark);
        // The upright stroke stands two pixels left of the box and reaches down to the line's
        // lower edge, forming a corner; in the first column it falls in the margin.
        if (i == loopStart) Fill(sheet, at.x - 2, at.y, 2, kMarkRow + 2, kSheetMark);
    }
    return sheet;
}

}  // namespace floxa::tool
