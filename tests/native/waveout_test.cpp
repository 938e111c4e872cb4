/*
 * Checks which sample rates NegotiateDeviceRate tries, in what order, and where it stops. Each
 * test passes it a callback that notes the rate asked and accepts only those in a set. The clip's
 * own rate comes first, then its doublings, then whichever of 11025, 22050 and 44100 are not below
 * it. The first accepted rate is returned, or 0 if there is none.
 */
#include "sound/waveout.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace floxa {
namespace {

struct Device {
    std::set<std::uint32_t> accepted;
    std::vector<std::uint32_t> asked;
    std::uint32_t Negotiate(std::uint32_t rate) {
        return NegotiateDeviceRate(rate, [this](std::uint32_t r) {
            asked.push_back(r);
            return accepted.count(r) > 0;
        });
    }
};

TEST(NegotiateDeviceRate, AsksTheSeriesForEachClipRateOnADeviceThatRefusesAll) {
    const std::pair<std::uint32_t, std::vector<std::uint32_t>> series[] = {
        {3900, {3900, 7800, 15600, 31200, 11025, 22050, 44100}},
        {5200, {5200, 10400, 20800, 41600, 11025, 22050, 44100}},
        {7800, {7800, 15600, 31200, 11025, 22050, 44100}},
        {10400, {10400, 20800, 41600, 11025, 22050, 44100}},
        {15600, {15600, 31200, 22050, 44100}},
    };
    for (const auto& [rate, asked] : series) {
        // An empty set refuses everything, so the whole series is walked and recorded.
        Device none;
        EXPECT_EQ(none.Negotiate(rate), 0u);
        EXPECT_EQ(none.asked, asked) << rate;
    }
}

TEST(NegotiateDeviceRate, TakesTheFirstAcceptedRate) {
    struct Case {
        std::set<std::uint32_t> accepted;
        std::uint32_t rate, chosen;
        // Counts the accepted query too: 10400, 20800 and 41600 are refused before 11025 is taken,
        // which makes 4.
        std::size_t queries;
    };
    const Case cases[] = {
        {{7800}, 7800, 7800, 1},
        {{11025, 22050, 44100}, 7800, 11025, 4},
        {{11025, 22050, 44100}, 15600, 22050, 3},  // 11025 lies below the clip rate
        {{11025, 22050, 44100}, 10400, 11025, 4},
        {{44100}, 3900, 44100, 7},
        {{44100}, 15600, 44100, 4},
        {{3900, 5200, 7800, 10400, 15600}, 5200, 5200, 1},
    };
    for (const Case& c : cases) {
        Device d{c.accepted, {}};
        EXPECT_EQ(d.Negotiate(c.rate), c.chosen) << c.rate;
        EXPECT_EQ(d.asked.size(), c.queries) << c.rate;
    }
}

TEST(NegotiateDeviceRate, NeverAsksARateBelowTheRequestedOne) {
    for (const std::uint32_t rate : {3900u, 5200u, 7800u, 10400u, 15600u}) {
        Device none;
        none.Negotiate(rate);
        for (const auto asked : none.asked) EXPECT_GE(asked, rate);
    }
}

TEST(NegotiateDeviceRate, ZeroIsNeverAsked) {
    // The device would accept 0, so the result alone could not tell; the empty list proves it was
    // not asked.
    Device all{{0, 3900}, {}};
    EXPECT_EQ(all.Negotiate(0), 0u);
    EXPECT_TRUE(all.asked.empty());
}

}  // namespace
}  // namespace floxa
