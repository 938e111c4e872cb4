// Turns the text pixel art of a program's icon into a 32 x 32, 16-colour .ico file, or into a PNG
// of the same art grown by a whole factor, for the icon themes of Linux desktops.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "anim/palette.h"
#include "tools/io/indexedpng.h"
#include "tools/io/outputfile.h"
#include "tools/io/pixelscale.h"

namespace floxa::tool {
namespace {

// The byte layout in IcoFile leans on this value: 32 is even, so pixels pair up into whole bytes,
// and one mask row is exactly 32 bits.
constexpr int kSize = 32;

// The demo figure's colours; index 0 is never shown (transparent pixels are masked out).
constexpr std::array<Rgb, 16> kColours = {{{0, 0, 0},       {24, 32, 56},    {64, 200, 176},  {200, 248, 232},
                                           {255, 255, 255}, {16, 16, 24},    {248, 152, 48},  {48, 48, 56},
                                           {248, 136, 152}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0},
                                           {0, 255, 0},     {0, 0, 255},     {255, 255, 0},   {255, 0, 255}}};

// The art, top row first: a colour index a pixel, or kTransparent for '.'.
constexpr std::uint8_t kTransparent = 16;
using IconArt = std::vector<std::uint8_t>;

// Appends to `art`, so the caller passes it empty. On true it holds exactly 32 x 32 values of 0 to
// 16, which IcoFile and PngFile index without checking; on false it may hold part of the picture.
bool ReadIconArt(const char* path, IconArt& art) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "makeicon: %s: cannot be read\n", path);
        return false;
    }
    int rows = 0;
    for (std::string line; std::getline(in, line);) {
        // With CRLF line ends a '\r' can be left on the line, which would make a good row 33 wide.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Skipped lines don't count as rows, so the row numbers in the messages are those of the
        // art, from 0.
        if (line.empty() || line[0] == '#') continue;
        if (line.size() != kSize) {
            std::fprintf(stderr, "makeicon: row %d is %zu pixels wide, not 32\n", rows, line.size());
            return false;
        }
        for (const char c : line) {
            if (c == '.') {
                art.push_back(kTransparent);
            } else if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) {
                // Digits sort before letters, so one comparison tells them apart: '7' gives 7, 'c'
                // gives 2 + 10 = 12.
                art.push_back(static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10));
            } else {
                std::fprintf(stderr, "makeicon: row %d holds '%c', neither '.' nor a colour 0-9, a-f\n", rows, c);
                return false;
            }
        }
        ++rows;
    }
    if (rows != kSize) {
        std::fprintf(stderr, "makeicon: %d rows, not 32\n", rows);
        return false;
    }
    return true;
}

// Low byte first whatever the host's byte order: 0x1234 is stored as 34 12.
void AppendLe16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void AppendLe32(std::vector<std::uint8_t>& out, unsigned v) {
    AppendLe16(out, v & 0xFFFF);
    AppendLe16(out, v >> 16);
}

