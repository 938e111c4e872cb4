// Fuzz target: the troupe placed and stepped with any animation shape, sequence, loop start, figure
// count, area, monitors with their scale factors and seed, and a window that may change its
// rectangle once. After placing and after every step each figure must have done what its state
// allowed, no two standing figures may touch at their own sizes, each must lie wholly on one
// monitor of the screens it was placed on, at that monitor's scale and inside the window, waiting
// ones must wait where no part of the window or a monitor is, and the draws taken must stay
// within the bound that keeps every step short.
#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "saver/troupe.h"
#include "tests/fuzz/saverinput.h"

namespace {

using namespace floxa::saver;
using floxa::fuzz::TroupeInput;

// A sequence a little longer than the troupe reads, so that the entries it must never read exist.
constexpr std::uint32_t kMostSequence = kMaxSequenceLength + 256;
// What one input may run. Neither bound hides a fault: a step's outcome depends only on the
// table, the area and the generator's state, every step is checked whole, and the run stops only
// between steps. A longer run shows more tables of the kinds a shorter one shows: every branch
// (running on, finishing, blanking, moving, waiting) comes within L - R + 2 ticks of a figure's
// first finish, the moved window brings waiting figures back at any step, and other tables come
// from other seeds. A crowded area spends up to 64,000 draws on a step; without the draw bound one
// input could take seconds.
constexpr int kMostSteps = 300;
constexpr std::uint64_t kMostDraws = 200000;

void Require(bool holds) {
    if (!holds) __builtin_trap();
}

// The troupe's sequence: the pattern repeated to the declared length, exactly that many bytes so
// that AddressSanitizer sees a read past it. Entries beyond those the troupe may read get a value
// that none of the readable ones has, where there is one, so that reading them shows.
std::unique_ptr<std::uint8_t[]> MakeSequence(const TroupeInput& in, std::uint32_t length,
                                             std::bitset<256>& readable) {
    auto sequence = std::unique_ptr<std::uint8_t[]>(new std::uint8_t[std::max<std::uint32_t>(length, 1)]);
    const std::uint32_t counted = std::min(length, kMaxSequenceLength);
    if (in.pattern.empty()) {
        std::fill(sequence.get(), sequence.get() + counted, std::uint8_t{0});
    } else {
        const auto first = static_cast<std::uint32_t>(std::min<std::size_t>(counted, in.pattern.size()));
        std::copy(in.pattern.begin(), in.pattern.begin() + first, sequence.get());
        for (std::uint32_t done = first; done < counted;) {  // doubling copies of what is already there
            const std::uint32_t more = std::min(done, counted - done);
            std::copy(sequence.get(), sequence.get() + more, sequence.get() + done);
            done += more;
        }
    }
    for (std::uint32_t i = 0; i < std::min<std::size_t>(counted, in.pattern.size() + 1); ++i) readable.set(sequence[i]);
    std::uint32_t unread = 0;
    while (unread < 255 && readable.test(unread)) ++unread;
    std::fill(sequence.get() + counted, sequence.get() + length, static_cast<std::uint8_t>(unread));
    return sequence;
}

// How many draws took the generator from `before` to `after`; traps past `most`. The generator's
// period is 2^32, so the count is exact.
std::uint64_t DrawsBetween(RandomSource before, const RandomSource& after, std::uint64_t most) {
    std::uint64_t draws = 0;
    while (before.state != after.state) {
        Require(draws < most);
        DrawRandom(before);
        ++draws;
    }
    return draws;
}

struct Shape {
    std::array<ScreenLayout, 2> screens;  // before the window moves and after
    std::array<bool, 2> roomy;            // some monitor has a range of places to draw from
    TroupeAnimation animation;
    std::uint32_t length = 0;            // the entries the troupe may read
    std::vector<std::uint32_t> offsets;  // frame 0's and those of the entries the troupe may read, sorted
};

// Where each figure stands, as the checks follow it: waiting unplaced, or placed on the screens
// before or after the window moved.
struct Places {
    std::bitset<kMaxFigures> parked;
    std::bitset<kMaxFigures> placed;      // placed by the last call, so to be tested against the others
    std::array<int, kMaxFigures> area{};  // which of the two screens it was placed on
};

bool Parked(const Troupe& t, int i) {
    return t.state[i] == kBlanked && t.x[i] == t.waiting.x && t.y[i] == t.waiting.y;
}

std::int64_t Scale(std::int64_t scale) { return std::clamp<std::int64_t>(scale, 1, floxa::kMaxScale); }

// A monitor as far as it lies inside the window.
PlacementArea Visible(const ScreenLayout& s, int m) {
    const PlacementArea& r = s.monitors[m].rect;
    return {std::max(r.left, s.window.left), std::max(r.top, s.window.top), std::min(r.right, s.window.right),
            std::min(r.bottom, s.window.bottom)};
}

bool Holds(const PlacementArea& r, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
    return x >= r.left && y >= r.top && x + w < r.right && y + h < r.bottom;
}

bool Meets(const PlacementArea& r, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
    return x < r.right && x + w > r.left && y < r.bottom && y + h > r.top;
}

int Monitors(const ScreenLayout& s) { return std::clamp(s.count, 0, kMaxMonitors); }

// The offset of the entry a figure shows from `index`: held inside the readable sequence.
std::uint32_t OffsetAt(const Shape& s, std::int64_t index) {
    if (s.length == 0) return 0;
    return s.animation.sequence[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, s.length - 1))] *
           s.animation.frameSize;
}

