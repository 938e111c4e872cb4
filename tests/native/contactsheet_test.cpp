// flxtool sheet, read back by stb_image against the frames that `flxtool frames --png` draws of
// the same file, at the places the sheet's layout gives.
#include <gtest/gtest.h>

#include <map>

#include "tests/native/toolrun.h"
#include "tests/support/fixtures.h"
#include "tools/io/contactsheet.h"
#include "tools/io/digitfont.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

namespace floxa {
namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> At(std::uint32_t x, std::uint32_t y) const {
        const std::size_t at = (std::size_t{y} * width + x) * 3;
        return {rgb[at], rgb[at + 1], rgb[at + 2]};
    }
    // The pixels of a rectangle, row after row.
    std::vector<std::uint8_t> Area(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h) const {
        std::vector<std::uint8_t> out;
        for (std::uint32_t row = y; row < y + h; ++row) {
            for (std::uint32_t column = x; column < x + w; ++column) {
                const auto p = At(column, row);
                out.insert(out.end(), p.begin(), p.end());
            }
        }
        return out;
    }
};

Picture Load(const std::string& path) {
    Picture p;
    int channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3);
    if (pixels == nullptr) return p;
    p.rgb.assign(pixels, pixels + std::size_t(p.width) * p.height * 3);
    stbi_image_free(pixels);
    return p;
}

class Sheet : public test::ToolTest {};

struct SheetCase {
    std::uint16_t width, height;
    std::uint32_t frames;
    std::vector<std::uint8_t> sequence;
    std::uint16_t loopStart;
    std::uint32_t scale;
};

// Every stored frame where the layout puts it, exactly as frames --png draws it; under each a
// number, the same number's boxes alike and different numbers' not; the loop line under the
// entries from the loop point on and nowhere before it, the bar before the loop point's entry.
TEST_F(Sheet, ShowsEveryStoredFrameAndTheSequenceWithItsLoopPoint) {
    std::vector<std::uint8_t> long_;  // two lines and more, the loop starting on the second
    for (int i = 0; i < 70; ++i) long_.push_back(static_cast<std::uint8_t>(i % 10));
    const SheetCase cases[] = {
        {13, 3, 3, {0, 1, 2, 1}, 1, 1},
        {8, 6, 10, long_, 40, 3},
        {1, 1, 2, {1}, 0, 4},  // one entry naming frame 1: the store still holds frame 0
        {300, 20, 3, {2, 0, 1}, 2, 1},  // frames wider than 32 entries: the entries spread out
    };
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " scale " + std::to_string(c.scale));
        AnimationSource s = test::PatternAnimation(0, c.width, c.height, c.frames);
        s.sequence = c.sequence;
        s.loopStart = c.loopStart;
        const std::string flx = Write("a.flx", EncodeAnimation(s));
        const auto made = Tool("sheet " + flx + " " + Path("sheet.png") + " --scale " + std::to_string(c.scale) + " -q");
        ASSERT_EQ(made.code, 0) << made.err;
        EXPECT_EQ(made.out + made.err, "");
        ASSERT_EQ(Tool("frames " + flx + " --png " + Path("png") + " --force --scale " + std::to_string(c.scale)).code, 0);
        std::string error;
        const auto layout =
            tool::LayOutSheet(c.width, c.height, c.frames, static_cast<std::uint32_t>(c.sequence.size()), c.scale, error);
        ASSERT_TRUE(layout) << error;
        const Picture sheet = Load(Path("sheet.png"));
        ASSERT_EQ(sheet.width, static_cast<int>(layout->width));
        ASSERT_EQ(sheet.height, static_cast<int>(layout->height));

        std::map<std::uint32_t, std::vector<std::uint8_t>> labels;
        for (std::uint32_t n = 0; n < c.frames; ++n) {
            const Picture frame = Load(Path("png/frame00" + std::to_string(n) + ".png"));
            const auto at = layout->FrameAt(n);
            ASSERT_EQ(sheet.Area(at.x, at.y, frame.width, frame.height), frame.rgb) << "frame " << n;
            labels[n] = sheet.Area(at.x - 1, at.y + frame.height + 1, layout->cellWidth, layout->cellHeight - frame.height - 1);
        }
        for (std::uint32_t n = 1; n < c.frames; ++n) EXPECT_NE(labels[n], labels[n - 1]) << "labels of " << n;

        const std::vector<std::uint8_t> mark = {255, 176, 0};
        std::map<std::uint8_t, std::vector<std::uint8_t>> boxes;
        for (std::uint32_t i = 0; i < c.sequence.size(); ++i) {
            const auto at = layout->EntryAt(i);
            const auto box = sheet.Area(at.x, at.y, tool::kEntryBoxWidth, tool::kEntryBoxHeight);
            const auto [known, fresh] = boxes.emplace(c.sequence[i], box);
            EXPECT_EQ(known->second, box) << "entry " << i;
            EXPECT_EQ(sheet.At(at.x + 1, at.y + tool::kMarkRow) == mark, i >= c.loopStart) << "entry " << i;
            EXPECT_EQ(at.x >= 2 && sheet.At(at.x - 1, at.y + 1) == mark, i == c.loopStart) << "entry " << i;
        }
        for (auto a = boxes.begin(); a != boxes.end(); ++a) {
            for (auto b = std::next(a); b != boxes.end(); ++b) EXPECT_NE(a->second, b->second) << +a->first << " " << +b->first;
        }
    }
}

