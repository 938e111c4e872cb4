#include "saver/troupe.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace floxa::saver {
namespace {

std::uint32_t SequenceLength(const TroupeAnimation& animation) {
    return static_cast<std::uint32_t>(std::min<std::size_t>(animation.sequence.size(), kMaxSequenceLength));
}

// The frame number at `index`, held inside the sequence: a cursor or loop start past either end
// shows the nearest entry, and an empty sequence shows frame 0.
std::uint32_t FrameAt(const TroupeAnimation& animation, std::int32_t index) {
    const std::uint32_t length = SequenceLength(animation);
    if (length == 0) return 0;
    const auto at = static_cast<std::uint32_t>(std::max(index, std::int32_t{0}));
    return animation.sequence[std::min(at, length - 1)];
}

bool TouchesAnother(const Troupe& troupe, std::int32_t figure, std::int64_t x, std::int64_t y,
                    std::uint16_t width, std::uint16_t height) {
    for (std::int32_t k = 0; k < troupe.count; ++k) {
        if (k == figure) continue;
        if (std::abs(x - troupe.x[k]) <= width && std::abs(y - troupe.y[k]) <= height) return true;
    }
    return false;
}

void Park(Troupe& troupe, std::int32_t figure) {
    troupe.x[figure] = kUnplacedPosition;
    troupe.y[figure] = kUnplacedPosition;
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

void InitFigures(Troupe& troupe, std::int32_t figureCount, RandomSource& random, const PlacementArea& area,
                 const TroupeAnimation& animation) {
    troupe = Troupe{};
    troupe.count = std::clamp(figureCount, std::int32_t{0}, kMaxFigures);
    for (std::int32_t i = 0; i < troupe.count; ++i) {
        troupe.x[i] = kUnplacedPosition;
        troupe.y[i] = kUnplacedPosition;
    }
    const std::uint32_t length = SequenceLength(animation);
    for (std::int32_t i = 0; i < troupe.count; ++i) {
        troupe.state[i] = kRunning;
        PlaceFigure(troupe, i, random, area, animation.width, animation.height);
        // Drawn even for an empty sequence, so that the draws that follow do not depend on it.
        const std::int32_t draw = DrawRandom(random);
        troupe.cursor[i] = length == 0 ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(draw) % length);
        troupe.frameOffset[i] = 0;
    }
}

bool PlaceFigure(Troupe& troupe, std::int32_t figure, RandomSource& random, const PlacementArea& area,
                 std::uint16_t width, std::uint16_t height) {
    if (figure < 0 || figure >= troupe.count) return false;
    const std::int64_t xRange = std::int64_t{area.right} - area.left - width;
    const std::int64_t yRange = std::int64_t{area.bottom} - area.top - height;
    if (xRange > 0 && yRange > 0) {
        for (std::int32_t draws = 0; draws + 2 <= kMaxPlacementDraws; draws += 2) {
            const std::int64_t x = area.left + DrawRandom(random) % xRange;
            const std::int64_t y = area.top + DrawRandom(random) % yRange;
            if (TouchesAnother(troupe, figure, x, y, width, height)) continue;
            // Both lie inside the area's own 32-bit coordinates.
            troupe.x[figure] = static_cast<std::int32_t>(x);
            troupe.y[figure] = static_cast<std::int32_t>(y);
            return true;
        }
    }
    Park(troupe, figure);
    return false;
}

void StepFigures(Troupe& troupe, RandomSource& random, const PlacementArea& area, const TroupeAnimation& animation) {
    for (std::int32_t i = 0; i < troupe.count; ++i) {
        switch (troupe.state[i]) {
            case kRunning:
                ShowEntry(troupe, i, animation);
                break;
            case kFinished:
                troupe.state[i] = kBlanked;  // painted black where it stands
                break;
            case kBlanked:
                if (!PlaceFigure(troupe, i, random, area, animation.width, animation.height)) break;
                troupe.state[i] = kRunning;
                troupe.cursor[i] = animation.loopStart;
                ShowEntry(troupe, i, animation);
                break;
        }
    }
}

}  // namespace floxa::saver
