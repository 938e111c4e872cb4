#include "saver/troupe.h"

#include <algorithm>
#include <limits>

#include "anim/clock.h"

namespace floxa::saver {
namespace {

std::uint32_t SequenceLength(const TroupeAnimation& animation) {
    return static_cast<std::uint32_t>(std::min<std::size_t>(animation.sequence.size(), kMaxSequenceLength));
}

// The frame that a figure's cursor shows, by the clock's positions (anim/clock.h), so that a figure
// walks the sequence as every program's window does. A running cursor stays below the length, where
// the position is the cursor itself; whatever a cursor says, the read stays inside the sequence (one
// below 0 shows the first entry, an empty sequence frame 0).
std::uint32_t FrameAt(const TroupeAnimation& animation, std::int32_t cursor) {
    const std::uint32_t length = SequenceLength(animation);
    if (length == 0) return 0;
    const auto step = static_cast<std::uint32_t>(std::max(cursor, std::int32_t{0}));
    return animation.sequence[SequencePosition(length, animation.loopStart, step)];
}

// Where a figure plays on after its blank tick: where the clock goes after the last entry, so that
// a loopStart at or past the end loops on the last entry as every program does.
std::int32_t LoopEntry(const TroupeAnimation& animation) {
    const std::uint32_t length = SequenceLength(animation);
    return static_cast<std::int32_t>(SequencePosition(length, animation.loopStart, length));
}

// Inclusive on both sides, so that rectangles that would merely share an edge count as touching.
bool TouchesAnother(const Troupe& troupe, std::int32_t figure, std::int64_t x, std::int64_t y, std::int32_t scale,
                    std::uint16_t width, std::uint16_t height) {
    const std::int64_t w = std::int64_t{width} * scale, h = std::int64_t{height} * scale;
    for (std::int32_t k = 0; k < troupe.count; ++k) {
        if (k == figure) continue;
        const std::int64_t kw = std::int64_t{width} * troupe.scale[k], kh = std::int64_t{height} * troupe.scale[k];
        if (x + w >= troupe.x[k] && troupe.x[k] + kw >= x && y + h >= troupe.y[k] && troupe.y[k] + kh >= y) {
            return true;
        }
    }
    return false;
}

void Park(Troupe& troupe, std::int32_t figure) {
    troupe.x[figure] = troupe.waiting.x;
    troupe.y[figure] = troupe.waiting.y;
    troupe.scale[figure] = 1;
    troupe.state[figure] = kBlanked;
}

// Shows the cursor's entry and moves the cursor on; past the last entry the figure is Finished.
void ShowEntry(Troupe& troupe, std::int32_t figure, const TroupeAnimation& animation) {
    const std::int32_t cursor = troupe.cursor[figure];
    troupe.frameOffset[figure] = FrameAt(animation, cursor) * animation.frameSize;  // 32-bit, as the store is
    troupe.cursor[figure] = cursor < std::numeric_limits<std::int32_t>::max() ? cursor + 1 : cursor;
    if (troupe.cursor[figure] >= static_cast<std::int64_t>(SequenceLength(animation))) {
        troupe.state[figure] = kFinished;
    }
}

}  // namespace

std::uint32_t TroupeTickPeriod(const SaverSettings& settings, std::uint16_t frameWait) {
    return settings.waitUse == 1 ? TimerPeriodMs(settings, frameWait) : TickPeriod(frameWait);
}

void InitFigures(Troupe& troupe, std::int32_t figureCount, RandomSource& random, const ScreenLayout& screens,
                 const TroupeAnimation& animation) {
    troupe = Troupe{};
    troupe.count = std::clamp(figureCount, std::int32_t{0}, kMaxFigures);
    troupe.waiting = WaitingPlace(screens, animation.width, animation.height);
    for (std::int32_t i = 0; i < troupe.count; ++i) Park(troupe, i);
    const std::uint32_t length = SequenceLength(animation);
    for (std::int32_t i = 0; i < troupe.count; ++i) {
        troupe.state[i] = kRunning;
        PlaceFigure(troupe, i, random, screens, animation.width, animation.height);
        // Drawn even for an empty sequence, so that the draws that follow do not depend on it.
        const std::int32_t draw = DrawRandom(random);
        troupe.cursor[i] = length == 0 ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(draw) % length);
        troupe.frameOffset[i] = 0;
    }
}

// Draws come from the box around the monitors and a place stands only on one monitor, rather
// than a monitor being drawn first: with one monitor the box is that monitor, every place drawn
// lies on it, and the draws are exactly those of a bare area; with several, every free place on
// any monitor is equally likely, so each monitor gets figures in proportion to its room. What a
// gap between monitors costs is draws, bounded as ever.
bool PlaceFigure(Troupe& troupe, std::int32_t figure, RandomSource& random, const ScreenLayout& screens,
                 std::uint16_t width, std::uint16_t height) {
    if (figure < 0 || figure >= troupe.count) return false;
    const DrawBox box = MakeDrawBox(screens, width, height);
    if (box.xRange > 0 && box.yRange > 0) {
        for (std::int32_t draws = 0; draws + 2 <= kMaxPlacementDraws; draws += 2) {
            const std::int64_t x = box.left + DrawRandom(random) % box.xRange;
            const std::int64_t y = box.top + DrawRandom(random) % box.yRange;
            const std::int32_t monitor = MonitorHolding(screens, x, y, width, height);
            if (monitor < 0) continue;
            const std::int32_t scale = ClampScale(screens.monitors[monitor].scale);
            if (TouchesAnother(troupe, figure, x, y, scale, width, height)) continue;
            // Both lie inside the monitor's own 32-bit coordinates.
            troupe.x[figure] = static_cast<std::int32_t>(x);
            troupe.y[figure] = static_cast<std::int32_t>(y);
            troupe.scale[figure] = scale;
            return true;
        }
    }
    Park(troupe, figure);
    return false;
}

void StepFigures(Troupe& troupe, RandomSource& random, const ScreenLayout& screens, const TroupeAnimation& animation) {
    // Figures that waited for other screens wait at this layout's place once their turn has come.
    troupe.waiting = WaitingPlace(screens, animation.width, animation.height);
    for (std::int32_t i = 0; i < troupe.count; ++i) {
        switch (troupe.state[i]) {
            case kRunning:
                ShowEntry(troupe, i, animation);
                break;
            case kFinished:
                troupe.state[i] = kBlanked;  // painted black where it stands
                break;
            case kBlanked:
                if (!PlaceFigure(troupe, i, random, screens, animation.width, animation.height)) break;
                troupe.state[i] = kRunning;
                troupe.cursor[i] = LoopEntry(animation);
                ShowEntry(troupe, i, animation);
                break;
        }
    }
}

}  // namespace floxa::saver
