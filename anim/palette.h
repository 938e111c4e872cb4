// The animation's 16 colours as a DIB colour table and as logical palette entries. Platform-free:
// the records below have the exact layout of BITMAPINFOHEADER and RGBQUAD, so the Win32 side hands
// a BitmapDescription to GDI as the BITMAPINFO of one frame.
//
// Limits: 16 big-endian words, 32 bytes at paletteOffset; every word is a colour (bit 0 ignored,
// each part 3 to 251). A palette reaching past the end of the file reads as 16 colours of 0,
// never outside it. The description takes width and height as they are, 0 included, and writes
// colour entries 0 to 15 only.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "anim/animfile.h"

namespace floxa {

// A colour of 8-bit parts: the palette's colours as the programs show them, and every colour the
// tools read or write.
struct Rgb {
    std::uint8_t red, green, blue;
};

// Green in bits 15-11, red in 10-6, blue in 5-1; each 5-bit part c becomes c x 8 + 3.
Rgb ExpandPaletteWord(std::uint16_t word);

// How 5-bit parts become 8-bit ones. The programs show c x 8 + 3; what is exported for sharing
// (pictures, GIFs, videos) spans the full range, c becoming (c << 3) | (c >> 2), so that black is
// 0 and white 255 and a figure does not sit in a faint box on a black page. Both keep c as the
// top 5 bits, so a picture of either kind packs back to the same palette words.
enum class ColourRange { Programs, Full };

Rgb ExpandPaletteWord(std::uint16_t word, ColourRange range);

// The 16 big-endian palette words at paletteOffset; the palette must lie inside the file.
std::array<Rgb, 16> ReadPalette(const AnimationHeader& header,
                                          std::span<const std::uint8_t> file,
                                          ColourRange range = ColourRange::Programs);

struct DibInfoHeader {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight;
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};

struct DibColour {
    std::uint8_t rgbBlue, rgbGreen, rgbRed, rgbReserved;
};

// 1064 bytes: the info header and room for 256 colours, of which the animation uses 16.
struct BitmapDescription {
    DibInfoHeader bmiHeader;
    DibColour bmiColors[256];
};
static_assert(sizeof(DibInfoHeader) == 40 && sizeof(BitmapDescription) == 1064);

// Describes one frame as a bottom-up 8-bit DIB with the animation's colours in entries 0 to 15.
// Entries 16 to 255 are left as the caller set them.
void FillBitmapDescription(const AnimationHeader& header, const std::array<Rgb, 16>& colours,
                           BitmapDescription& description);

}  // namespace floxa