// Lays out a 6-byte directory, one 16-byte entry, then the image: a 40-byte bitmap header, 64
// bytes of palette, 512 of colour indices and 128 of mask. That makes kImageBytes 744 and the file
// 766 bytes.
std::vector<std::uint8_t> IcoFile(const IconArt& art) {
    constexpr unsigned kXorBytes = kSize * kSize / 2, kAndBytes = kSize * 4;
    constexpr unsigned kImageBytes = 40 + 16 * 4 + kXorBytes + kAndBytes;
    std::vector<std::uint8_t> ico;
    AppendLe16(ico, 0), AppendLe16(ico, 1), AppendLe16(ico, 1);  // reserved, type icon, one image
    ico.insert(ico.end(), {kSize, kSize, 16, 0});  // width, height, colours, reserved
    // One plane, 4 bits a pixel, the image's length, and its offset: 22, just past the directory
    // and its entry.
    AppendLe16(ico, 1), AppendLe16(ico, 4), AppendLe32(ico, kImageBytes), AppendLe32(ico, 6 + 16);
    AppendLe32(ico, 40), AppendLe32(ico, kSize), AppendLe32(ico, 2 * kSize);  // the height counts both masks
    AppendLe16(ico, 1), AppendLe16(ico, 4);
    // The header's last six fields; zero means uncompressed, with the full 16 colours the bit
    // depth implies.
    for (int i = 0; i < 6; ++i) AppendLe32(ico, 0);
    for (const Rgb& c : kColours) ico.insert(ico.end(), {c.blue, c.green, c.red, 0});
    std::vector<std::uint8_t> andMask;
    for (int y = kSize - 1; y >= 0; --y) {  // bottom-up
        const std::uint8_t* row = &art[static_cast<std::size_t>(y) * kSize];
        // kTransparent is 16, which needs a fifth bit and would spill out of its half byte. Black
        // stands in, so that a masked pixel leaves the background unchanged.
        auto index = [&](int x) { return row[x] == kTransparent ? 0 : row[x]; };
        // The left pixel takes the high half: indices 2 and 7 make 0x27.
        for (int x = 0; x < kSize; x += 2) ico.push_back(static_cast<std::uint8_t>(index(x) << 4 | index(x + 1)));
        std::uint32_t transparent = 0;
        for (int x = 0; x < kSize; ++x) {
            if (row[x] == kTransparent) transparent |= 0x80000000u >> x;
        }
        // Unlike the header's numbers, the mask goes out high byte first, since the leftmost pixel
        // is the top bit of the first byte.
        for (int shift = 24; shift >= 0; shift -= 8) andMask.push_back(static_cast<std::uint8_t>(transparent >> shift));
    }
    ico.insert(ico.end(), andMask.begin(), andMask.end());
    return ico;
}

// Each pixel grown to a factor x factor block, sharp as the programs show pixel art; '.' stays
// see-through as a seventeenth colour of no opacity.
std::vector<std::uint8_t> PngFile(const IconArt& art, std::uint32_t factor) {
    // The seventeenth entry stays black, and its index equals kTransparent, so the art's values
    // serve as PNG indices unchanged.
    std::array<Rgb, 17> colours{};
    std::copy(kColours.begin(), kColours.end(), colours.begin());
    std::array<std::uint8_t, 17> alphas;
    alphas.fill(255);
    alphas[kTransparent] = 0;
    return EncodeIndexedPng(kSize * factor, kSize * factor, colours, ScalePixels(art, kSize, kSize, factor), alphas);
}

}  // namespace
}  // namespace floxa::tool

int main(int argc, char** argv) {
    using namespace floxa::tool;
    // Stays empty when there are too few arguments, which then fail the count below.
    const std::string_view out = argc >= 3 ? argv[2] : "";
    const bool png = out.ends_with(".png");
    if (argc != (png ? 4 : 3)) {
        std::fputs("usage: makeicon ICON.txt OUT.ico\n       makeicon ICON.txt OUT.png SIZE\n", stderr);
        return 2;
    }
    IconArt art;
    if (!ReadIconArt(argv[1], art)) return 1;
    std::vector<std::uint8_t> bytes;
    if (png) {
        char* end = nullptr;
        const long size = std::strtol(argv[3], &end, 10);
        // Trailing text such as "64px" is caught by `end`; an empty argument reads as 0 and fails
        // the range. A size of 96 passes and gives factor 3.
        if (*end != '\0' || size < kSize || size > 8 * kSize || size % kSize != 0) {
            std::fprintf(stderr, "makeicon: %s: the size is 32, 64, ... 256, a whole multiple of the art's 32\n",
                         argv[3]);
            return 2;
        }
        bytes = PngFile(art, static_cast<std::uint32_t>(size / kSize));
    } else {
        bytes = IcoFile(art);
    }
    std::string error;
    // Empty bytes count as a failure too; `error` is then still empty, so the message ends without
    // a reason.
    if (bytes.empty() || !WriteOutputFile(argv[2], bytes, error)) {
        std::fprintf(stderr, "makeicon: %s: cannot be written%s%s\n", argv[2], error.empty() ? "" : ": ", error.c_str());
        return 1;
    }
    return 0;
}
