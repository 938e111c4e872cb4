#include "anim/clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "anim/decoded.h"
#include "tests/support/fixtures.h"

namespace floxa {
namespace {

AnimationHeader Header(std::size_t length, std::uint16_t loopStart, std::uint16_t wait = 12) {
    AnimationHeader h{};
    h.sequenceLength = static_cast<std::uint16_t>(length);
    h.loopStart = loopStart;
    h.frameWait = wait;
    return h;
}

// The frames on show after ticks 0, 1, 2, ... of a clock that Tick()s by its own hand-over tick.
std::vector<int> Shown(AnimationClock clock, int ticks) {
    std::vector<int> shown{clock.Frame()};
    for (int i = 0; i < ticks; ++i) {
        clock.Tick();
        shown.push_back(clock.Frame());
    }
    return shown;
}

TEST(TickPeriod, IsTheWaitInSeventeensWithATenMillisecondFloor) {
    const std::pair<std::uint16_t, std::uint32_t> cases[] = {{0, 10}, {1, 17}, {2, 34}, {12, 204}, {65535, 1114095}};
    for (auto [wait, ms] : cases) EXPECT_EQ(TickPeriod(wait), ms) << wait;
}

// Frame 0 first, whatever the sequence starts with; then the whole sequence once and its loop part
// over and over, the hand-over tick holding the picture it finds.
TEST(AnimationClock, ShowsFrameZeroThenTheSequenceFromItsLoopPoint) {
    const std::vector<std::uint8_t> sequence = {5, 1, 2, 3, 4, 0, 6, 7};
    const AnimationHeader h = Header(sequence.size(), 3);
    struct Case {
        std::uint64_t handOver;
        std::vector<int> shown;  // after ticks 0, 1, 2, ...
    } cases[] = {
        // No start clip: the first tick hands over, so frame 0 stays two periods.
        {1, {0, 0, 5, 1, 2, 3, 4, 0, 6, 7, 3, 4, 0, 6, 7, 3}},
        // A start clip ending between ticks 2 and 3 (as the player shows under Wine).
        {3, {0, 5, 1, 1, 2, 3, 4, 0, 6, 7, 3, 4, 0, 6, 7, 3}},
        // Inside the loop part's second round.
        {12, {0, 5, 1, 2, 3, 4, 0, 6, 7, 3, 4, 0, 0, 6, 7, 3}},
        // A start clip that never ends: every tick steps.
        {kNoHandOver, {0, 5, 1, 2, 3, 4, 0, 6, 7, 3, 4, 0, 6, 7, 3, 4}},
    };
    for (const Case& c : cases) {
        const AnimationClock clock(h, sequence, c.handOver);
        EXPECT_EQ(Shown(clock, static_cast<int>(c.shown.size()) - 1), c.shown) << "hand-over " << c.handOver;
        // Asked without stepping, the clock says the same.
        for (std::size_t t = 0; t < c.shown.size(); ++t) EXPECT_EQ(clock.FrameAfter(t), c.shown[t]) << t;
    }
}

TEST(AnimationClock, KeepsToItsSequenceAtTheEdges) {
    struct Case {
        std::vector<std::uint8_t> sequence;
        std::uint16_t loopStart;
        std::vector<int> shown;
    } cases[] = {
        {{3, 1, 2}, 1, {0, 3, 1, 2, 1, 2, 1, 2}},
        {{3, 1, 2}, 0, {0, 3, 1, 2, 3, 1, 2, 3}},
        {{3, 1, 2}, 2, {0, 3, 1, 2, 2, 2, 2, 2}},  // the last entry for ever
        {{9}, 0, {0, 9, 9, 9}},
        // Files the header check refuses still read nothing outside the sequence.
        {{3, 1, 2}, 7, {0, 3, 1, 2, 2, 2, 2}},
        {{}, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const AnimationClock clock(Header(c.sequence.size(), c.loopStart), c.sequence);
        EXPECT_EQ(Shown(clock, static_cast<int>(c.shown.size()) - 1), c.shown) << "loop start " << c.loopStart;
        for (std::size_t t = 0; t < c.shown.size(); ++t) EXPECT_EQ(clock.FrameAfter(t), c.shown[t]) << t;
    }
    // A header that claims more entries than were given reads only those given.
    const std::vector<std::uint8_t> two = {4, 6};
    const AnimationClock clock(Header(200, 150), two);
    EXPECT_EQ(Shown(clock, 4), (std::vector<int>{0, 4, 6, 6, 6}));
}

// The live form: the sound claims the hand-over tick, the play state pauses the steps; a paused
// clock goes on from the entry after the last one shown.
TEST(AnimationClock, LiveTicksHandOverPauseAndResume) {
    const std::vector<std::uint8_t> sequence = {5, 1, 2, 3, 4, 0, 6, 7};
    AnimationClock clock(Header(sequence.size(), 3), sequence);
    EXPECT_EQ(clock.Tick(false), TickResult::Stepped);
    EXPECT_EQ(clock.Frame(), 5);
    EXPECT_EQ(clock.Tick(true), TickResult::HandedOver);
    EXPECT_EQ(clock.Frame(), 5);
    EXPECT_EQ(clock.Tick(false, false), TickResult::Held);
    EXPECT_EQ(clock.Tick(false, false), TickResult::Held);
    EXPECT_EQ(clock.Frame(), 5);
    EXPECT_EQ(clock.Cursor(), 1u);
    EXPECT_EQ(clock.Tick(false), TickResult::Stepped);
    EXPECT_EQ(clock.Frame(), 1);
    EXPECT_EQ(clock.Ticks(), 5u);
    EXPECT_EQ(clock.Steps(), 2u);
    // The hand-over is claimed even while paused, before the pause is looked at.
    EXPECT_EQ(clock.Tick(true, false), TickResult::HandedOver);
    for (int i = 0; i < 7; ++i) clock.Tick(false);  // 2 3 4 0 6 7, then back to 3
    EXPECT_EQ(clock.Frame(), 3);
    EXPECT_EQ(clock.Cursor(), 4u);
}

TEST(SequencePosition, PlaysTheWholeSequenceOnceThenItsLoopPart) {
    const std::uint64_t huge = 1ull << 40;
    struct Case {
        std::uint32_t length, loopStart;
        std::uint64_t step;
        std::uint32_t position;
    } cases[] = {
        {8, 3, 0, 0}, {8, 3, 7, 7}, {8, 3, 8, 3}, {8, 3, 12, 7}, {8, 3, 13, 3},
        {8, 0, 8, 0}, {8, 7, 100, 7}, {1, 0, 5, 0}, {0, 0, 9, 0},
        {8, 3, huge, 3 + (huge - 8) % 5}, {8, 9, 20, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SequencePosition(c.length, c.loopStart, c.step), c.position)
            << c.length << " " << c.loopStart << " " << c.step;
    }
}

TEST(HandOverTick, IsTheFirstTickAfterTheStartClipEnds) {
    struct Case {
        std::uint64_t samples;
        std::uint32_t rate, period;
        std::uint64_t tick;
    } cases[] = {
        {0, 7800, 204, 1},          // no start clip: the first tick
        {7800 / 2, 7800, 204, 3},   // 500 ms: after the ticks at 204 and 408
        {7800, 7800, 250, 5},       // ends on the 4th tick's moment: the 5th sees it
        {7799, 7800, 250, 4},
        {100, 0, 10, 10001},        // a rate of 0 counts as 1
        {0xFFFFFFFFull * 2, 3900, 10, 0xFFFFFFFFull * 2 * 1000 / 39000 + 1},
    };
    for (const Case& c : cases) EXPECT_EQ(HandOverTick(c.samples, c.rate, c.period), c.tick) << c.samples;
}

// The pictures beside the clock: the file's frames read out top row first, a frame past the store
// and a store that did not decode read as 0, never outside it.
TEST(DecodedAnimation, HoldsThePicturesTheClockNames) {
    AnimationSource source = test::PatternAnimation(1, 10, 3, 8);
    source.sequence = {5, 1, 2, 3, 4, 0, 6, 7};
    source.loopStart = 3;
    source.frameWait = 12;
    const std::vector<std::uint8_t> file = EncodeAnimation(source);
    std::string reason;
    const auto decoded = DecodeAnimation(file, reason);
    ASSERT_TRUE(decoded) << reason;
    const AnimationClock clock = decoded->Clock(3);
    EXPECT_EQ(clock.Period(), 204u);
    for (std::uint64_t t = 0; t < 12; ++t) {
        EXPECT_EQ(FramePicture(*decoded, clock.FrameAfter(t)), source.frames[clock.FrameAfter(t)]) << t;
    }
    EXPECT_EQ(FramePicture(*decoded, 8), std::vector<std::uint8_t>(30, 0));

    std::vector<std::uint8_t> unknownFormat = file;
    PutBe16(unknownFormat, 8, 7);
    const auto blank = DecodeAnimation(unknownFormat, reason);
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->store.empty());
    EXPECT_EQ(FramePicture(*blank, 1), std::vector<std::uint8_t>(30, 0));

    std::vector<std::uint8_t> wrongMagic = file;
    wrongMagic[0] = 'f';
    EXPECT_FALSE(DecodeAnimation(wrongMagic, reason));
    EXPECT_EQ(reason.rfind("refused", 0), 0u) << reason;
}

}  // namespace
}  // namespace floxa