bool Touch(const Troupe& t, const Shape& s, int i, int k) {
    const std::int64_t w = s.animation.width, h = s.animation.height;
    return t.x[i] + w * t.scale[i] >= t.x[k] && t.x[k] + w * t.scale[k] >= t.x[i] &&
           t.y[i] + h * t.scale[i] >= t.y[k] && t.y[k] + h * t.scale[k] >= t.y[i];
}

// Whether figure i stands wholly on one monitor of `screens`, at that monitor's scale.
bool OnOneMonitor(const Troupe& t, const Shape& s, const ScreenLayout& screens, int i) {
    for (int m = 0; m < Monitors(screens); ++m) {
        const std::int64_t scale = Scale(screens.monitors[m].scale);
        if (t.scale[i] == scale &&
            Holds(Visible(screens, m), t.x[i], t.y[i], s.animation.width * scale, s.animation.height * scale)) {
            return true;
        }
    }
    return false;
}

// The waiting place lies where a waiting figure, at any monitor's scale, meets neither the window
// nor a monitor, unless the edges leave no room in 32 bits.
void CheckWaiting(const Troupe& t, const Shape& s, const ScreenLayout& screens) {
    const Place& p = t.waiting;
    Require(p.x <= kUnplacedPosition && p.y <= kUnplacedPosition);
    if (p.x == std::numeric_limits<std::int32_t>::min() || p.y == std::numeric_limits<std::int32_t>::min()) return;
    for (int m = 0; m < Monitors(screens); ++m) {
        const std::int64_t scale = Scale(screens.monitors[m].scale);
        const std::int64_t w = s.animation.width * scale, h = s.animation.height * scale;
        Require(!Meets(screens.window, p.x, p.y, w, h));
        for (int k = 0; k < Monitors(screens); ++k) Require(!Meets(screens.monitors[k].rect, p.x, p.y, w, h));
    }
}

// What must hold between any two ticks. Places change only where a figure was placed (CheckStep
// holds every other one still), so only the figures placed last are tested against the others:
// the rest were tested when they were placed.
void CheckTable(const Troupe& t, const Shape& s, const Places& p) {
    for (int i = 0; i < t.count; ++i) {
        Require(t.state[i] == kRunning || t.state[i] == kFinished || t.state[i] == kBlanked);
        Require(std::binary_search(s.offsets.begin(), s.offsets.end(), t.frameOffset[i]));
        // Running means an entry is still to come (an empty sequence shows frame 0 once).
        if (t.state[i] == kRunning) Require(t.cursor[i] >= 0 && t.cursor[i] < std::max<std::int64_t>(s.length, 1));
        if (p.parked[i]) {
            Require(Parked(t, i));
            continue;
        }
        Require(s.roomy[p.area[i]]);
        Require(OnOneMonitor(t, s, s.screens[p.area[i]], i));
        if (!p.placed[i]) continue;
        for (int k = 0; k < t.count; ++k) Require(k == i || p.parked[k] || !Touch(t, s, i, k));
    }
}

