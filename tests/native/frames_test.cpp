#include "anim/frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "anim/framerows.h"
#include "tests/support/fixtures.h"

namespace floxa {

// Failure messages name the path rather than its bytes.
inline void PrintTo(RowPath path, std::ostream* os) { *os << (path == RowPath::Plain ? "Plain" : "Sse2"); }

namespace {

// The store that the decoder builds from a file, or an empty one when it refuses.
std::vector<std::uint8_t> Decode(const std::vector<std::uint8_t>& file) {
    const auto header = ParseAnimationHeader(file);
    if (!header) return {};
    const FrameGeometry g = MeasureFrames(*header, file);
    std::vector<std::uint8_t> store(g.storeSize, 0);
    if (!DecodeFrameData(*header, file, g, store)) return {};
    return store;
}

TEST(RowStride, RaisesWidthToAMultipleOfFour) {
    const std::pair<std::uint16_t, std::uint32_t> cases[] = {
        {0, 0}, {1, 4}, {3, 4}, {4, 4}, {10, 12}, {13, 16}, {16, 16}, {17, 20}, {30, 32}, {65535, 65536}};
    for (auto [width, stride] : cases) EXPECT_EQ(RowStride(width), stride) << width;
}

TEST(CountFrames, IsOneMoreThanTheLargestEntryAndAtLeastTwo) {
    const std::pair<std::vector<std::uint8_t>, std::uint32_t> cases[] = {
        {{0, 0, 0}, 2}, {{3, 1, 7, 2}, 8}, {{}, 2}, {{1}, 2}, {{2}, 3}, {{255, 0}, 256}};
    for (const auto& [sequence, count] : cases) EXPECT_EQ(CountFrames(sequence), count);
}

TEST(MeasureFrames, GivesFullWidthProductsPastSixtyFourKilobytes) {
    AnimationHeader h;
    h.width = 256, h.height = 256;
    std::vector<std::uint8_t> file(300, 0);
    file[200] = 3;
    h.sequenceOffset = 200, h.sequenceLength = 1;
    const FrameGeometry g = MeasureFrames(h, file);
    EXPECT_EQ(g.rowStride, 256u);
    EXPECT_EQ(g.frameSize, 65536u);
    EXPECT_EQ(g.frameCount, 4u);
    EXPECT_EQ(g.storeSize, 262144u);

    h.width = 10, h.height = 4;  // the second frame starts at byte 48
    EXPECT_EQ(MeasureFrames(h, file).frameSize, 48u);
}

TEST(FileRowBytes, PackedRowsCarryTheAgreedTails) {
    // width mod 8 -> tail bytes: 0 -> 0, 1-2 -> 2, 3-6 -> 4, 7 -> 0.
    const std::pair<std::uint16_t, std::uint32_t> cases[] = {
        {8, 4}, {9, 6}, {10, 6}, {11, 8}, {14, 8}, {15, 4}, {16, 8}, {1, 2}, {7, 0}};
    for (auto [width, bytes] : cases) EXPECT_EQ(FileRowBytes(1, width), bytes) << width;
    EXPECT_EQ(FileRowBytes(0, 13), 13u);
    EXPECT_FALSE(FileRowBytes(2, 8));
}

TEST(DecodeFrameData, UnpacksAPixelGroupLowNibblesFirst) {
    AnimationSource s = test::PatternAnimation(1, 8, 1, 2);
    auto file = EncodeAnimation(s);
    const auto h = ParseAnimationHeader(file);
    ASSERT_TRUE(h);
    const std::uint8_t row[] = {0x21, 0x43, 0x65, 0x87};
    std::copy(row, row + 4, file.begin() + h->frameDataOffset);
    const auto store = Decode(file);
    ASSERT_EQ(store.size(), 16u);
    EXPECT_EQ(std::vector<std::uint8_t>(store.begin(), store.begin() + 8),
              (std::vector<std::uint8_t>{1, 3, 5, 7, 2, 4, 6, 8}));
}

TEST(DecodeFrameData, StoresOneBytePixelsBottomUpWithZeroSpareBytes) {
    AnimationSource s = test::PatternAnimation(0, 3, 2, 2);
    s.frames[0] = {1, 2, 3, 4, 5, 6};
    const auto store = Decode(EncodeAnimation(s));
    ASSERT_EQ(store.size(), 16u);
    EXPECT_EQ(std::vector<std::uint8_t>(store.begin(), store.begin() + 8),
              (std::vector<std::uint8_t>{4, 5, 6, 0, 1, 2, 3, 0}));
}

TEST(DecodeFrameData, CopiesOneBytePixelsAboveFifteenAsTheyAre) {
    AnimationSource s = test::PatternAnimation(0, 2, 1, 2);
    s.frames[1] = {16, 255};
    const auto store = Decode(EncodeAnimation(s));
    ASSERT_EQ(store.size(), 8u);
    EXPECT_EQ(store[4], 16);
    EXPECT_EQ(store[5], 255);
}

// Every width from 1 to 40 covers each tail length several times, in both formats, with frames
// large enough that rows and frames follow on from one another in the file.
class EveryWidth : public ::testing::TestWithParam<std::tuple<std::uint16_t, std::uint16_t>> {};

TEST_P(EveryWidth, MatchesTheObviousDecoding) {
    const auto [format, width] = GetParam();
    AnimationSource s = test::PatternAnimation(format, width, 5, 3);
    EXPECT_EQ(Decode(EncodeAnimation(s)), test::ExpectedStore(s));
}

INSTANTIATE_TEST_SUITE_P(Widths, EveryWidth,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Range<std::uint16_t>(1, 41)));

// Both row paths against the obvious decoding, on the same files: every width from 1 to 40 (each
// remainder of 8 and of 16 several times) and wide rows, in both formats, with every byte value a
// one-byte pixel can hold. The frame data end the file, so a read past them leaves the file (the
// sanitizer build sees it), and the store sits between guard bytes, at every row alignment, so a
// write past a row or a store shows. Where this processor lacks SSE2 that path is skipped.
class BothRowPaths : public ::testing::TestWithParam<RowPath> {};

TEST_P(BothRowPaths, MatchTheObviousDecodingAtEveryWidthAndAlignment) {
    const RowPath path = GetParam();
    if (!RowPathRuns(path)) GTEST_SKIP() << "this processor has no SSE2";
    std::vector<std::uint16_t> widths;
    for (std::uint16_t w = 1; w <= 40; ++w) widths.push_back(w);
    for (std::uint16_t w : {63, 64, 65, 79, 127, 128, 129, 255, 256, 257, 1000}) widths.push_back(w);
    struct Placement {
        std::size_t storeOffset;  // bytes past a 16-byte boundary
        std::uint32_t gap;        // filler before each block of the file, so the frame data move
    };
    const Placement placements[] = {{0, 0}, {4, 1}, {8, 3}, {12, 2}};
    std::mt19937 random(12);
    constexpr std::size_t kGuard = 32;
    for (const std::uint16_t format : {0, 1}) {
        for (const std::uint16_t width : widths) {
            AnimationSource s = test::PatternAnimation(format, width, 3, 3);
            for (auto& frame : s.frames) {
                for (auto& pixel : frame) pixel = static_cast<std::uint8_t>(random() % (format == 0 ? 256 : 16));
            }
            s.order = {Block::Palette, Block::Sequence, Block::Frames};
            const std::vector<std::uint8_t> expected = test::ExpectedStore(s);
            for (const Placement& at : placements) {
                SCOPED_TRACE(testing::Message() << "format " << format << ", width " << width << ", store at "
                                                << at.storeOffset << " past 16, gap " << at.gap);
                s.gap = at.gap;
                const auto file = EncodeAnimation(s);
                const auto h = ParseAnimationHeader(file);
                ASSERT_TRUE(h);
                const FrameGeometry g = MeasureFrames(*h, file);
                ASSERT_EQ(g.storeSize, expected.size());
                std::vector<std::uint8_t> buffer(expected.size() + 2 * kGuard + 16, 0xAA);
                const auto base = reinterpret_cast<std::uintptr_t>(buffer.data()) + kGuard;
                std::uint8_t* store = buffer.data() + kGuard + ((16 - base % 16) % 16) + at.storeOffset;
                std::fill(store, store + expected.size(), 0);
                ASSERT_TRUE(DecodeFrameDataOn(path, *h, file, g, {store, expected.size()}));
                EXPECT_EQ(std::vector<std::uint8_t>(store, store + expected.size()), expected);
                const bool guardsKept =
                    std::all_of(buffer.data(), store, [](std::uint8_t b) { return b == 0xAA; }) &&
                    std::all_of(store + expected.size(), buffer.data() + buffer.size(),
                                [](std::uint8_t b) { return b == 0xAA; });
                EXPECT_TRUE(guardsKept);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RowPaths, BothRowPaths, ::testing::Values(RowPath::Plain, RowPath::Sse2),
                         [](const auto& info) { return info.param == RowPath::Plain ? "Plain" : "Sse2"; });

TEST(DecodeFrameData, PackedTailOfSevenPixelsDecodesAsZero) {
    AnimationSource s = test::PatternAnimation(1, 7, 1, 2);
    for (auto& frame : s.frames) frame.assign(7, 9);
    const auto store = Decode(EncodeAnimation(s));
    EXPECT_EQ(store, std::vector<std::uint8_t>(16, 0));
}

TEST(DecodeFrameData, FramesAreFoundAtFullProductOffsets) {
    AnimationSource s = test::PatternAnimation(1, 256, 256, 3);
    const auto store = Decode(EncodeAnimation(s));
    ASSERT_EQ(store.size(), 3u * 65536);
    // Frame 2, bottom row (picture row 255), column 7.
    EXPECT_EQ(store[2 * 65536 + 7], test::PatternPixel(7, 255, 2));
    EXPECT_EQ(store, test::ExpectedStore(s));
}

TEST(DecodeFrameData, FrameCountComesFromTheSequenceNotTheFrames) {
    AnimationSource s = test::PatternAnimation(0, 4, 1, 4);
    s.sequence = {0, 0, 0};  // two frames decoded, the other two in the file are never read
    const auto store = Decode(EncodeAnimation(s));
    EXPECT_EQ(store.size(), 8u);
    EXPECT_EQ(store, test::ExpectedStore(s));
}

TEST(DecodeFrameData, RefusesWhatItCannotDecodeAndWritesNothing) {
    AnimationSource s = test::PatternAnimation(0, 4, 2, 2);
    const auto file = EncodeAnimation(s);
    const AnimationHeader h = *ParseAnimationHeader(file);
    const FrameGeometry g = MeasureFrames(h, file);
    ASSERT_EQ(g.storeSize, 16u);

    struct Case {
        const char* what;
        AnimationHeader header;
        FrameGeometry geometry;
        std::size_t storeSize;
    };
    AnimationHeader format2 = h, dataShort = h;
    format2.pixelFormat = 2;
    dataShort.frameDataOffset = static_cast<std::uint32_t>(file.size()) - 15;  // one byte short
    FrameGeometry moreFrames = g;
    moreFrames.frameCount = 3;  // a store size that no longer matches
    const Case cases[] = {
        {"pixel format 2", format2, g, 16},
        {"frame data one byte short", dataShort, g, 16},
        {"store one byte short", h, g, 15},
        {"store one byte long", h, g, 17},
        {"empty store", h, g, 0},
        // Rows of 2 bytes for a picture 4 wide: the last row would run 2 bytes past the store.
        {"geometry with rows narrower than the picture", h, FrameGeometry{2, 4, 2, 8}, 8},
        {"geometry that does not add up", h, moreFrames, 16},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> store(c.storeSize + 8, 0xAA);
        EXPECT_FALSE(DecodeFrameData(c.header, file, c.geometry, std::span(store).first(c.storeSize))) << c.what;
        EXPECT_EQ(store, std::vector<std::uint8_t>(c.storeSize + 8, 0xAA)) << c.what;
    }
}

TEST(DecodeFrameData, SameFramesWhateverOrderTheBlocksStandIn) {
    AnimationSource s = test::PatternAnimation(1, 12, 3, 4);
    const auto first = Decode(EncodeAnimation(s));
    s.order = {Block::Sequence, Block::Palette, Block::Frames};
    s.gap = 3;
    EXPECT_EQ(Decode(EncodeAnimation(s)), first);
}

}  // namespace
}  // namespace floxa
