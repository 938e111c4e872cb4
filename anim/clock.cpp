#include "anim/clock.h"

#include <algorithm>

namespace floxa {

std::uint64_t HandOverTick(std::uint64_t samples, std::uint32_t rate, std::uint32_t period) {
    // The clip ends samples / rate seconds in; the tick that finds it over is the next one after.
    // A clip that ends on a tick's very moment is seen by the tick after, as the device's report
    // reaches the window behind the timer's.
    const std::uint64_t perTick = std::uint64_t{std::max<std::uint32_t>(period, 1)} * std::max<std::uint32_t>(rate, 1);
    // samples x 1000 stays inside 64 bits for every clip a 32-bit length can hold.
    return samples * 1000 / perTick + 1;
}

std::uint32_t SequencePosition(std::uint32_t length, std::uint32_t loopStart, std::uint64_t step) {
    if (length == 0) return 0;
    loopStart = std::min(loopStart, length - 1);
    if (step < length) return static_cast<std::uint32_t>(step);
    return static_cast<std::uint32_t>(loopStart + (step - length) % (length - loopStart));
}

AnimationClock::AnimationClock(const AnimationHeader& header, std::span<const std::uint8_t> sequence,
                               std::uint64_t handOverTick)
    : sequence_(sequence.first(std::min<std::size_t>(sequence.size(), header.sequenceLength))),
      length_(static_cast<std::uint32_t>(sequence_.size())),
      loopStart_(length_ == 0 ? 0 : std::min<std::uint32_t>(header.loopStart, length_ - 1)),
      period_(TickPeriod(header.frameWait)),
      handOverTick_(handOverTick) {}

TickResult AnimationClock::Tick(bool handOver, bool playing) {
    ++ticks_;
    if (handOver) return TickResult::HandedOver;
    if (!playing) return TickResult::Held;
    if (length_ != 0) {
        frame_ = sequence_[cursor_];
        if (++cursor_ >= length_) cursor_ = loopStart_;
    }
    ++steps_;
    return TickResult::Stepped;
}

std::uint64_t AnimationClock::StepsAfter(std::uint64_t ticks) const {
    return ticks - (handOverTick_ <= ticks ? 1 : 0);
}

std::uint8_t AnimationClock::FrameOfStep(std::uint64_t step) const {
    return length_ == 0 ? 0 : sequence_[SequencePosition(length_, loopStart_, step)];
}

std::uint8_t AnimationClock::FrameAfter(std::uint64_t ticks) const {
    const std::uint64_t steps = StepsAfter(ticks);
    return steps == 0 ? 0 : FrameOfStep(steps - 1);
}

}  // namespace floxa