// One step of figure i, as its state before the step allows. Returns whether it now waits unplaced.
bool CheckStep(const Troupe& before, const Troupe& after, int i, const Shape& s) {
    const bool stayed = after.x[i] == before.x[i] && after.y[i] == before.y[i];
    switch (before.state[i]) {
        case kRunning: {
            const std::int64_t shown = before.cursor[i];
            Require(stayed && after.frameOffset[i] == OffsetAt(s, shown) && after.cursor[i] == shown + 1);
            Require(after.state[i] == (shown + 1 >= s.length ? kFinished : kRunning));
            return false;
        }
        case kFinished:
            Require(stayed && after.state[i] == kBlanked && after.cursor[i] == before.cursor[i] &&
                    after.frameOffset[i] == before.frameOffset[i]);
            return false;
        default: {
            if (after.state[i] == kBlanked) {
                Require(Parked(after, i) && after.cursor[i] == before.cursor[i] &&
                        after.frameOffset[i] == before.frameOffset[i]);
                return true;
            }
            // The loop start as every program takes it: one at or past the end is the last entry.
            const std::int64_t last = std::max<std::int64_t>(s.length, 1) - 1;
            const std::int64_t loop = std::min<std::int64_t>(s.animation.loopStart, last);
            Require(after.frameOffset[i] == OffsetAt(s, loop) && after.cursor[i] == loop + 1);
            Require(after.state[i] == (loop + 1 >= s.length ? kFinished : kRunning));
            return false;
        }
    }
}

PlacementArea AreaOf(const floxa::fuzz::Edges& e) { return {e.left, e.top, e.right, e.bottom}; }

// The window's rectangle with the input's monitors, or with none named the window as its one monitor.
ScreenLayout ScreensOf(const floxa::fuzz::Edges& window, const TroupeInput& in) {
    if (in.monitors.empty()) return OneMonitor(AreaOf(window));
    ScreenLayout screens;
    screens.window = AreaOf(window);
    for (std::size_t i = 0; i < in.monitors.size(); ++i) {
        const floxa::fuzz::MonitorInput& m = in.monitors[i];
        Require(AppendMonitor(screens, AreaOf(m.edges), m.scale) == (i < kMaxMonitors));
    }
    Require(screens.count == std::min<int>(static_cast<int>(in.monitors.size()), kMaxMonitors));
    return screens;
}

bool Roomy(const ScreenLayout& screens, const TroupeAnimation& animation) {
    for (int m = 0; m < Monitors(screens); ++m) {
        const PlacementArea r = Visible(screens, m);
        const std::int64_t scale = Scale(screens.monitors[m].scale);
        if (std::int64_t{r.right} - r.left - animation.width * scale > 0 &&
            std::int64_t{r.bottom} - r.top - animation.height * scale > 0) {
            return true;
        }
    }
    return false;
}

Shape MakeShape(const TroupeInput& in, std::span<const std::uint8_t> sequence, const std::bitset<256>& entries) {
    Shape s;
    s.animation = {in.width, in.height, in.frameSize, sequence, in.loopStart};
    s.length = static_cast<std::uint32_t>(std::min<std::size_t>(sequence.size(), kMaxSequenceLength));
    s.screens = {ScreensOf(in.area, in), ScreensOf(in.movedTo, in)};
    s.roomy = {Roomy(s.screens[0], s.animation), Roomy(s.screens[1], s.animation)};
    s.offsets.push_back(0);  // every figure shows frame 0 until its first step
    for (std::uint32_t n = 0; n < 256; ++n) {
        if (entries.test(n)) s.offsets.push_back(n * in.frameSize);  // 32-bit, as the store's offsets are
    }
    std::sort(s.offsets.begin(), s.offsets.end());
    return s;
}

