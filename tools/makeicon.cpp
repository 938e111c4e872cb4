// Turns the text pixel art of the player's icon into a 32 x 32, 16-colour .ico file.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "anim/palette.h"

namespace floxa::tool {
namespace {

constexpr int kSize = 32;

// The demo figure's colours; index 0 is never shown (transparent pixels are masked out).
constexpr std::array<Rgb, 16> kColours = {{{0, 0, 0},       {24, 32, 56},    {64, 200, 176},  {200, 248, 232},
                                           {255, 255, 255}, {16, 16, 24},    {248, 152, 48},  {48, 48, 56},
                                           {248, 136, 152}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0},
                                           {0, 255, 0},     {0, 0, 255},     {255, 255, 0},   {255, 0, 255}}};

void AppendLe16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low half first, so 0x12345678 goes out as 78 56 34 12.
void AppendLe32(std::vector<std::uint8_t>& out, unsigned v) {
    AppendLe16(out, v & 0xFFFF);
    AppendLe16(out, v >> 16);
}

}  // namespace
}  // namespace floxa::tool

int main(int argc, char** argv) {
    using namespace floxa::tool;
    if (argc != 3) {
        std::fputs("usage: makeicon ICON.txt OUT.ico\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1]);
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A '#' in the first column makes the whole line a comment, so no row of pixels can begin
        // with one. Skipped lines are not counted in the row number reported below, which starts
        // at 0.
        if (line.empty() || line[0] == '#') continue;
        if (line.size() != kSize) {
            std::fprintf(stderr, "makeicon: row %zu is %zu pixels wide, not 32\n", rows.size(), line.size());
            return 1;
        }
        rows.push_back(line);
    }
    // A file that cannot be opened gives no lines and ends here, as 0 rows.
    if (rows.size() != kSize) {
        std::fprintf(stderr, "makeicon: %zu rows, not 32\n", rows.size());
        return 1;
    }

    constexpr unsigned kXorBytes = kSize * kSize / 2, kAndBytes = kSize * 4;
    // 40 bytes of bitmap header, 64 of colours, 512 of pixels and 128 of mask: 744. A mask row is
    // 32 bits, already a multiple of 4 bytes, so it needs no padding.
    constexpr unsigned kImageBytes = 40 + 16 * 4 + kXorBytes + kAndBytes;
    std::vector<std::uint8_t> ico;
    AppendLe16(ico, 0), AppendLe16(ico, 1), AppendLe16(ico, 1);  // reserved, type icon, one image
    ico.insert(ico.end(), {kSize, kSize, 16, 0});  // width, height, colours, reserved
    // The image starts at byte 22, after the 6-byte file header and this 16-byte entry.
    AppendLe16(ico, 1), AppendLe16(ico, 4), AppendLe32(ico, kImageBytes), AppendLe32(ico, 6 + 16);
    AppendLe32(ico, 40), AppendLe32(ico, kSize), AppendLe32(ico, 2 * kSize);  // the height counts both masks
    AppendLe16(ico, 1), AppendLe16(ico, 4);
    for (int i = 0; i < 6; ++i) AppendLe32(ico, 0);
    for (const floxa::Rgb& c : kColours) ico.insert(ico.end(), {c.blue, c.green, c.red, 0});
    std::vector<std::uint8_t> andMask;
    for (int y = kSize - 1; y >= 0; --y) {  // bottom-up
        std::uint32_t transparent = 0;
        for (int x = 0; x < kSize; x += 2) {
            // '7' is 7 and 'b' is 11. '.' must be black (0): the mask keeps the screen there, and
            // the pixel is then XORed onto it.
            auto index = [&](int at) {
                const char c = rows[y][at];
                if (c == '.') return 0;
                return c <= '9' ? c - '0' : c - 'a' + 10;
            };
            // The left pixel takes the high half: '2' then 'b' gives 0x2B.
            ico.push_back(static_cast<std::uint8_t>(index(x) << 4 | index(x + 1)));
        }
        for (int x = 0; x < kSize; ++x) {
            // The leftmost pixel is the top bit and the bytes go out highest first: x = 9 alone
            // gives 00 40 00 00.
            if (rows[y][x] == '.') transparent |= 0x80000000u >> x;
        }
        for (int shift = 24; shift >= 0; shift -= 8) andMask.push_back(static_cast<std::uint8_t>(transparent >> shift));
    }
    // The whole mask follows the whole picture, so it is gathered apart, in the same bottom-up
    // order.
    ico.insert(ico.end(), andMask.begin(), andMask.end());

    std::FILE* f = std::fopen(argv[2], "wb");
    // The close is checked too, as buffered bytes may reach the disk only then.
    if (f == nullptr || std::fwrite(ico.data(), 1, ico.size(), f) != ico.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "makeicon: %s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
