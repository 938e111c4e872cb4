// The animation's clock: which frame is on show, tick by tick, and which tick hands the sound over
// from the start clip to the loop clip. Every program and every export steps by it, so that they
// all show the same picture at the same moment. Platform-free; no allocation, no time source of its
// own (the caller counts the ticks).
//
// The rule:
// - A window shows frame 0 of the store from its set-up until the first frame step, whatever the
//   sequence begins with.
// - Ticks come every TickPeriod(frameWait) ms: the wait in 17 ms units, never under 10 ms (a
//   Windows timer's shortest period, which the Linux programs and the exports keep too).
// - Each tick steps one frame: the whole sequence once from entry 0, then from loopStart to the
//   last entry, over and over.
// - Except the hand-over tick, the first one after the start clip has finished (the first tick
//   when there is no start clip; none when the start clip never finishes): it only starts the loop
//   clip and steps no frame. A paused player's ticks step nothing either, but the hand-over still
//   comes on time.
//
// Use:
//   AnimationClock clock(header, sequence);          // live: the sound says which tick hands over
//   on every timer tick: clock.Tick(ClaimSoundTick(...), playing); then paint clock.Frame().
//
//   AnimationClock clock(header, sequence, HandOverTick(samples, rate, TickPeriod(header.frameWait)));
//   clock.FrameAfter(n);                             // exports: the frame on show after n ticks
//
// Limits: the clock borrows `sequence`, which must outlive it. The files the header check accepts
// have 1 to 65535 entries and loopStart below sequenceLength; for any other the clock still never
// reads outside the sequence (an empty one shows frame 0 for ever, a loopStart past the end loops
// on the last entry). Tick counts are 64-bit: at the 10 ms floor they last 5 billion years.
#pragma once

#include <cstdint>
#include <span>

#include "anim/animfile.h"

namespace floxa {

inline constexpr std::uint32_t kShortestTickMs = 10;

// No tick hands over: the start clip never finishes (the device did not take it).
inline constexpr std::uint64_t kNoHandOver = UINT64_MAX;

// Milliseconds from one tick to the next.
constexpr std::uint32_t TickPeriod(std::uint16_t frameWait) {
    return 17u * frameWait < kShortestTickMs ? kShortestTickMs : 17u * frameWait;
}

// The hand-over tick, counted from 1, for a start clip of `samples` samples played at `rate` Hz
// from the window's set-up: the first tick after the clip's end. 0 samples (no start clip, or one
// that could not play) gives tick 1. A rate of 0 counts as 1.
std::uint64_t HandOverTick(std::uint64_t samples, std::uint32_t rate, std::uint32_t period);

// The sequence position that frame step `step` (counted from 0) shows, for a sequence of `length`
// entries that loops from `loopStart`; 0 for an empty sequence.
std::uint32_t SequencePosition(std::uint32_t length, std::uint32_t loopStart, std::uint64_t step);

enum class TickResult {
    HandedOver,  // the tick started the loop clip; no frame stepped
    Held,        // paused: no frame stepped
    Stepped,     // the next frame is on show
};

class AnimationClock {
public:
    // An empty clock: frame 0 for ever.
    AnimationClock() = default;
    // `sequence` is the file's sequenceLength entries. `handOverTick` serves FrameAfter and Tick();
    // a live window leaves it and tells each Tick whether the sound claimed it.
    AnimationClock(const AnimationHeader& header, std::span<const std::uint8_t> sequence,
                   std::uint64_t handOverTick = kNoHandOver);

    std::uint32_t Period() const { return period_; }
    std::uint64_t HandOver() const { return handOverTick_; }
    // The frame on show now: 0 until the first step.
    std::uint8_t Frame() const { return frame_; }
    // The sequence position the next step shows.
    std::uint32_t Cursor() const { return cursor_; }
    // Ticks so far, the hand-over and paused ones included.
    std::uint64_t Ticks() const { return ticks_; }
    // Frame steps so far.
    std::uint64_t Steps() const { return steps_; }

    // One tick of a live window: `handOver` when the sound took the tick, `playing` false while
    // paused.
    TickResult Tick(bool handOver, bool playing = true);
    // One tick that hands over when it is the hand-over tick given at construction.
    TickResult Tick() { return Tick(ticks_ + 1 == handOverTick_); }

    // Without stepping: whether tick `tick` (from 1) hands over, the steps made once `ticks` ticks
    // have passed, and the frame then on show (0 for 0 ticks), by the hand-over tick given at
    // construction and nothing paused.
    bool HandsOver(std::uint64_t tick) const { return tick == handOverTick_; }
    std::uint64_t StepsAfter(std::uint64_t ticks) const;
    std::uint8_t FrameAfter(std::uint64_t ticks) const;
    // The frame that frame step `step` (from 0) shows.
    std::uint8_t FrameOfStep(std::uint64_t step) const;

    // Steps in one round of the loop part, and the steps before the loop part first begins.
    std::uint32_t LoopLength() const { return length_ - loopStart_; }
    std::uint32_t LoopStart() const { return loopStart_; }
    std::uint32_t Length() const { return length_; }

private:
    std::span<const std::uint8_t> sequence_;
    std::uint32_t length_ = 0, loopStart_ = 0;
    std::uint32_t period_ = kShortestTickMs;
    std::uint64_t handOverTick_ = kNoHandOver;
    std::uint64_t ticks_ = 0, steps_ = 0;
    std::uint32_t cursor_ = 0;
    std::uint8_t frame_ = 0;
};

}  // namespace floxa
