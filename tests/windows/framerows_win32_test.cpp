// The frame decoder's choice of row path in the 32-bit Windows build, which is compiled for
// processors without SSE2 and so has to ask the processor; the row paths themselves are tested
// on the same table natively and here (tests/native/frames_test.cpp is built into this program).
#include <windows.h>

#include <gtest/gtest.h>

#include "anim/framerows.h"
#include "anim/frames_win32.h"
#include "tests/support/fixtures.h"

namespace floxa {
namespace {

TEST(RowPath, TheSse2PathIsTakenExactlyWhereWindowsReportsSse2) {
    const bool sse2 = IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != 0;
    EXPECT_EQ(RowPathRuns(RowPath::Sse2), sse2);
    EXPECT_EQ(FastestRowPath(), sse2 ? RowPath::Sse2 : RowPath::Plain);
    EXPECT_TRUE(RowPathRuns(RowPath::Plain));
}

// The programs' own store, a movable global block, where the wide rows' streaming stores land.
TEST(RowPath, TheProgramsStoreHoldsTheObviousDecodingOfWideRows) {
    for (const std::uint16_t format : {0, 1}) {
        const AnimationSource s = test::PatternAnimation(format, 256, 16, 3);
        const auto file = EncodeAnimation(s);
        const auto header = ParseAnimationHeader(file);
        ASSERT_TRUE(header);
        const HGLOBAL store = DecodeFrames(*header, file);
        ASSERT_NE(store, nullptr) << format;
        const auto expected = test::ExpectedStore(s);
        ASSERT_EQ(GlobalSize(store), expected.size());
        const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(store));
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + expected.size()), expected) << format;
        GlobalUnlock(store);
        GlobalFree(store);
    }
}

}  // namespace
}  // namespace floxa
