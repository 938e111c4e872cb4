// The troupe: up to 64 copies of one animation over an area, no two touching, each playing the
// frame sequence from its own entry, blanking out for one tick after the last entry and coming back
// elsewhere from the loop start. Platform-free: the caller gives the random source, the area and the
// animation's shape, and paints from the table; the same seed always gives the same troupe.
//
// Limits: at most 64 figures (more count as 64, zero or fewer as none). x is drawn from area.left to
// area.right - width - 1, y likewise; an area not both wider and taller than one frame has no
// place at all. PlaceFigure takes at most 1000 draws. The sequence is read only inside its span (at most
// 65535 entries count), whatever the cursor or loopStart say; an empty sequence shows frame 0.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "saver/random.h"
#include "saver/settings.h"

namespace floxa::saver {

inline constexpr std::int32_t kMaxFigures = kMaxFigureCount;
// Where unplaced figures wait: far to the left of and above the saver's window, whose area starts
// at 0, 0, so they block no place and whatever is painted there is never seen.
inline constexpr std::int32_t kUnplacedPosition = -4000;
// A crowded area may hold no free place at all; the bound keeps every step short. 1000 draws are
// 500 tries, which miss free room of a fiftieth of all places less than once in 20,000.
inline constexpr std::int32_t kMaxPlacementDraws = 1000;
inline constexpr std::uint32_t kMaxSequenceLength = 65535;

enum FigureState : std::int32_t { kRunning = 0, kFinished = 1, kBlanked = 2 };

// A window's rectangle, as GetWindowRect gives it: right and bottom lie just outside.
struct PlacementArea {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// What the troupe takes from the animation. The sequence belongs to the caller and must stay put
// while the troupe steps.
struct TroupeAnimation {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint32_t frameSize = 0;  // height x row stride, the distance between frames in the store
    std::span<const std::uint8_t> sequence;
    std::uint16_t loopStart = 0;
};

// Five parallel tables indexed by figure number. frameOffset is unsigned: the file reader accepts
// frame stores of up to 4 GiB, whose offsets do not fit a signed 32-bit entry.
struct Troupe {
    std::int32_t count = 0;  // 0 to 64
    std::array<std::int32_t, kMaxFigures> state{};
    std::array<std::int32_t, kMaxFigures> y{};
    std::array<std::int32_t, kMaxFigures> x{};
    std::array<std::int32_t, kMaxFigures> cursor{};       // the sequence entry that the next step shows
    std::array<std::uint32_t, kMaxFigures> frameOffset{};  // byte offset in the store of the frame on show
};

// Places every figure in figure order, each followed by one more draw for its starting entry
// (draw mod the sequence's length; 0 for an empty sequence), and leaves each Running on frame
// offset 0, or Blanked off the area when it found no place. The caller seeds `random`; nothing
// else should draw from it.
void InitFigures(Troupe& troupe, std::int32_t figureCount, RandomSource& random, const PlacementArea& area,
                 const TroupeAnimation& animation);

// Draws x, then y, until figure `figure` neither overlaps nor touches any other figure (|dx| <= width
// and |dy| <= height count as touching), whatever their states, and returns true. When 1000 draws
// find no such place, or the area has none to draw from (taking no draw then), the figure is put
// Blanked at (-4000, -4000) and false comes back; a step tries again on the next tick.
bool PlaceFigure(Troupe& troupe, std::int32_t figure, RandomSource& random, const PlacementArea& area,
                 std::uint16_t width, std::uint16_t height);

// One tick for every figure in figure order: Running shows its entry and moves the cursor on,
// becoming Finished after the last; Finished becomes Blanked in place; Blanked is placed afresh and
// shows the loop start's entry, or stays Blanked where it waits when no place is free. A loopStart
// at or beyond the sequence's end shows the last entry and finishes at once.
void StepFigures(Troupe& troupe, RandomSource& random, const PlacementArea& area, const TroupeAnimation& animation);

}  // namespace floxa::saver