// Indices above 15, which the programs show black, are black on the sheet too.
TEST_F(Sheet, ShowsIndicesAboveFifteenBlack) {
    AnimationSource s = test::PatternAnimation(0, 4, 2, 2);
    s.frames[1] = {200, 16, 255, 1, 1, 200, 3, 17};
    const std::string flx = Write("a.flx", EncodeAnimation(s));
    ASSERT_EQ(Tool("sheet " + flx + " " + Path("sheet.png")).code, 0);
    std::string error;
    const auto layout = tool::LayOutSheet(4, 2, 2, 2, 1, error);
    ASSERT_TRUE(layout);
    const Picture sheet = Load(Path("sheet.png"));
    const auto at = layout->FrameAt(1);
    for (std::uint32_t i = 0; i < 8; ++i) {
        const std::uint8_t index = s.frames[1][i];
        if (index > 15) {
            EXPECT_EQ(sheet.At(at.x + i % 4, at.y + i / 4), (std::vector<std::uint8_t>{0, 0, 0})) << i;
        }
    }
}

// What cannot be drawn or written is one line and exit 1, usage slips exit 2, and no file is
// left behind or overwritten.
TEST_F(Sheet, RefusesWhatItCannotDrawAndWritesNothing) {
    const std::string flx = Write("a.flx", EncodeAnimation(test::PatternAnimation(0, 8, 6, 3)));
    const std::string wide = Write("wide.flx", EncodeAnimation(test::PatternAnimation(0, 2000, 1, 2)));
    const std::string tall = Write("tall.flx", EncodeAnimation(test::PatternAnimation(0, 2, 2000, 20)));
    std::vector<std::uint8_t> refusedBytes = EncodeAnimation(test::PatternAnimation(0, 8, 6, 3));
    refusedBytes[0] = 'X';
    const std::string refused = Write("refused.flx", refusedBytes);
    const std::string kept = Write("kept.png", {1, 2, 3});
    struct Case {
        std::string args;
        int code;
        std::string err;  // the first line's start
    };
    const Case cases[] = {
        {"sheet " + flx + " " + Path("a.flx"), 1, "flxtool: " + Path("a.flx") + ": names no .png file"},
        {"sheet " + wide + " " + kept + " --scale 40", 1,
         "flxtool: " + wide + ": a contact sheet of frames of 2000 x 1 scaled by 40 passes 65535 pixels"},
        {"sheet " + tall + " " + kept + " --scale 20", 1,
         "flxtool: " + tall + ": a contact sheet of frames of 2 x 2000 scaled by 20 would be"},
        {"sheet " + refused + " " + kept, 1, "flxtool: " + refused + ": refused:"},
        {"sheet " + Path("none.flx") + " " + kept, 1, "flxtool: " + Path("none.flx") + ": cannot be read"},
        {"sheet " + flx + " " + kept + " --scale 0", 2, "flxtool: --scale 0: the scale is a whole number from 1 to 64\n"},
        {"sheet " + flx + " " + kept + " --scale 65", 2, "flxtool: --scale 65: the scale is a whole number from 1 to 64\n"},
        {"sheet " + flx + " " + kept + " --size 2", 2, "flxtool: --size: unknown option\n"},
        {"sheet " + flx, 2, "flxtool: sheet needs the PNG to write: -o OUT.png\n"},
    };
    const auto flxBytes = test::ReadBytes(flx);
    for (const Case& c : cases) {
        const auto r = Tool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args;
        if (c.code == 1) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_EQ(test::ReadBytes(kept), (std::vector<std::uint8_t>{1, 2, 3})) << c.args;
    }
    EXPECT_EQ(test::ReadBytes(flx), flxBytes);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) files += entry.path().filename() != "out" && entry.path().filename() != "err";
    EXPECT_EQ(files, 5u) << "a temporary file was left behind";
}

// The digits read as digits: each glyph, drawn alone, covers the pixels a 3 x 5 seven-segment
// figure of it covers, and numbers advance by a glyph and a space.
TEST(DigitFont, DrawsEachDigitAsItsSegmentFigure) {
    // Rows top to bottom, '#' a pixel, as the figures are drawn by hand.
    const char* figures[10][5] = {
        {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {"###", "..#", "###", "#..", "###"},
        {"###", "..#", ".##", "..#", "###"}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
        {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."}, {"###", "#.#", "###", "#.#", "###"},
        {"###", "#.#", "###", "..#", "###"},
    };
    for (std::uint32_t digit = 0; digit < 10; ++digit) {
        std::vector<std::uint8_t> picture(6 * 10, 0);
        tool::DrawNumber(picture, 6, 0, 0, digit, 2, 9);
        for (std::uint32_t y = 0; y < 10; ++y) {
            for (std::uint32_t x = 0; x < 6; ++x) {
                EXPECT_EQ(picture[y * 6 + x], figures[digit][y / 2][x / 2] == '#' ? 9 : 0) << digit << " " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(tool::NumberWidth(7, 2), 6u);
    EXPECT_EQ(tool::NumberWidth(255, 2), 22u);
    // Drawn at a picture's edge, what does not fit is left out.
    std::vector<std::uint8_t> small(4 * 3, 0);
    tool::DrawNumber(small, 4, 2, 1, 88, 1, 5);
    EXPECT_EQ(small, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 5, 5, 0, 0, 5, 0}));
}

}  // namespace
}  // namespace floxa
