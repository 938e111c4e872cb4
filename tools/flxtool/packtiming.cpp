// pack's timing of imported pictures: each lasting its own delay by repeated entries, and the loop
// as a viewer plays it.
#include <algorithm>

#include "tools/authoring/gifread.h"
#include "tools/authoring/timing.h"
#include "tools/flxtool/pack.h"

namespace floxa::tool {

std::string Ms(std::uint32_t ms) { return std::to_string(ms) + " ms"; }

std::uint32_t CommonWait(std::span<const std::uint32_t> delaysMs) {
    std::vector<std::uint32_t> hundredths;
    for (const std::uint32_t ms : delaysMs) hundredths.push_back(std::max<std::uint32_t>(1, (ms + 5) / 10));
    return PaceOf(hundredths).wait;
}

void NoteTiming(const std::string& name, const PictureTiming& timing, std::uint32_t shortest, std::uint32_t longest,
                std::vector<std::string>& notes) {
    if (!timing.exact) {
        notes.push_back(name + ": its times need more entries than a sequence holds; wait " + std::to_string(timing.wait) +
                        " (" + Ms(17 * timing.wait) + "), the nearest that fits, keeps each picture within " +
                        Ms(timing.worstMs) + " of its delay");
    } else if (shortest != longest) {
        notes.push_back(name + ": delays from " + Ms(shortest) + " to " + Ms(longest) + "; wait " + std::to_string(timing.wait) +
                        " (" + Ms(17 * timing.wait) + "), each picture's entry repeated to last its own time");
    }
}

// The pictures' own times and loop where the command line leaves them: each picture's entry
// repeated to last its delay at one wait, and an animation that stops after its last round holds
// its last picture, as a viewer leaves it. `plays` 0: for ever.
void TakeTiming(const std::string& name, std::span<const std::uint32_t> delaysMs, std::uint64_t plays,
                PackOptions& options, std::vector<std::string>& notes) {
    const auto count = static_cast<std::uint32_t>(delaysMs.size());
    const auto [shortest, longest] = std::minmax_element(delaysMs.begin(), delaysMs.end());
    const bool differ = *shortest != *longest;
    if (!options.sequence.empty()) {
        // The command line's own entries: one wait, the one nearest the most common delay.
        if (options.waitGiven) return;
        options.wait = CommonWait(delaysMs);
        if (differ) {
            notes.push_back(name + ": delays from " + Ms(*shortest) + " to " + Ms(*longest) + " differ; wait " +
                            std::to_string(options.wait) + " (" + Ms(17 * options.wait) + ") from the most common, as " +
                            "--sequence gives the entries");
        }
        return;
    }
    std::vector<std::uint32_t> repeats(count, 1);
    bool forever = plays == 0;
    if (!options.waitGiven) {
        PictureTiming timing = TimePictures(delaysMs, forever ? 1 : plays, kMostEntries);
        if (!forever && !timing.exact) {
            // Rounds that would cost the pictures their times loop for ever instead.
            const PictureTiming once = TimePictures(delaysMs, 1, kMostEntries);
            if (once.exact) {
                timing = once, forever = true;
                notes.push_back(name + ": plays " + std::to_string(plays) + " times, more than a sequence holds at its " +
                                "pictures' times; the animation loops for ever");
            }
        }
        options.wait = timing.wait;
        repeats = timing.repeats;
        NoteTiming(name, timing, *shortest, *longest, notes);
    }
    std::uint64_t entries = 0;
    for (const std::uint32_t r : repeats) entries += r;
    if (!forever && plays * entries > kMostEntries) {
        forever = true;
        notes.push_back(name + ": plays " + std::to_string(plays) + " times, more than a sequence holds; the animation loops for ever");
    }
    for (std::uint64_t round = 0; round < (forever ? 1 : plays); ++round) {
        for (std::uint32_t n = 0; n < count; ++n) options.sequence.insert(options.sequence.end(), repeats[n], n);
    }
    if (!forever && !options.loopStartGiven) {
        options.loopStart = static_cast<std::uint32_t>(options.sequence.size() - 1);
        notes.push_back(name + ": plays " + (plays == 1 ? "once" : std::to_string(plays) + " times") +
                        ", then the animation stays on its last picture");
    }
}

}  // namespace floxa::tool
