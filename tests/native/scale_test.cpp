// The factor pictures grow by on a screen, and the lengths it gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "anim/scale.h"

namespace floxa {
namespace {

TEST(Scale, WholeMultiplesOf96RoundedDownAndNeverBelowOne) {
    const struct {
        std::uint32_t dpi;
        int scale;
    } rows[] = {
        {0, 1},   {72, 1},  {95, 1},  {96, 1},  {120, 1}, {144, 1},  // 150 % still paints one to one
        {191, 1}, {192, 2}, {240, 2}, {287, 2}, {288, 3}, {384, 4},
        {0xFFFFFFFFu, static_cast<int>(0xFFFFFFFFu / 96)},
    };
    for (const auto& row : rows) EXPECT_EQ(ScaleForDpi(row.dpi), row.scale) << row.dpi << " DPI";
}

TEST(Scale, ScaledLengthsGrowExactlyAndStopAtTheLargestInt) {
    EXPECT_EQ(ScaledLength(30, 1), 30);
    EXPECT_EQ(ScaledLength(30, 2), 60);
    EXPECT_EQ(ScaledLength(0, 3), 0);
    EXPECT_EQ(ScaledLength(65535, 3), 196605);
    EXPECT_EQ(ScaledLength(30, 0), 30);   // a factor below 1 counts as 1
    EXPECT_EQ(ScaledLength(30, -4), 30);
    EXPECT_EQ(ScaledLength(65535, ScaleForDpi(0xFFFFFFFFu)), INT_MAX);
}

// The longer side decides: the smallest factor that takes it to 240, never past 16, and 1 for a
// picture of 240 or more (or of no pixels at all).
TEST(Scale, ASharedPictureGrowsTo240OnItsLongerSide) {
    const struct {
        int width, height, scale;
    } rows[] = {
        {40, 40, 6},   {32, 32, 8},  {6, 4, 16},  {4, 6, 16},  {1, 1, 16},  {7, 3, 16}, {15, 2, 16},
        {16, 16, 15},  {17, 5, 15},  {100, 7, 3}, {7, 100, 3}, {119, 1, 3}, {120, 1, 2}, {239, 239, 2},
        {240, 10, 1},  {10, 240, 1}, {65535, 65535, 1},        {0, 0, 1},   {0, 40, 6},
    };
    for (const auto& row : rows) {
        const int scale = SeenScale(row.width, row.height);
        EXPECT_EQ(scale, row.scale) << row.width << " x " << row.height;
        const int longer = std::max(row.width, row.height);
        if (scale > 1 && scale < kMaxSeenScale) EXPECT_LT(longer * (scale - 1), kSeenLength) << "not the smallest";
    }
}

// On a screen of higher DPI the window grows by the screen's factor on top, as everything else on
// it does, and never past the largest factor.
TEST(Scale, APreviewGrowsByTheScreensFactorToo) {
    const struct {
        int width, height;
        std::uint32_t dpi;
        int scale;
    } rows[] = {
        {40, 40, 96, 6}, {40, 40, 144, 6}, {40, 40, 192, 12}, {300, 200, 288, 3}, {1, 1, 480, kMaxScale},
        {1, 1, 0xFFFFFFFFu, kMaxScale},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(SeenScale(row.width, row.height, ScaleForDpi(row.dpi)), row.scale) << row.width << " x " << row.height << " at " << row.dpi;
    }
    EXPECT_EQ(SeenScale(40, 40, 0), 6);  // a factor below 1 counts as 1
}

}  // namespace
}  // namespace floxa
