// The troupe over several monitors: every figure wholly on one monitor at that monitor's scale,
// none touching across sizes, a fair share for each monitor, and figures that wait standing where
// no monitor and no part of the window is.
#include "saver/troupe.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/native/savertroupe.h"

namespace floxa::saver {
namespace {

using test::Animation;
using test::Parked;

struct MonitorRow {
    PlacementArea rect;
    std::int32_t scale;
};

ScreenLayout Layout(const PlacementArea& window, std::initializer_list<MonitorRow> monitors) {
    ScreenLayout layout;
    layout.window = window;
    for (const MonitorRow& m : monitors) AppendMonitor(layout, m.rect, m.scale);
    return layout;
}

bool Inside(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, const PlacementArea& r) {
    return x >= r.left && y >= r.top && x + w < r.right && y + h < r.bottom;
}

bool Meets(std::int64_t ax, std::int64_t ay, std::int64_t aw, std::int64_t ah, const PlacementArea& r) {
    return ax < r.right && ax + aw > r.left && ay < r.bottom && ay + ah > r.top;
}

// The monitor that wholly holds figure i at its own scale (inside the window too), or -1.
int MonitorOf(const Troupe& t, int i, const ScreenLayout& s, const TroupeAnimation& a) {
    for (int m = 0; m < s.count; ++m) {
        const std::int64_t scale = s.monitors[m].scale;
        const std::int64_t w = a.width * scale, h = a.height * scale;
        if (t.scale[i] == scale && Inside(t.x[i], t.y[i], w, h, s.monitors[m].rect) &&
            Inside(t.x[i], t.y[i], w, h, s.window)) {
            return m;
        }
    }
    return -1;
}

// The first rule about places broken between two ticks, or nothing.
std::string PlaceProblem(const Troupe& t, const ScreenLayout& s, const TroupeAnimation& a) {
    for (int i = 0; i < t.count; ++i) {
        const std::string name = "figure " + std::to_string(i) + " at " + std::to_string(t.x[i]) + "," +
                                 std::to_string(t.y[i]) + " x" + std::to_string(t.scale[i]);
        if (Parked(t, i)) {
            if (t.state[i] != kBlanked) return "waiting " + name + " must not show";
            continue;
        }
        if (MonitorOf(t, i, s, a) < 0) return name + " lies on no single monitor";
        for (int k = i + 1; k < t.count; ++k) {
            if (Parked(t, k)) continue;
            const std::int64_t wi = a.width * t.scale[i], hi = a.height * t.scale[i];
            const std::int64_t wk = a.width * t.scale[k], hk = a.height * t.scale[k];
            if (t.x[i] + wi < t.x[k] || t.x[k] + wk < t.x[i] || t.y[i] + hi < t.y[k] || t.y[k] + hk < t.y[i]) continue;
            return name + " and figure " + std::to_string(k) + " at " + std::to_string(t.x[k]) + "," +
                   std::to_string(t.y[k]) + " touch";
        }
    }
    return "";
}

const PlacementArea kHd{0, 0, 1920, 1080};

struct LayoutRow {
    const char* name;
    ScreenLayout screens;
};

std::vector<LayoutRow> Layouts() {
    return {
        {"one monitor", Layout(kHd, {{kHd, 1}})},
        {"side by side", Layout({0, 0, 2048, 768}, {{{0, 0, 1024, 768}, 1}, {{1024, 0, 2048, 768}, 1}})},
        {"stacked", Layout({0, 0, 1280, 2048}, {{{0, 0, 1280, 1024}, 1}, {{0, 1024, 1280, 2048}, 1}})},
        // A small monitor beside a large one leaves a gap under it; a figure there would be lost.
        {"different sizes", Layout({0, 0, 2944, 1080}, {{kHd, 1}, {{1920, 0, 2944, 600}, 1}})},
        // The window's coordinates put the virtual screen's corner at 0, 0 on Windows; a layout
        // that starts left of and above that must place as well.
        {"a negative origin",
         Layout({-1280, -300, 1920, 1080}, {{{-1280, -300, 0, 724}, 1}, {{0, 0, 1920, 1080}, 1}})},
        {"a doubled monitor beside a plain one",
         Layout({0, 0, 4480, 2160}, {{{0, 0, 3840, 2160}, 2}, {{3840, 0, 4480, 480}, 1}})},
        {"three in an L, one tripled",
         Layout({0, 0, 2048, 1536}, {{{0, 0, 1024, 768}, 1}, {{1024, 0, 2048, 768}, 3}, {{0, 768, 1024, 1536}, 2}})},
        {"a monitor partly outside the window", Layout({0, 0, 1024, 768}, {{{512, 384, 1536, 1152}, 1}})},
    };
}

TEST(SaverMonitors, EveryFigureLiesOnOneMonitorAndNoneTouch) {
    const std::vector<std::uint8_t> sequence = {0, 1, 2, 3, 4, 5, 3, 2};
    // Small figures that all find room, and large ones of which some wait on most ticks (those
    // spend their 1000 draws each time, so fewer ticks show as much).
    const struct {
        std::uint16_t size;
        std::int32_t count;
        int ticks;
    } troupes[] = {{40, 64, 1000}, {100, 24, 300}};
    for (const LayoutRow& row : Layouts()) {
        for (const auto& troupe : troupes) {
            for (const std::uint32_t seed : {1u, 0xDEADBEEFu, 0x01D9A3B4u}) {
                SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(troupe.size) + " px, seed " +
                             std::to_string(seed));
                const TroupeAnimation a = Animation(troupe.size, troupe.size, sequence, 2);
                RandomSource random = SeedRandom(seed);
                Troupe t;
                InitFigures(t, troupe.count, random, row.screens, a);
                ASSERT_EQ(PlaceProblem(t, row.screens, a), "") << "after init";
                for (int tick = 0; tick < troupe.ticks; ++tick) {
                    StepFigures(t, random, row.screens, a);
                    ASSERT_EQ(PlaceProblem(t, row.screens, a), "") << "tick " << tick;
                }
            }
        }
    }
}

// Each monitor gets figures in proportion to the places it offers, as a draw over all of them
// gives; a gap or a monitor's edge only costs draws.
TEST(SaverMonitors, EachMonitorGetsItsShareOfPlaces) {
    const std::vector<std::uint8_t> sequence = {0};  // a move every other tick
    const TroupeAnimation a = Animation(16, 16, sequence, 0);
    for (const LayoutRow& row : Layouts()) {
        SCOPED_TRACE(row.name);
        const ScreenLayout& s = row.screens;
        std::vector<double> room(s.count);
        double total = 0;
        for (int m = 0; m < s.count; ++m) {
            const PlacementArea part = VisiblePart(s, m);
            const double w = part.right - part.left - 16.0 * s.monitors[m].scale;
            const double h = part.bottom - part.top - 16.0 * s.monitors[m].scale;
            room[m] = w > 0 && h > 0 ? w * h : 0;
            total += room[m];
        }
        std::vector<int> landed(s.count);
        RandomSource random = SeedRandom(4242);
        Troupe t;
        InitFigures(t, 1, random, s, a);
        constexpr int kMoves = 20000;
        for (int tick = 0; tick < 2 * kMoves; ++tick) {
            StepFigures(t, random, s, a);
            if (t.state[0] == kFinished) ++landed[MonitorOf(t, 0, s, a)];
        }
        for (int m = 0; m < s.count; ++m) {
            const double expected = kMoves * room[m] / total;
            EXPECT_NEAR(landed[m], expected, 0.1 * expected + 30) << "monitor " << m;
        }
    }
}

// Figure 0 stands at a scale of 2 by the first place drawn for figure 1, which is a scale-1 place:
// the first place stands only if the two rectangles, each of its own size, are apart.
TEST(SaverMonitors, TouchingCountsEachFigureAtItsOwnSize) {
    constexpr std::int32_t w = 30, h = 20;
    const ScreenLayout s = Layout({0, 0, 2000, 800}, {{{0, 0, 1000, 800}, 1}, {{1000, 0, 2000, 800}, 2}});
    const std::vector<std::uint8_t> sequence = {0, 1};
    const TroupeAnimation a = Animation(w, h, sequence, 0);
    const struct {
        int dx, dy;
        bool firstStands;
    } cases[] = {
        {-2 * w, 0, false}, {-2 * w - 1, 0, true}, {w, 0, false},  {w + 1, 0, true},
        {0, -2 * h, false}, {0, -2 * h - 1, true}, {0, h, false},  {0, h + 1, true},
        {w, h, false},      {-2 * w, -2 * h, false}, {w + 1, -2 * h, true},
    };
    const DrawBox box = MakeDrawBox(s, w, h);
    ASSERT_EQ(box.xRange, 2000 - w);  // the smallest scale's figure sets the range
    for (const auto& c : cases) {
        RandomSource random = SeedRandom(31);
        Troupe t;
        InitFigures(t, 2, random, s, a);
        RandomSource replay = random;
        const std::int64_t x1 = box.left + DrawRandom(replay) % box.xRange, y1 = box.top + DrawRandom(replay) % box.yRange;
        const std::int64_t x2 = box.left + DrawRandom(replay) % box.xRange, y2 = box.top + DrawRandom(replay) % box.yRange;
        ASSERT_EQ(MonitorHolding(s, x1, y1, w, h), 0) << "choose another seed";
        ASSERT_GE(MonitorHolding(s, x2, y2, w, h), 0) << "choose another seed";
        ASSERT_TRUE(std::abs(x1 - x2) > 5 * w || std::abs(y1 - y2) > 5 * h) << "choose another seed";
        t.x[0] = static_cast<std::int32_t>(x1 + c.dx);
        t.y[0] = static_cast<std::int32_t>(y1 + c.dy);
        t.scale[0] = 2;
        t.state[0] = kFinished;
        t.state[1] = kBlanked;
        ASSERT_TRUE(PlaceFigure(t, 1, random, s, w, h));
        EXPECT_EQ(t.x[1], c.firstStands ? x1 : x2) << c.dx << "," << c.dy;
        EXPECT_EQ(t.y[1], c.firstStands ? y1 : y2) << c.dx << "," << c.dy;
        EXPECT_EQ(t.scale[1], c.firstStands || x2 < 1000 ? 1 : 2) << c.dx << "," << c.dy;
    }
}

// Two draws a try, in the box around the monitors, a try refused when no monitor holds it: the
// same draws as on one screen, only some of them spent on the gap.
TEST(SaverMonitors, PlacesAreDrawnInTheBoxAroundTheMonitors) {
    const ScreenLayout s = Layout({0, 0, 2000, 1000}, {{{0, 0, 1000, 1000}, 1}, {{1000, 0, 2000, 200}, 2}});
    const std::vector<std::uint8_t> sequence = {0, 1, 2};
    const TroupeAnimation a = Animation(10, 10, sequence, 0);
    RandomSource random = SeedRandom(777);
    Troupe t;
    InitFigures(t, 12, random, s, a);
    RandomSource replay = SeedRandom(777);
    int refused = 0;
    for (int i = 0; i < t.count; ++i) {
        for (;;) {
            const int x = DrawRandom(replay) % (2000 - 10), y = DrawRandom(replay) % (1000 - 10);
            const bool onLeft = x + 10 < 1000 && y + 10 < 1000;
            const bool onRight = x >= 1000 && x + 20 < 2000 && y + 20 < 200;
            if (!onLeft && !onRight) {
                ++refused;
                continue;
            }
            EXPECT_EQ(t.x[i], x) << i;
            EXPECT_EQ(t.y[i], y) << i;
            EXPECT_EQ(t.scale[i], onRight ? 2 : 1) << i;
            break;  // twelve small figures on 2000 x 1000: none refused for touching, as the table shows
        }
        EXPECT_EQ(t.cursor[i], DrawRandom(replay) % 3) << i;
    }
    EXPECT_EQ(random.state, replay.state);
    EXPECT_GT(refused, 0) << "the gap should have cost some draws";
    EXPECT_EQ(PlaceProblem(t, s, a), "");
}

TEST(SaverMonitors, FiguresWaitWhereNoMonitorAndNoPartOfTheWindowIs) {
    const struct {
        const char* name;
        ScreenLayout screens;
        std::uint16_t width, height;
        Place waiting;
        bool crowded;  // so that some figures wait
    } cases[] = {
        {"one screen at 0, 0", Layout({0, 0, 1024, 768}, {{{0, 0, 1024, 768}, 1}}), 40, 40, {-4000, -4000}, false},
        {"a monitor where figures used to wait",
         Layout({-5000, -5000, 1024, 768}, {{{-5000, -5000, -3000, -3000}, 1}, {{0, 0, 1024, 768}, 1}}), 400, 300,
         {-5401, -5301}, true},
        {"a doubled monitor left of it",
         Layout({-3900, 0, 1024, 768}, {{{-3900, 0, 0, 768}, 2}, {{0, 0, 1024, 768}, 1}}), 100, 50, {-4101, -4000},
         false},
        // Crowded with a wide frame: one figure stands, the others would blacken it from -4000.
        {"a frame wider than 4000 pixels", Layout({0, 0, 5000, 400}, {{{0, 0, 5000, 400}, 1}}), 4500, 300,
         {-4501, -4000}, true},
        {"edges at the end of the range",
         Layout({-2147483647 - 1, -2147483647 - 1, 0, 0}, {{{-2147483647 - 1, -2147483647 - 1, 0, 0}, 64}}), 65535,
         65535, {-2147483647 - 1, -2147483647 - 1}, true},
    };
    const std::vector<std::uint8_t> sequence = {0, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Place place = WaitingPlace(c.screens, c.width, c.height);
        EXPECT_EQ(place.x, c.waiting.x);
        EXPECT_EQ(place.y, c.waiting.y);
        const TroupeAnimation a = Animation(c.width, c.height, sequence, 0);
        RandomSource random = SeedRandom(5);
        Troupe t;
        InitFigures(t, 64, random, c.screens, a);
        int waiting = 0;
        for (int i = 0; i < t.count; ++i) {
            if (!Parked(t, i)) continue;
            ++waiting;
            EXPECT_EQ(t.state[i], kBlanked);
            if (c.waiting.x == -2147483647 - 1) continue;  // nothing lies farther out to wait at
            // Painted black where it waits, at any monitor's scale: none of it may be seen.
            for (int m = 0; m < c.screens.count; ++m) {
                const std::int64_t scale = c.screens.monitors[m].scale;
                EXPECT_FALSE(Meets(t.x[i], t.y[i], c.width * scale, c.height * scale, c.screens.window)) << i;
                EXPECT_FALSE(Meets(t.x[i], t.y[i], c.width * scale, c.height * scale, c.screens.monitors[m].rect)) << i;
            }
        }
        if (c.crowded) {
            EXPECT_GT(waiting, 0);
        }
        EXPECT_EQ(PlaceProblem(t, c.screens, a), "");
    }
}

// Without a monitor that can hold a figure there is nothing to draw from: no draws, and every
// figure waits; a monitor too small for its scale leaves its figures to the others.
TEST(SaverMonitors, MonitorsTooSmallForAFigureTakeNone) {
    const std::vector<std::uint8_t> sequence = {0, 1};
    const TroupeAnimation a = Animation(40, 40, sequence, 0);
    const struct {
        const char* name;
        ScreenLayout screens;
        bool placesAny;
    } cases[] = {
        {"no monitor at all", Layout({0, 0, 1024, 768}, {}), false},
        {"tiny monitors", Layout({0, 0, 1024, 768}, {{{0, 0, 40, 768}, 1}, {{500, 0, 1024, 40}, 1}}), false},
        {"big enough only at scale 1", Layout({0, 0, 1024, 768}, {{{0, 0, 60, 60}, 2}}), false},
        {"outside the window", Layout({0, 0, 1024, 768}, {{{2000, 0, 3000, 768}, 1}}), false},
        {"a doubled small one beside a roomy one",
         Layout({0, 0, 1124, 768}, {{{0, 0, 100, 100}, 2}, {{100, 0, 1124, 768}, 1}}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RandomSource random = SeedRandom(9);
        Troupe t;
        InitFigures(t, 16, random, c.screens, a);
        int placed = 0;
        for (int i = 0; i < t.count; ++i) placed += !Parked(t, i);
        if (c.placesAny) {
            EXPECT_EQ(placed, 16);
        } else {
            EXPECT_EQ(placed, 0);
            RandomSource cursorsOnly = SeedRandom(9);
            for (int i = 0; i < 16; ++i) DrawRandom(cursorsOnly);
            EXPECT_EQ(random.state, cursorsOnly.state) << "no room, no placement draws";
        }
        for (int tick = 0; tick < 50; ++tick) {
            StepFigures(t, random, c.screens, a);
            ASSERT_EQ(PlaceProblem(t, c.screens, a), "") << "tick " << tick;
        }
    }
}

TEST(SaverMonitors, ALayoutHoldsSixteenMonitorsAndScalesFromOneTo64) {
    ScreenLayout s;
    s.window = {0, 0, 1600, 100};
    for (int i = 0; i < kMaxMonitors; ++i) EXPECT_TRUE(AppendMonitor(s, {i * 100, 0, i * 100 + 100, 100}, i));
    EXPECT_FALSE(AppendMonitor(s, {0, 0, 10, 10}, 1));
    EXPECT_EQ(s.count, kMaxMonitors);
    EXPECT_EQ(ClampScale(0), 1);
    EXPECT_EQ(ClampScale(-7), 1);
    EXPECT_EQ(ClampScale(64), 64);
    EXPECT_EQ(ClampScale(44739242), 64);
    // A count that a damaged record holds reads no monitor past the table.
    s.count = 1000;
    EXPECT_EQ(MonitorHolding(s, 1550, 10, 1, 1), 15);
    s.count = -3;
    EXPECT_EQ(MonitorHolding(s, 10, 10, 1, 1), -1);
}

}  // namespace
}  // namespace floxa::saver
