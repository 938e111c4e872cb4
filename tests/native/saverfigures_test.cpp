// Each figure's cycle through the sequence: its first frame, the state table tick by tick, its
// frame offsets, and how many figures there are.
#include "saver/troupe.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "anim/clock.h"
#include "tests/native/savertroupe.h"

namespace floxa::saver {
namespace {

using test::Animation;
using test::Parked;

// No entry of the sequence is frame 0, so an offset of 0 on every figure shows that setup leaves
// the offset at the start of the store, whatever entry was drawn; only a step derives it from the
// cursor. The 20 figures share five entries, and at least two different ones must turn up among
// them.
TEST(SaverFigures, FiguresBeginOnFrameZeroRunningFromADrawnEntry) {
    const std::vector<std::uint8_t> sequence = {4, 5, 6, 7, 8};
    const TroupeAnimation a = Animation(30, 20, sequence, 0);
    RandomSource random = SeedRandom(7);
    Troupe t;
    InitFigures(t, 20, random, {0, 0, 800, 600}, a);
    std::set<std::int32_t> cursors;
    for (int i = 0; i < t.count; ++i) {
        EXPECT_EQ(t.state[i], kRunning);
        EXPECT_EQ(t.frameOffset[i], 0u);
        cursors.insert(t.cursor[i]);
    }
    EXPECT_GT(cursors.size(), 1u) << "starting entries should differ";
}

// The state and the frame each tick shows, and whether the figure moved on that tick.
struct Shown {
    // The state after the tick. The frame beside it is a frame number, which the test multiplies
    // by frameSize before comparing it with the figure's byte offset.
    FigureState state;
    std::uint32_t frame;
    // False by default, so that a row spells it out only for the tick after a blank one.
    bool moved = false;
};

TEST(SaverFigures, TheFigureCycleFollowsItsTable) {
    const auto R = kRunning, F = kFinished, B = kBlanked;
    // One row of ticks per case, each checked after one step. With {9, 8, 7, 6}, loop start 1 and
    // cursor 3, the first tick shows entry 3 (frame 6) as finished, the second blanks but keeps
    // frame 6's offset, and the third moves the figure and shows entry 1 (frame 8). From cursor -3
    // the first entry shows four times, for -3, -2, -1 and 0, before the second one.
    const struct {
        const char* name;
        std::vector<std::uint8_t> sequence;
        std::uint16_t loopStart;
        std::int32_t startCursor;
        std::vector<Shown> ticks;
    } cases[] = {
        {"one entry, loop start 0: a cycle of two ticks",
         {7}, 0, 0, {{F, 7}, {B, 7}, {F, 7, true}, {B, 7}, {F, 7, true}, {B, 7}}},
        {"loop start 0 plays everything from the second cycle",
         {1, 2, 3}, 0, 1, {{R, 2}, {F, 3}, {B, 3}, {R, 1, true}, {R, 2}, {F, 3}, {B, 3}, {R, 1, true}}},
        {"loop start at the last entry shows it alone between moves",
         {1, 2, 3}, 2, 0, {{R, 1}, {R, 2}, {F, 3}, {B, 3}, {F, 3, true}, {B, 3}, {F, 3, true}}},
        {"loop start in the middle",
         {9, 8, 7, 6}, 1, 3, {{F, 6}, {B, 6}, {R, 8, true}, {R, 7}, {F, 6}, {B, 6}, {R, 8, true}}},
        {"loop start beyond the end shows the last entry and stays inside the sequence",
         {1, 2, 3}, 7, 2, {{F, 3}, {B, 3}, {F, 3, true}, {B, 3}, {F, 3, true}}},
        {"an empty sequence shows frame 0", {}, 0, 0, {{F, 0}, {B, 0}, {F, 0, true}, {B, 0}}},
        {"a cursor corrupted below 0 reads the first entry", {5, 6}, 0, -3, {{R, 5}, {R, 5}, {R, 5}, {R, 5}, {F, 6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TroupeAnimation a = Animation(20, 10, c.sequence, c.loopStart);
        const PlacementArea area{0, 0, 640, 480};
        RandomSource random = SeedRandom(2024);
        Troupe t;
        InitFigures(t, 1, random, area, a);
        // Replaces the entry drawn during setup, so the row's ticks don't depend on the seed. It
        // has to follow InitFigures, which sets the cursor itself.
        t.cursor[0] = c.startCursor;
        for (std::size_t tick = 0; tick < c.ticks.size(); ++tick) {
            const int x = t.x[0], y = t.y[0];
            // A copy of the generator from before the step: drawing from it afterwards predicts
            // the step's own draws without disturbing them.
            RandomSource replay = random;
            StepFigures(t, random, area, a);
            const Shown& want = c.ticks[tick];
            EXPECT_EQ(t.state[0], want.state) << "tick " << tick;
            EXPECT_EQ(t.frameOffset[0], want.frame * a.frameSize) << "tick " << tick;
            if (want.moved) {
                // The order matters: x takes the first draw and y the second. The ranges are the
                // area less the 20 x 10 figure, so 620 and 470.
                const int newX = DrawRandom(replay) % (640 - 20), newY = DrawRandom(replay) % (480 - 10);
                EXPECT_EQ(t.x[0], newX) << "tick " << tick;
                EXPECT_EQ(t.y[0], newY) << "tick " << tick;
            } else {
                EXPECT_EQ(t.x[0], x) << "tick " << tick << ": only a blanked figure moves";
                EXPECT_EQ(t.y[0], y) << "tick " << tick;
            }
            // On a tick without a move the copy is untouched, so the step must have drawn nothing;
            // on a move it must have drawn exactly twice.
            EXPECT_EQ(random.state, replay.state) << "tick " << tick << ": a draw too many or too few";
        }
    }
}

// What a figure shows over its cycles is what the animation clock steps through, from the
// figure's own starting entry, with one black tick wherever the clock wraps back to the loop start.
TEST(SaverFigures, AFigureShowsTheClocksFramesWithABlankTickAtEachWrap) {
    // Frame numbers come from bytes, so -1 can't be mistaken for one.
    constexpr int kBlack = -1;
    const struct {
        const char* name;
        std::vector<std::uint8_t> sequence;
        std::uint16_t loopStart;
        std::int32_t startCursor;
    } cases[] = {
        {"a sequence that does not start on frame 0, loop start 3", {5, 1, 2, 3, 4, 0, 6, 7}, 3, 0},
        {"the same from a drawn entry past the loop start", {5, 1, 2, 3, 4, 0, 6, 7}, 3, 5},
        {"the same from a drawn entry before the loop start", {5, 1, 2, 3, 4, 0, 6, 7}, 3, 1},
        {"a frame held longer than the others", {2, 9, 9, 9, 4}, 1, 0},
        {"loop start at the last entry", {3, 1, 2}, 2, 0},
        {"loop start at the length", {3, 1, 2}, 3, 0},
        {"loop start far past the end", {3, 1, 2}, 65535, 1},
        {"one entry", {6}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TroupeAnimation a = Animation(20, 10, c.sequence, c.loopStart);
        AnimationHeader header;
        header.sequenceLength = static_cast<std::uint16_t>(c.sequence.size());
        header.loopStart = c.loopStart;
        const AnimationClock clock(header, c.sequence);

        constexpr int kTicks = 40;
        std::vector<int> want;
        // The first pass runs straight through the sequence, so a starting cursor serves as the
        // clock's step number. For {3, 1, 2} with loop start 2 this gives 3, 1, 2, black, 2, black
        // and so on. A turn can add two ticks and overshoot by one, which the resize below cuts
        // off.
        for (std::uint64_t step = static_cast<std::uint64_t>(c.startCursor); want.size() < kTicks; ++step) {
            want.push_back(clock.FrameOfStep(step));
            // The clock's next step wraps back to the loop start: the figure blanks out first.
            if (SequencePosition(clock.Length(), clock.LoopStart(), step) + 1 == clock.Length()) {
                want.push_back(kBlack);
            }
        }
        want.resize(kTicks);

        const PlacementArea area{0, 0, 640, 480};
        RandomSource random = SeedRandom(31);
        Troupe t;
        InitFigures(t, 1, random, area, a);
        t.cursor[0] = c.startCursor;
        std::vector<int> shown;
        for (int tick = 0; tick < kTicks; ++tick) {
            StepFigures(t, random, area, a);
            // The state has to be asked first, because a blanked figure still holds the offset of
            // the frame it showed last.
            shown.push_back(t.state[0] == kBlanked ? kBlack : static_cast<int>(t.frameOffset[0] / a.frameSize));
            ASSERT_GE(t.cursor[0], 0);
            // The length itself is allowed: the cursor may rest one past the last entry.
            ASSERT_LE(t.cursor[0], static_cast<std::int32_t>(c.sequence.size())) << "tick " << tick;
        }
        EXPECT_EQ(shown, want);
    }
}

TEST(SaverFigures, FrameOffsetsAreFull32BitProducts) {
    const std::vector<std::uint8_t> sequence = {255, 128};
    TroupeAnimation a = Animation(8, 8, sequence, 0);
    a.frameSize = 0x01000000;  // 255 x 16 MiB lies above 2^31
    RandomSource random = SeedRandom(3);
    Troupe t;
    InitFigures(t, 1, random, {0, 0, 100, 100}, a);
    // Starts on the first entry, so that the steps show frame 255 and then 128. The second product
    // is exactly 2^31, the first value a signed 32-bit offset could not hold.
    t.cursor[0] = 0;
    StepFigures(t, random, {0, 0, 100, 100}, a);
    EXPECT_EQ(t.frameOffset[0], 0xFF000000u);
    StepFigures(t, random, {0, 0, 100, 100}, a);
    EXPECT_EQ(t.frameOffset[0], 0x80000000u);
}

TEST(SaverFigures, CountsAreClampedTo64AndNoneBelowOne) {
    const std::vector<std::uint8_t> sequence = {0, 1, 2};
    const TroupeAnimation a = Animation(8, 8, sequence, 0);
    const PlacementArea area{0, 0, 1024, 768};
    // Pairs of the count asked for and the count expected.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{100, 64}, {65, 64}, {64, 64}, {1, 1},
                                                           {0, 0},    {-1, 0},  {-2147483647 - 1, 0}};
    for (const auto& [requested, count] : cases) {
        RandomSource random = SeedRandom(11);
        Troupe t;
        InitFigures(t, requested, random, area, a);
        EXPECT_EQ(t.count, count) << requested;
        // A cycle here is three shown entries and a blank tick, so 20 ticks take each figure
        // through at least four moves before the places are counted.
        for (int tick = 0; tick < 20; ++tick) StepFigures(t, random, area, a);
        if (count == 0) {
            // Compared with a fresh generator of the same seed, after both the setup and the 20
            // steps.
            EXPECT_EQ(random.state, SeedRandom(11).state) << "no figures, no draws: " << requested;
        }
        int placed = 0;
        for (int i = 0; i < t.count; ++i) placed += !Parked(t, i);
        EXPECT_EQ(placed, count) << "a wide screen has room for every figure: " << requested;
    }
}

// The troupe ticks as often as the player's window: the file's wait by the clock's period with its
// floor, or the settings' own wait, which is never below one unit.
TEST(SaverFigures, TheTickPeriodIsTheClocksOrTheSettings) {
    // A unit of wait is 17 ms: a file's wait of 6 gives 102, and one of 0 is raised to the floor
    // of 10. A settings' wait below 1 counts as 1, giving 17, and 2147483647 x 17 is held at the
    // largest 32-bit value instead of wrapping to a short period.
    const struct {
        std::int32_t waitUse, wait;
        std::uint16_t frameWait;
        std::uint32_t period;
    } cases[] = {
        {0, 10, 0, 10},  // a file of wait 0 ticks no faster than a Windows timer can
        {0, 10, 1, 17},
        {0, 10, 6, 102},
        {0, 10, 65535, 17 * 65535u},
        {2, 10, 0, 10},  // only waitUse 1 chooses the settings' wait
        {1, 10, 0, 170},
        {1, 0, 0, 17},
        {1, -4, 6, 17},
        {1, 2147483647, 6, 4294967295u},
    };
    for (const auto& c : cases) {
        SaverSettings settings;
        settings.waitUse = c.waitUse;
        settings.wait = c.wait;
        EXPECT_EQ(TroupeTickPeriod(settings, c.frameWait), c.period)
            << "waitUse " << c.waitUse << " wait " << c.wait << " frameWait " << c.frameWait;
    }
}

}  // namespace
}  // namespace floxa::saver
