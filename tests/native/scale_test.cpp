// The factor pictures grow by on a screen, and the lengths it gives.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace floxa
