// Fuzz target: the troupe placed and stepped with any animation shape, sequence, loop start, figure
// count, area and seed, and a window that may change its rectangle once. After placing and after
// every step each figure must have done what its state allowed, no two standing figures may touch,
// each must lie inside the area it was placed in, waiting ones must wait at the unplaced position,
// and the draws taken must stay within the bound that keeps every step short.
#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstdlib>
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
    std::array<PlacementArea, 2> areas;  // before the window moves and after
    std::array<bool, 2> roomy;           // the area has a range of places to draw from
    TroupeAnimation animation;
    std::uint32_t length = 0;            // the entries the troupe may read
    std::vector<std::uint32_t> offsets;  // frame 0's and those of the entries the troupe may read, sorted
};

// Where each figure stands, as the checks follow it: waiting unplaced, or placed in one of the areas.
struct Places {
    std::bitset<kMaxFigures> parked;
    std::bitset<kMaxFigures> placed;      // placed by the last call, so to be tested against the others
    std::array<int, kMaxFigures> area{};  // which area it was placed in
};

bool Parked(const Troupe& t, int i) {
    return t.state[i] == kBlanked && t.x[i] == kUnplacedPosition && t.y[i] == kUnplacedPosition;
}

// The offset of the entry a figure shows from `index`: held inside the readable sequence.
std::uint32_t OffsetAt(const Shape& s, std::int64_t index) {
    if (s.length == 0) return 0;
    return s.animation.sequence[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, s.length - 1))] *
           s.animation.frameSize;
}

bool Touch(const Troupe& t, const Shape& s, int i, int k) {
    return std::abs(std::int64_t{t.x[i]} - t.x[k]) <= s.animation.width &&
           std::abs(std::int64_t{t.y[i]} - t.y[k]) <= s.animation.height;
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
        const PlacementArea& area = s.areas[p.area[i]];
        Require(s.roomy[p.area[i]]);
        Require(t.x[i] >= area.left && std::int64_t{t.x[i]} + s.animation.width < area.right);
        Require(t.y[i] >= area.top && std::int64_t{t.y[i]} + s.animation.height < area.bottom);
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
            const std::int64_t loop = s.animation.loopStart;
            Require(after.frameOffset[i] == OffsetAt(s, loop) && after.cursor[i] == loop + 1);
            Require(after.state[i] == (loop + 1 >= s.length ? kFinished : kRunning));
            return false;
        }
    }
}

PlacementArea AreaOf(const floxa::fuzz::Edges& e) { return {e.left, e.top, e.right, e.bottom}; }

bool Roomy(const PlacementArea& a, const TroupeAnimation& animation) {
    return std::int64_t{a.right} - a.left - animation.width > 0 && std::int64_t{a.bottom} - a.top - animation.height > 0;
}

Shape MakeShape(const TroupeInput& in, std::span<const std::uint8_t> sequence, const std::bitset<256>& entries) {
    Shape s;
    s.animation = {in.width, in.height, in.frameSize, sequence, in.loopStart};
    s.length = static_cast<std::uint32_t>(std::min<std::size_t>(sequence.size(), kMaxSequenceLength));
    s.areas = {AreaOf(in.area), AreaOf(in.movedTo)};
    s.roomy = {Roomy(s.areas[0], s.animation), Roomy(s.areas[1], s.animation)};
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
    CheckTable(t, s, places);
    return draws;
}

// One step in area `now`, each figure as its state allowed; only blanked figures draw: two a try,
// 1000 for one that finds no place, none without room. Returns the draws taken.
std::uint64_t StepAndCheck(Troupe& t, RandomSource& random, const Shape& s, int now, Places& places) {
    const Troupe before = t;
    const RandomSource drawn = random;
    StepFigures(t, random, s.areas[now], s.animation);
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
    InitFigures(troupe, in.figureCount, random, s.areas[0], s.animation);
    Require(troupe.count == std::clamp(in.figureCount, 0, kMaxFigures));
    Places places;
    std::uint64_t draws = CheckPlacing(troupe, s, seeded, random, places);
    // Nothing can block a lone figure, not even its own old place.
    const bool alone = troupe.count == 1;
    Require(!(alone && s.roomy[0] && places.parked[0]));

    const int steps = in.steps % (kMostSteps + 1);
    for (int step = 0; step < steps && draws <= kMostDraws; ++step) {
        const int now = step >= in.movedAt ? 1 : 0;
        draws += StepAndCheck(troupe, random, s, now, places);
        Require(!(alone && s.roomy[now] && places.parked[0]));
    }
    return 0;
}
