/*
 * Checks the way from a stored 16-bit colour word to the colour table of a Windows bitmap. Words
 * are expanded into eight-bit red, green and blue, read sixteen at a time out of an encoded
 * animation, and put with the frame size into a bitmap description. The tests share no state: the
 * file bytes come from a fixture animation that is encoded and then parsed again, so the palette
 * is found through the parsed header.
 */
#include "anim/palette.h"

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"

namespace floxa {
namespace {

// One word and the bytes expected from it; the test that runs the row chooses the colour range.
struct WordCase {
    std::uint16_t word;
    std::uint8_t red, green, blue;
};

TEST(ExpandPaletteWord, SplitsGreenRedBlueAndExpandsEachPart) {
    // Green is bits 15 to 11, red 10 to 6, blue 5 to 1, and bit 0 counts for nothing, so 0xFFFE
    // and 0xFFFF agree. A part c becomes 8c + 3 in this range: 0 gives 3, 16 gives 131, 31 gives
    // 251.
    const WordCase cases[] = {
        {0xFFFE, 251, 251, 251}, {0xFFFF, 251, 251, 251}, {0x0000, 3, 3, 3}, {0x0001, 3, 3, 3},
        {0x07C0, 251, 3, 3},     {0xF800, 3, 251, 3},     {0x003E, 3, 3, 251},
        {0x8000 | 0x0400 | 0x0020, 131, 131, 131},  // component 16 in each place
    };
    for (const auto& c : cases) {
        const Rgb colour = ExpandPaletteWord(c.word);
        EXPECT_EQ(colour.red, c.red) << std::hex << c.word;
        EXPECT_EQ(colour.green, c.green) << std::hex << c.word;
        EXPECT_EQ(colour.blue, c.blue) << std::hex << c.word;
    }
}

// Shared pictures take the full range: black 0, white 255, each part's top 5 bits kept.
TEST(ExpandPaletteWord, FullRangeRepeatsEachPartsTopBitsBelowIt) {
    const WordCase cases[] = {
        {0xFFFE, 255, 255, 255}, {0x0001, 0, 0, 0}, {0x07C0, 255, 0, 0}, {0xF800, 0, 255, 0}, {0x003E, 0, 0, 255},
        {0x8000 | 0x0400 | 0x0020, 132, 132, 132},  // 16: 10000 then 100
        {0x0800 | 0x0040 | 0x0002, 8, 8, 8},        // 1: 00001 then 000
    };
    for (const auto& c : cases) {
        const Rgb colour = ExpandPaletteWord(c.word, ColourRange::Full);
        EXPECT_EQ(colour.red, c.red) << std::hex << c.word;
        EXPECT_EQ(colour.green, c.green) << std::hex << c.word;
        EXPECT_EQ(colour.blue, c.blue) << std::hex << c.word;
    }
    // Steps by two because bit 0 carries no colour and PaletteWord leaves it clear, so an odd word
    // could not come back equal.
    for (std::uint32_t word = 0; word < 65536; word += 2) {
        const Rgb programs = ExpandPaletteWord(static_cast<std::uint16_t>(word));
        const Rgb full = ExpandPaletteWord(static_cast<std::uint16_t>(word), ColourRange::Full);
        ASSERT_EQ(PaletteWord(full.red, full.green, full.blue), PaletteWord(programs.red, programs.green, programs.blue))
            << std::hex << word;
        ASSERT_EQ(PaletteWord(full.red, full.green, full.blue), word) << std::hex << word;
    }
}

TEST(ReadPalette, ReadsSixteenBigEndianWordsAtTheOffset) {
    AnimationSource s = test::PatternAnimation(0, 2, 2, 2);
    s.palette.fill(0);
    // Read with its bytes swapped this would be 0xC007, whose red part is 0 and would give 3, not
    // 251.
    s.palette[0] = 0x07C0;
    s.palette[15] = 0x003E;
    s.order = {Block::Frames, Block::Sequence, Block::Palette};  // palette last, unaligned
    const auto file = EncodeAnimation(s);
    const auto colours = ReadPalette(*ParseAnimationHeader(file), file);
    EXPECT_EQ(colours[0].red, 251);
    EXPECT_EQ(colours[0].green, 3);
    EXPECT_EQ(colours[15].blue, 251);
    EXPECT_EQ(colours[15].red, 3);
    EXPECT_EQ(colours[7].red, 3);
}

TEST(FillBitmapDescription, DescribesOneBottomUpFrameWithSixteenColours) {
    AnimationHeader h;
    h.width = 13, h.height = 7;
    std::array<Rgb, 16> colours{};
    colours[0] = ExpandPaletteWord(0x07C0);
    colours[15] = {1, 2, 3};
    BitmapDescription d;
    // Marks every entry first, so that a write past the sixteen colours would show.
    for (auto& c : d.bmiColors) c = {0x11, 0x22, 0x33, 0x44};
    FillBitmapDescription(h, colours, d);

    EXPECT_EQ(d.bmiHeader.biSize, 40u);
    EXPECT_EQ(d.bmiHeader.biWidth, 13);  // not the row stride of 16
    EXPECT_EQ(d.bmiHeader.biHeight, 7);
    EXPECT_EQ(d.bmiHeader.biPlanes, 1);
    EXPECT_EQ(d.bmiHeader.biBitCount, 8);
    EXPECT_EQ(d.bmiHeader.biCompression, 0u);
    EXPECT_EQ(d.bmiHeader.biSizeImage, 0u);
    EXPECT_EQ(d.bmiHeader.biXPelsPerMeter, 75);
    EXPECT_EQ(d.bmiHeader.biYPelsPerMeter, 75);
    EXPECT_EQ(d.bmiHeader.biClrUsed, 16u);
    EXPECT_EQ(d.bmiHeader.biClrImportant, 16u);

    // In memory order: blue, green, red, reserved.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&d.bmiColors[0]);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 4), (std::vector<std::uint8_t>{3, 3, 251, 0}));
    EXPECT_EQ(d.bmiColors[15].rgbBlue, 3);
    EXPECT_EQ(d.bmiColors[15].rgbRed, 1);
    EXPECT_EQ(d.bmiColors[16].rgbBlue, 0x11);  // entries past 15 are left alone
    EXPECT_EQ(d.bmiColors[255].rgbReserved, 0x44);
}

// Both values pass 32767: as signed 16-bit numbers they would become -1 and -25536, and a negative
// height means a top-down bitmap.
TEST(FillBitmapDescription, HeightsAndWidthsAreUnsignedSixteenBitValues) {
    AnimationHeader h;
    h.width = 65535, h.height = 40000;
    BitmapDescription d{};
    FillBitmapDescription(h, {}, d);
    EXPECT_EQ(d.bmiHeader.biWidth, 65535);
    EXPECT_EQ(d.bmiHeader.biHeight, 40000);
}

}  // namespace
}  // namespace floxa
