// What the saver's command line asks for, and when input may close it.
#include <gtest/gtest.h>

#include "saver/commandline.h"
#include "saver/inputguard.h"

namespace floxa::saver {
namespace {

// The first character is free and letter case does not matter: xcx asks for the settings, while c
// alone has no second character and runs the saver. The number after blanks or a colon is taken
// only for a preview; -5, 12ab or a value past 4294967295 gives window 0, but the mode stays
// Preview.
TEST(SaverCommandLine, OnlyTheSecondCharacterChooses) {
    const struct {
        const char* line;
        SaverMode mode;
        std::uint32_t window;
    } rows[] = {
        {"/c", SaverMode::Settings, 0},         {"/C", SaverMode::Settings, 0},
        {"-c", SaverMode::Settings, 0},         {"/c:1234", SaverMode::Settings, 0},
        {"xcx", SaverMode::Settings, 0},        {"/s", SaverMode::Run, 0},
        {"", SaverMode::Run, 0},                {"/", SaverMode::Run, 0},
        {"/a 77", SaverMode::Run, 0},           {"c", SaverMode::Run, 0},
        {"/p 1234", SaverMode::Preview, 1234},  {"/P 1234", SaverMode::Preview, 1234},
        {"/p:66", SaverMode::Preview, 66},      {"/p  \t 9 ", SaverMode::Preview, 9},
        {"/p", SaverMode::Preview, 0},          {"/p 12ab", SaverMode::Preview, 0},
        {"/p -5", SaverMode::Preview, 0},       {"/p 4294967295", SaverMode::Preview, 4294967295u},
        {"/p 4294967296", SaverMode::Preview, 0},
        {"/p 99999999999999999999999", SaverMode::Preview, 0},
    };
    for (const auto& row : rows) {
        const SaverRequest request = ReadCommandLine(row.line);
        EXPECT_EQ(request.mode, row.mode) << row.line;
        EXPECT_EQ(request.previewWindow, row.window) << row.line;
    }
}

TEST(SaverInputGuard, TheTenthTickOrOnePointSevenSecondsArmIt) {
    InputGuard ticks = StartInputGuard(1000);
    // Only 100 ms have passed, so the tick count alone decides here.
    for (int i = 0; i < 9; ++i) CountWarmUpTick(ticks, 1100);
    EXPECT_FALSE(IsArmed(ticks, 1100));
    CountWarmUpTick(ticks, 1100);
    EXPECT_TRUE(IsArmed(ticks, 1100));

    InputGuard clock = StartInputGuard(1000);
    // This tick does not restart the clock: 2700 is 1700 ms after the start but only 700 after the
    // tick.
    CountWarmUpTick(clock, 2000);
    EXPECT_FALSE(IsArmed(clock, 2699));
    EXPECT_TRUE(IsArmed(clock, 2700));  // no tick needed: a failed window has no timer

    InputGuard wrapping = StartInputGuard(0xFFFFFF00u);  // the millisecond count wraps after 49 days
    // Elapsed time must survive the wrap: it is 0x200, or 512 ms, here and 0x700, or 1792 ms,
    // below.
    EXPECT_FALSE(IsArmed(wrapping, 0x00000100u));
    EXPECT_TRUE(IsArmed(wrapping, 0x00000600u));
}

}  // namespace
}  // namespace floxa::saver
