// When input may close the saver: only once it has warmed up, so that the key press or mouse
// movement that started it does not end it at once. Platform-free; the clock is the caller's.
//
// Limits: armed by the tenth tick or 1.7 s after creation has finished, whichever comes first;
// the clock is the 32-bit millisecond count and may wrap.
#pragma once

#include <cstdint>

namespace floxa::saver {

inline constexpr std::int32_t kWarmUpTicks = 10;
// With waits of 10 or less the tenth tick comes first; a long custom wait would otherwise ignore
// the user for ten of its periods, and a failed window, which has no timer, for ever.
inline constexpr std::uint32_t kWarmUpMs = 1700;

struct InputGuard {
    std::int32_t warmUpTicks = 0;
    std::int32_t armed = 0;  // 0 or 1
    std::uint32_t createdAt = 0;
};

constexpr InputGuard StartInputGuard(std::uint32_t now) { return InputGuard{0, 0, now}; }

// A timer tick: the tenth arms the guard.
constexpr void CountWarmUpTick(InputGuard& guard, std::uint32_t now) {
    if (guard.armed) return;
    if (++guard.warmUpTicks >= kWarmUpTicks || now - guard.createdAt >= kWarmUpMs) guard.armed = 1;
}

// Whether input closes the window now; arms the guard once the warm-up time has passed.
constexpr bool IsArmed(InputGuard& guard, std::uint32_t now) {
    if (!guard.armed && now - guard.createdAt >= kWarmUpMs) guard.armed = 1;
    return guard.armed != 0;
}

}  // namespace floxa::saver
