// Pictures that last their own times, in a format of one wait for every entry: each picture's
// entry repeated so that it stays on for about its delay. Platform-free.
//
// Limits: delays of 1 ms and up; a wait of 1 to 65535 units of 17 ms; at most `most` entries for
// the whole sequence (every round of it).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace floxa::tool {

struct PictureTiming {
    std::uint32_t wait = 1;                // in 17 ms units
    std::vector<std::uint32_t> repeats;    // how many entries each picture takes, at least 1
    bool exact = true;                     // every picture within 17 ms of its delay
    std::uint32_t worstMs = 0;             // the largest difference between a picture's time and its delay
};

// The largest wait at which every picture, its entry repeated the nearest number of times, lasts
// within 17 ms (one unit) of its delay, if `rounds` times the entries fit in `most`; else the
// nearest longer wait at which they fit, with `exact` false. Repeats of 1 where nothing fits.
PictureTiming TimePictures(std::span<const std::uint32_t> delaysMs, std::uint64_t rounds, std::uint64_t most);

}  // namespace floxa::tool