// Placing: every figure Running on frame 0 from an entry of the sequence, or waiting unplaced.
// Each takes one draw for its starting entry and, where there is room, two a try for its place,
// 1000 when it finds none. Returns the draws taken.
std::uint64_t CheckPlacing(const Troupe& t, const Shape& s, RandomSource seeded, const RandomSource& random,
                           Places& places) {
    const std::uint64_t count = static_cast<std::uint64_t>(t.count);
    const std::uint64_t draws = DrawsBetween(seeded, random, std::uint64_t{kMaxPlacementDraws + 1} * count);
    for (int i = 0; i < t.count; ++i) {
        Require(t.state[i] == kRunning || t.state[i] == kBlanked);
        Require(t.frameOffset[i] == 0);
        Require(t.cursor[i] >= 0 && t.cursor[i] < std::max<std::int64_t>(s.length, 1));
        places.parked[i] = t.state[i] == kBlanked;
        places.placed[i] = !places.parked[i];
    }
    Require(draws >= count && (draws - count) % 2 == 0);
    const std::uint64_t least = places.parked.count() * kMaxPlacementDraws + places.placed.count() * 2;
    Require(s.roomy[0] ? draws - count >= least : draws == count);
    CheckWaiting(t, s, s.screens[0]);
    CheckTable(t, s, places);
    return draws;
}

// One step in area `now`, each figure as its state allowed; only blanked figures draw: two a try,
// 1000 for one that finds no place, none without room. Returns the draws taken.
std::uint64_t StepAndCheck(Troupe& t, RandomSource& random, const Shape& s, int now, Places& places) {
    const Troupe before = t;
    const RandomSource drawn = random;
    StepFigures(t, random, s.screens[now], s.animation);
    Require(t.count == before.count);
    std::uint64_t blanked = 0;
    for (int i = 0; i < t.count; ++i) {
        const bool wasBlanked = before.state[i] == kBlanked;
        places.parked[i] = CheckStep(before, t, i, s);
        places.placed[i] = wasBlanked && !places.parked[i];
        if (places.placed[i]) places.area[i] = now;
        blanked += wasBlanked;
    }
    const std::uint64_t taken = DrawsBetween(drawn, random, blanked * kMaxPlacementDraws);
    const std::uint64_t least = places.parked.count() * kMaxPlacementDraws + places.placed.count() * 2;
    Require(taken % 2 == 0 && (s.roomy[now] ? taken >= least : taken == 0));
    CheckWaiting(t, s, s.screens[now]);
    CheckTable(t, s, places);
    return taken;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TroupeInput in = floxa::fuzz::ReadTroupeInput(std::span<const std::uint8_t>(data, size));
    const std::uint32_t length = in.sequenceLength % (kMostSequence + 1);
    std::bitset<256> entries;
    const auto sequence = MakeSequence(in, length, entries);
    const Shape s = MakeShape(in, {sequence.get(), length}, entries);

    Troupe troupe;
    troupe.count = -1;  // whatever the table held, placing starts it afresh
    troupe.x.fill(12345);
    RandomSource random = SeedRandom(in.seed);
    const RandomSource seeded = random;
    InitFigures(troupe, in.figureCount, random, s.screens[0], s.animation);
    Require(troupe.count == std::clamp(in.figureCount, 0, kMaxFigures));
    Places places;
    std::uint64_t draws = CheckPlacing(troupe, s, seeded, random, places);
    // Nothing can block a lone figure, not even its own old place.
    // Over several monitors a lone figure may still miss: its few places can hide in a wide box.
    const bool alone = troupe.count == 1 && in.monitors.empty();
    Require(!(alone && s.roomy[0] && places.parked[0]));

    const int steps = in.steps % (kMostSteps + 1);
    for (int step = 0; step < steps && draws <= kMostDraws; ++step) {
        const int now = step >= in.movedAt ? 1 : 0;
        draws += StepAndCheck(troupe, random, s, now, places);
        Require(!(alone && s.roomy[now] && places.parked[0]));
    }
    return 0;
}
