#include "tools/authoring/timing.h"

#include <algorithm>
#include <cstdlib>

namespace floxa::tool {

namespace {

constexpr std::uint32_t kUnitMs = 17, kMostWait = 65535;

// Each picture's repeats at `wait`, their total, and the worst difference from the delays.
std::uint64_t Repeats(std::span<const std::uint32_t> delays, std::uint32_t wait, std::vector<std::uint32_t>& repeats,
                      std::uint32_t& worst) {
    const std::uint64_t period = std::uint64_t{kUnitMs} * wait;
    std::uint64_t total = 0;
    worst = 0;
    repeats.clear();
    for (const std::uint32_t delay : delays) {
        const std::uint64_t r = std::max<std::uint64_t>(1, (delay + period / 2) / period);
        const std::int64_t off = static_cast<std::int64_t>(r * period) - static_cast<std::int64_t>(delay);
        worst = std::max<std::uint32_t>(worst, static_cast<std::uint32_t>(std::min<std::int64_t>(std::llabs(off), UINT32_MAX)));
        repeats.push_back(static_cast<std::uint32_t>(std::min<std::uint64_t>(r, UINT32_MAX)));
        total += r;
    }
    return total;
}

}  // namespace

PictureTiming TimePictures(std::span<const std::uint32_t> delaysMs, std::uint64_t rounds, std::uint64_t most) {
    PictureTiming t;
    if (delaysMs.empty()) return t;
    rounds = std::max<std::uint64_t>(1, rounds);
    // No wait longer than the shortest delay and one unit keeps that picture within a unit.
    const std::uint32_t shortest = *std::min_element(delaysMs.begin(), delaysMs.end());
    std::uint32_t wait = std::clamp<std::uint32_t>((shortest + kUnitMs) / kUnitMs, 1, kMostWait);
    std::uint32_t worst = 0;
    for (; wait > 1; --wait) {
        Repeats(delaysMs, wait, t.repeats, worst);
        if (worst <= kUnitMs) break;
    }
    std::uint64_t total = Repeats(delaysMs, wait, t.repeats, worst);
    t.exact = worst <= kUnitMs;
    // Too many entries: the nearest longer wait whose entries fit. Repeats only fall as the wait
    // grows, so the first such wait is found by halving.
    if (total * rounds > most) {
        std::uint32_t low = wait, high = kMostWait;
        while (low + 1 < high) {
            const std::uint32_t mid = low + (high - low) / 2;
            (Repeats(delaysMs, mid, t.repeats, worst) * rounds > most ? low : high) = mid;
        }
        wait = high;
        total = Repeats(delaysMs, wait, t.repeats, worst);
        t.exact = false;
    }
    if (total * rounds > most) t.repeats.assign(delaysMs.size(), 1);
    t.wait = wait;
    t.worstMs = worst;
    return t;
}

}  // namespace floxa::tool
