// The troupe's generator against the classic C runtime's recurrence, worked out here on its own.
#include "saver/random.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace floxa::saver {
namespace {

// The recurrence in 64-bit arithmetic, reduced by hand: nothing shared with the generator's code.
struct Reference {
    std::uint64_t state;
    int Next() {
        state = (state * 214013 + 2531011) % 4294967296ull;
        return static_cast<int>(state / 65536 % 32768);
    }
};

TEST(SaverRandom, SeedOneGivesTheClassicFirstDraws) {
    RandomSource random = SeedRandom(1);
    for (const int expected : {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464}) {
        EXPECT_EQ(DrawRandom(random), expected);
    }
}

TEST(SaverRandom, FollowsTheRecurrenceForAnySeed) {
    for (const std::uint32_t seed : {0u, 1u, 2u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0x01D9A3B4u}) {
        RandomSource random = SeedRandom(seed);
        Reference reference{seed};
        bool sawLow = false, sawHigh = false;
        for (int i = 0; i < 100000; ++i) {
            const int draw = DrawRandom(random);
            ASSERT_EQ(draw, reference.Next()) << "seed " << seed << " draw " << i;
            sawLow |= draw < 16;
            sawHigh |= draw > 32767 - 16;
        }
        EXPECT_TRUE(sawLow && sawHigh) << "draws should span 0 to 32767, seed " << seed;
    }
}

}  // namespace
}  // namespace floxa::saver
