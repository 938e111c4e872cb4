// The troupe's random numbers: the classic C runtime's linear congruential generator. It is our own
// copy rather than the library's rand(), so that a seed gives the same troupe in every build, on
// every platform and in every test.
//
// Limits: any 32-bit seed; every draw is a whole number from 0 to 32767; the state wraps modulo 2^32.
#pragma once

#include <cstdint>

namespace floxa::saver {

inline constexpr std::int32_t kRandomMax = 32767;

struct RandomSource {
    std::uint32_t state = 1;
};

constexpr RandomSource SeedRandom(std::uint32_t seed) { return RandomSource{seed}; }

// state = state x 214013 + 2531011 (mod 2^32); the draw is bits 16 to 30 of the new state.
constexpr std::int32_t DrawRandom(RandomSource& random) {
    random.state = random.state * 214013u + 2531011u;
    return static_cast<std::int32_t>((random.state >> 16) & 0x7FFFu);
}

}  // namespace floxa::saver
