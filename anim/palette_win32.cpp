/*
 * Checks at compile time that the platform-free DIB records match the Win32 ones, then builds a
 * GDI palette from a description's colours.
 */
#include "anim/palette_win32.h"

#include <cstddef>
#include <cstdlib>


namespace floxa {

// AsBitmapInfo only casts the pointer, so a difference in layout would make GDI read wrong fields.
static_assert(sizeof(DibInfoHeader) == sizeof(BITMAPINFOHEADER));
static_assert(sizeof(DibColour) == sizeof(RGBQUAD));
static_assert(offsetof(BitmapDescription, bmiColors) == offsetof(BITMAPINFO, bmiColors));
static_assert(offsetof(DibInfoHeader, biClrImportant) == offsetof(BITMAPINFOHEADER, biClrImportant));
static_assert(offsetof(DibColour, rgbRed) == offsetof(RGBQUAD, rgbRed));

HPALETTE CreateAnimationPalette(const BitmapDescription& description) {
    // A 4-byte head and 16 entries of 4 bytes.
    constexpr std::size_t kBytes = offsetof(LOGPALETTE, palPalEntry) + 16 * sizeof(PALETTEENTRY);
    static_assert(kBytes == 68);
    auto* logical = static_cast<LOGPALETTE*>(std::malloc(kBytes));
    if (logical == nullptr) return nullptr;
    logical->palVersion = 0x300;
    logical->palNumEntries = 16;
    // palPalEntry is declared with one element; the block has room for all 16.
    PALETTEENTRY* entries = logical->palPalEntry;
    for (int i = 0; i < 16; ++i) {
        const DibColour& c = description.bmiColors[i];
        // Red and blue change places: DIB colours start with blue, palette entries with red.
        entries[i] = {c.rgbRed, c.rgbGreen, c.rgbBlue, PC_NOCOLLAPSE};
    }
    HPALETTE palette = CreatePalette(logical);
    // CreatePalette keeps its own copy, so the block can go whether or not it succeeded.
    std::free(logical);
    return palette;
}

}  // namespace floxa
