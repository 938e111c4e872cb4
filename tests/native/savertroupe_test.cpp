// The troupe's places over thousands of ticks: they never touch, figures stay inside the area,
// draws come in their order, and crowded or impossible areas never hang.
#include "saver/troupe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/native/savertroupe.h"

namespace floxa::saver {
namespace {

using test::Animation;
using test::Parked;

// Every rule about places that must hold between any two ticks; the first broken one, or nothing.
// Plain loops rather than an assertion per pair, as it runs on every one of many thousand ticks.
std::string PlaceProblem(const Troupe& t, const PlacementArea& area, const TroupeAnimation& a) {
    const std::int64_t length = static_cast<std::int64_t>(a.sequence.size());
    for (int i = 0; i < t.count; ++i) {
        if (Parked(t, i)) {
            if (t.state[i] != kBlanked) return "waiting figure " + std::to_string(i) + " must not show";
            continue;
        }
        if (t.x[i] < area.left || t.x[i] > area.right - a.width - 1 || t.y[i] < area.top ||
            t.y[i] > area.bottom - a.height - 1) {
            return "figure " + std::to_string(i) + " at " + std::to_string(t.x[i]) + "," + std::to_string(t.y[i]) +
                   " leaves the area";
        }
        if (t.state[i] == kRunning && (t.cursor[i] < 0 || t.cursor[i] >= length)) {
            return "figure " + std::to_string(i) + " runs with cursor " + std::to_string(t.cursor[i]);
        }
        for (int k = i + 1; k < t.count; ++k) {
            if (Parked(t, k)) continue;
            if (std::abs(t.x[i] - t.x[k]) > a.width || std::abs(t.y[i] - t.y[k]) > a.height) continue;
            return "figure " + std::to_string(i) + " at " + std::to_string(t.x[i]) + "," + std::to_string(t.y[i]) +
                   " and figure " + std::to_string(k) + " at " + std::to_string(t.x[k]) + "," +
                   std::to_string(t.y[k]) + " touch";
        }
    }
    return "";
}

// How many draws lead from `from` to `to`, or -1 when more than `limit`.
int DrawsBetween(RandomSource from, RandomSource to, int limit) {
    for (int n = 0; n <= limit; ++n) {
        if (from.state == to.state) return n;
        DrawRandom(from);
    }
    return -1;
}

TEST(SaverTroupe, PlacesNeverTouchOverTenThousandTicks) {
    const std::vector<std::uint8_t> sequence = {0, 1, 2, 3, 4, 5, 3, 2};
    const struct {
        std::int32_t count;
        std::uint16_t width, height;
        PlacementArea area;
        int ticks;
    } cases[] = {
        {64, 40, 40, {0, 0, 1024, 768}, 10000},
        {10, 100, 80, {0, 0, 640, 480}, 10000},
        {64, 16, 16, {-300, -200, 500, 400}, 10000},  // a desktop that starts left of and above 0,0
        {64, 1, 1, {0, 0, 40, 40}, 10000},
        {3, 200, 150, {0, 0, 640, 480}, 10000},
        // Crowded: far fewer places than figures, so most figures wait and spend their 1000 draws
        // on every tick; a few ticks show it.
        {64, 100, 100, {0, 0, 640, 480}, 20},
        {64, 40, 40, {0, 0, 100, 100}, 20},
    };
    for (const std::uint32_t seed : {1u, 42u, 0xDEADBEEFu, 0x01D9A3B4u}) {
        for (const auto& c : cases) {
            const TroupeAnimation a = Animation(c.width, c.height, sequence, 2);
            RandomSource random = SeedRandom(seed);
            Troupe t;
            InitFigures(t, c.count, random, c.area, a);
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(c.count) + " of " +
                         std::to_string(c.width) + "x" + std::to_string(c.height));
            ASSERT_EQ(PlaceProblem(t, c.area, a), "") << "after init";
            for (int tick = 0; tick < c.ticks; ++tick) {
                StepFigures(t, random, c.area, a);
                ASSERT_EQ(PlaceProblem(t, c.area, a), "") << "tick " << tick;
            }
        }
    }
}

TEST(SaverTroupe, DrawsComeXThenYThenTheCursor) {
    const std::vector<std::uint8_t> sequence = {0, 1, 2, 3, 4, 5, 6};
    const TroupeAnimation a = Animation(10, 10, sequence, 0);
    const PlacementArea area{100, 50, 1100, 550};
    RandomSource random = SeedRandom(12345);
    Troupe t;
    InitFigures(t, 3, random, area, a);

    RandomSource replay = SeedRandom(12345);
    for (int i = 0; i < 3; ++i) {
        const int x = 100 + DrawRandom(replay) % (1000 - 10);
        const int y = 50 + DrawRandom(replay) % (500 - 10);
        const int cursor = DrawRandom(replay) % 7;
        EXPECT_EQ(t.x[i], x) << i;
        EXPECT_EQ(t.y[i], y) << i;
        EXPECT_EQ(t.cursor[i], cursor) << i;
    }
    EXPECT_EQ(random.state, replay.state);

    // A step draws only for the figure that moves: two draws, x then y.
    t.state[1] = kBlanked;
    StepFigures(t, random, area, a);
    const int x = 100 + DrawRandom(replay) % (1000 - 10);
    const int y = 50 + DrawRandom(replay) % (500 - 10);
    EXPECT_EQ(t.x[1], x);
    EXPECT_EQ(t.y[1], y);
    EXPECT_EQ(random.state, replay.state);
}

// A figure about to be placed again, with figure 0 standing where its first candidate would be,
// offset by (dx, dy): the candidate stands only if the two are more than a frame apart.
TEST(SaverTroupe, TouchingCountsAsOverlapping) {
    constexpr std::uint16_t w = 30, h = 20;
    const std::vector<std::uint8_t> sequence = {0, 1};
    const TroupeAnimation a = Animation(w, h, sequence, 0);
    const PlacementArea area{0, 0, 1000, 800};
    const struct {
        int dx, dy;
        bool firstStands;
    } cases[] = {
        {0, 0, false},        {w, 0, false},          {-w, 0, false},     {0, h, false},
        {0, -h, false},       {w, h, false},          {-w, -h, false},    {w, -h, false},
        {w + 1, 0, true},     {-w - 1, 0, true},      {0, h + 1, true},   {0, -h - 1, true},
        {w + 1, h + 1, true}, {w - 1, h + 1, true},   {w + 1, h - 1, true},
    };
    for (const auto& c : cases) {
        RandomSource random = SeedRandom(99);
        Troupe t;
        InitFigures(t, 2, random, area, a);
        RandomSource replay = random;
        const int x1 = DrawRandom(replay) % (1000 - w), y1 = DrawRandom(replay) % (800 - h);
        const int x2 = DrawRandom(replay) % (1000 - w), y2 = DrawRandom(replay) % (800 - h);
        ASSERT_TRUE(std::abs(x1 - x2) > 2 * w + 1 || std::abs(y1 - y2) > 2 * h + 1) << "choose another seed";
        t.x[0] = x1 + c.dx;
        t.y[0] = y1 + c.dy;
        t.state[0] = kFinished;  // stands still through the step, holding its place
        t.state[1] = kBlanked;
        PlaceFigure(t, 1, random, area, w, h);
        EXPECT_EQ(t.x[1], c.firstStands ? x1 : x2) << c.dx << "," << c.dy;
        EXPECT_EQ(t.y[1], c.firstStands ? y1 : y2) << c.dx << "," << c.dy;
    }
}

TEST(SaverTroupe, ThePlacedFigureIsNotTestedAgainstItsOwnOldPlace) {
    const std::vector<std::uint8_t> sequence = {0};
    const TroupeAnimation a = Animation(10, 10, sequence, 0);
    const PlacementArea area{0, 0, 12, 12};  // one place only: 0..1 in x and y
    RandomSource random = SeedRandom(5);
    Troupe t;
    InitFigures(t, 1, random, area, a);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(PlaceFigure(t, 0, random, area, 10, 10));
}

// Areas with no room: every placement gives up within its bound, and init and steps return.
TEST(SaverTroupe, NoFreePlaceIsBoundedAndTheFigureWaitsOffTheArea) {
    const std::vector<std::uint8_t> sequence = {0, 1};
    const struct {
        const char* name;
        std::uint16_t width, height;
        PlacementArea area;
        int placeable;    // figures that find a place at init, at most
        bool drawsAtAll;  // whether the area has a range to draw from
    } cases[] = {
        {"only one fits", 40, 40, {0, 0, 50, 50}, 1, true},
        {"a handful fit", 40, 40, {0, 0, 100, 100}, 4, true},
        {"as wide as the frame", 40, 40, {0, 0, 40, 500}, 0, false},
        {"narrower than the frame", 40, 40, {0, 0, 39, 500}, 0, false},
        {"as tall as the frame", 40, 40, {0, 0, 500, 40}, 0, false},
        {"an empty area", 1, 1, {0, 0, 0, 0}, 0, false},
        {"an inverted area", 1, 1, {100, 100, 0, 0}, 0, false},
        {"one pixel more than the frame", 40, 40, {0, 0, 41, 41}, 1, true},
        {"the widest frame", 65535, 65535, {0, 0, 1920, 1080}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TroupeAnimation a = Animation(c.width, c.height, sequence, 0);
        RandomSource random = SeedRandom(77);
        const RandomSource start = random;
        Troupe t;
        InitFigures(t, 64, random, c.area, a);
        int placed = 0;
        for (int i = 0; i < 64; ++i) {
            if (Parked(t, i)) {
                EXPECT_EQ(t.state[i], kBlanked) << i;
            } else {
                ++placed;
            }
        }
        EXPECT_LE(placed, c.placeable);
        EXPECT_GE(placed, c.placeable == 0 ? 0 : 1);
        // Each figure: at most 1000 placement draws and one for its cursor; none to place without a range.
        const int draws = DrawsBetween(start, random, 64 * (kMaxPlacementDraws + 1));
        ASSERT_GE(draws, 0);
        if (!c.drawsAtAll) {
            EXPECT_EQ(draws, 64);
        }
        // Where one place is all there is, the first figure takes it at once and every other one
        // spends the whole bound.
        if (c.drawsAtAll && c.placeable == 1) {
            EXPECT_EQ(draws, 64 + 2 + 63 * kMaxPlacementDraws);
        }
        for (int tick = 0; tick < 30; ++tick) {
            StepFigures(t, random, c.area, a);
            ASSERT_EQ(PlaceProblem(t, c.area, a), "") << "tick " << tick;
        }
    }
}

TEST(SaverTroupe, AWaitingFigureTriesAgainOnTheNextTick) {
    const std::vector<std::uint8_t> sequence = {3, 4};
    const TroupeAnimation a = Animation(40, 40, sequence, 0);
    const PlacementArea small{0, 0, 50, 50}, large{0, 0, 400, 400};
    RandomSource random = SeedRandom(8);
    Troupe t;
    InitFigures(t, 2, random, small, a);
    ASSERT_FALSE(Parked(t, 0));
    ASSERT_TRUE(Parked(t, 1));
    StepFigures(t, random, small, a);
    EXPECT_TRUE(Parked(t, 1)) << "still no room";
    EXPECT_EQ(t.state[1], kBlanked);
    // The window grows: the waiting figure is placed and plays from the loop start.
    StepFigures(t, random, large, a);
    ASSERT_FALSE(Parked(t, 1));
    EXPECT_EQ(t.state[1], kRunning);
    EXPECT_EQ(t.cursor[1], 1);
    EXPECT_EQ(t.frameOffset[1], 3 * a.frameSize);
    EXPECT_EQ(PlaceProblem(t, large, a), "");
}

}  // namespace
}  // namespace floxa::saver
