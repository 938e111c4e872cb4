// The troupe: up to 64 copies of one animation over the window's monitors, no two touching, each
// wholly on one monitor at that monitor's scale, playing the frame sequence from its own entry,
// blanking out for one tick after the last entry and coming back elsewhere from the loop start.
// Platform-free: the caller gives the random source, the screens and the animation's shape, and
// paints from the table; the same seed always gives the same troupe.
//
// Limits: at most 64 figures (more count as 64, zero or fewer as none). A place is drawn in the
// box around the monitors that can hold a figure (x from its left to right - width - 1 for the
// smallest scale, y likewise) and stands only when one monitor wholly holds it; no such monitor
// means no place at all. PlaceFigure takes at most 1000 draws. The sequence is read only inside its
// span (at most 65535 entries count), whatever the cursor or loopStart say; an empty one shows frame 0.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "saver/layout.h"
#include "saver/random.h"
#include "saver/settings.h"

namespace floxa::saver {

inline constexpr std::int32_t kMaxFigures = kMaxFigureCount;
// A crowded area may hold no free place at all; the bound keeps every step short. 1000 draws are
// 500 tries, which miss free room of a fiftieth of all places less than once in 20,000.
inline constexpr std::int32_t kMaxPlacementDraws = 1000;
inline constexpr std::uint32_t kMaxSequenceLength = 65535;

enum FigureState : std::int32_t { kRunning = 0, kFinished = 1, kBlanked = 2 };

// What the troupe takes from the animation. The sequence belongs to the caller and must stay put
// while the troupe steps.
struct TroupeAnimation {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint32_t frameSize = 0;  // height x row stride, the distance between frames in the store
    std::span<const std::uint8_t> sequence;
    std::uint16_t loopStart = 0;
};

// Parallel tables indexed by figure number. frameOffset is unsigned: the file reader accepts
// frame stores of up to 4 GiB, whose offsets do not fit a signed 32-bit entry. A figure stands
// width x scale by height x scale pixels, scale being that of the monitor it was placed on.
struct Troupe {
    std::int32_t count = 0;  // 0 to 64
    std::array<std::int32_t, kMaxFigures> state{};
    std::array<std::int32_t, kMaxFigures> y{};
    std::array<std::int32_t, kMaxFigures> x{};
    std::array<std::int32_t, kMaxFigures> cursor{};       // the sequence entry that the next step shows
    std::array<std::uint32_t, kMaxFigures> frameOffset{};  // byte offset in the store of the frame on show
    std::array<std::int32_t, kMaxFigures> scale{};
    Place waiting;  // where figures without a place stand, for the screens of the last placing
};

// Milliseconds between the troupe's ticks: the settings' own wait when they choose one (at least
// one unit, TimerPeriodMs), else the file's by the clock's period, 10 ms floor and all, as every
// other program ticks.
std::uint32_t TroupeTickPeriod(const SaverSettings& settings, std::uint16_t frameWait);

// Places every figure in figure order, each followed by one more draw for its starting entry
// (draw mod the sequence's length; 0 for an empty sequence), and leaves each Running on frame
// offset 0, or Blanked at the waiting place when it found no place. The caller seeds `random`;
// nothing else should draw from it.
void InitFigures(Troupe& troupe, std::int32_t figureCount, RandomSource& random, const ScreenLayout& screens,
                 const TroupeAnimation& animation);

// Draws x, then y, until figure `figure` lies wholly on one monitor and neither overlaps nor
// touches any other figure, whatever their states, and returns true: two figures touch when
// x_i + w_i >= x_k, x_k + w_k >= x_i and the same holds for y (for figures of one size, |dx| <= w
// and |dy| <= h). When 1000 draws find no such place, or no monitor can hold a figure (taking no
// draw then), the figure is put Blanked at the waiting place and false comes back; a step tries
// again on the next tick.
bool PlaceFigure(Troupe& troupe, std::int32_t figure, RandomSource& random, const ScreenLayout& screens,
                 std::uint16_t width, std::uint16_t height);

// One tick for every figure in figure order: Running shows its entry and moves the cursor on,
// becoming Finished after the last; Finished becomes Blanked in place; Blanked is placed afresh and
// shows the loop start's entry, or stays Blanked where it waits when no place is free. The loop
// start is the clock's: one at or beyond the sequence's end is its last entry, which the figure
// shows and finishes on at once.
void StepFigures(Troupe& troupe, RandomSource& random, const ScreenLayout& screens, const TroupeAnimation& animation);

// The same over one area that is both the window and its only monitor, at scale 1.
inline void InitFigures(Troupe& troupe, std::int32_t figureCount, RandomSource& random, const PlacementArea& area,
                        const TroupeAnimation& animation) {
    InitFigures(troupe, figureCount, random, OneMonitor(area), animation);
}
inline bool PlaceFigure(Troupe& troupe, std::int32_t figure, RandomSource& random, const PlacementArea& area,
                        std::uint16_t width, std::uint16_t height) {
    return PlaceFigure(troupe, figure, random, OneMonitor(area), width, height);
}
inline void StepFigures(Troupe& troupe, RandomSource& random, const PlacementArea& area,
                        const TroupeAnimation& animation) {
    StepFigures(troupe, random, OneMonitor(area), animation);
}

}  // namespace floxa::saver
