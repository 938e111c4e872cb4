/*
 * Bounds the stored numbers before use: the figure count from above only, the wait as a 64-bit
 * product narrowed last.
 */
#include "saver/settings.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace floxa::saver {

std::int32_t ClampFigureCount(std::int32_t figureCount) { return std::min(figureCount, kMaxFigureCount); }

std::uint32_t TimerPeriodMs(const SaverSettings& settings, std::uint16_t frameWait) {
    const std::int64_t wait = settings.waitUse == 1 ? std::max(settings.wait, std::int32_t{1}) : frameWait;
    const std::int64_t period = wait * kTickUnitMs;  // at most 17 x (2^31 - 1): no overflow in 64 bits
    // A custom wait of 252645135 gives exactly 4294967295; one more would wrap to 16 ms without
    // the cap.
    return static_cast<std::uint32_t>(std::min<std::int64_t>(period, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace floxa::saver
