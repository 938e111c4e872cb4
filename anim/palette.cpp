/*
 * Turns the file's palette words into 8-bit colours, then writes them with the frame's size into a
 * DIB description. ReadPalette's result is what FillBitmapDescription takes as its colours.
 */
#include "anim/palette.h"

#include "anim/bytes.h"

namespace floxa {

namespace {
// For c = 16, Programs gives 128 | 3 = 131 and Full gives 128 | 4 = 132. c must be at most 31 for
// the result to fit a byte.
constexpr std::uint8_t Expand5(std::uint32_t c, ColourRange range) {
    return static_cast<std::uint8_t>(range == ColourRange::Full ? c << 3 | c >> 2 : c << 3 | 3);
}
}  // namespace

Rgb ExpandPaletteWord(std::uint16_t word) { return ExpandPaletteWord(word, ColourRange::Programs); }

Rgb ExpandPaletteWord(std::uint16_t word, ColourRange range) {
    // Word 0xF800 has only the green bits set, so in the Programs range it becomes red 3, green
    // 251, blue 3.
    return {Expand5(word >> 6 & 31, range), Expand5(word >> 11 & 31, range), Expand5(word >> 1 & 31, range)};
}

std::array<Rgb, 16> ReadPalette(const AnimationHeader& header,
                                          std::span<const std::uint8_t> file, ColourRange range) {
    std::array<Rgb, 16> colours{};
    // The array starts zeroed, so this returns true zeros, unlike a stored word of 0, which reads
    // as 3, 3, 3 in the Programs range.
    if (!BlockFits(header.paletteOffset, kPaletteBytes, file.size())) return colours;
    const std::uint8_t* words = file.data() + header.paletteOffset;
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = ExpandPaletteWord(Be16(words + 2 * i), range);
    return colours;
}

void FillBitmapDescription(const AnimationHeader& header, const std::array<Rgb, 16>& colours,
                           BitmapDescription& description) {
    description.bmiHeader = {
        .biSize = sizeof(DibInfoHeader),
        .biWidth = header.width,
        .biHeight = header.height,  // positive: rows run bottom-up, as in the frame store
        .biPlanes = 1,
        .biBitCount = 8,
        .biCompression = 0,  // BI_RGB
        .biSizeImage = 0,
        .biXPelsPerMeter = 75,
        .biYPelsPerMeter = 75,
        .biClrUsed = 16,
        .biClrImportant = 16,
    };
    for (std::size_t i = 0; i < colours.size(); ++i) {
        description.bmiColors[i] = {colours[i].blue, colours[i].green, colours[i].red, 0};
    }
}

}  // namespace floxa
