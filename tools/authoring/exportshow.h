// What an export shows: the decoded frames in their colours, the playing order and the pace, as
// the programs' windows show them. Linux-only, like the exports.
//
// Limits: frames as decoded (2 to 256), each enlarged by `scale` a row at a time as it is written,
// so the store is held once at its own size and a scaled frame never whole (at scale 64 a frame of
// 1000 x 1000 would be 4 GB). Which frame shows when is the clock's (anim/clock.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "anim/animfile.h"
#include "anim/clock.h"
#include "anim/frames.h"
#include "tools/devices/silentdevice.h"
#include "tools/io/indexedpng.h"
#include "tools/io/outputfile.h"

namespace floxa::tool {

struct Show {
    AnimationHeader header;
    FrameGeometry geometry{};
    std::vector<std::uint8_t> store;
    std::vector<Rgb> colours;  // 16, or 256 for a store with indices above 15
    std::span<const std::uint8_t> sequence;
    std::uint32_t scale = 1;
    std::uint32_t width = 0, height = 0;  // scaled
};

// Milliseconds a frame stays: the clock's period.
inline std::uint32_t FramePeriod(const Show& show) { return TickPeriod(show.header.frameWait); }

// The programs' clock over the show's sequence, handing over on `handOverTick`.
inline AnimationClock ShowClock(const Show& show, std::uint64_t handOverTick = kNoHandOver) {
    return AnimationClock(show.header, show.sequence, handOverTick);
}

// Stored frame `frame` at its own size, top row first.
std::vector<std::uint8_t> ShownPicture(const Show& show, std::uint32_t frame);

// Row `y` of `picture` scaled, `y` counted in scaled rows; `row` holds show.width indices.
void ScaledRow(const Show& show, std::span<const std::uint8_t> picture, std::uint32_t y, std::span<std::uint8_t> row);

// The hand-over tick (anim/clock.h) of the start clip as the sound program ran it; kNoHandOver
// when no completion comes.
std::uint64_t HandOverTick(const StartClipEnd& end, std::uint32_t period);


// What every writer is given.
struct ExportInput {
    const Show& show;
    std::span<const std::uint8_t> file;  // the animation file, whole
    const std::string& name;             // its name as given
    std::uint32_t loopSeconds;           // how long the loop clip plays
};

// A writer of one format: `path` written whole, or left as it was and false with the reason, in
// the words of the one-line error. flxtool export's table holds one row for each.
using ExportWriter = bool (*)(const ExportInput& input, const std::string& path, std::string& error);
bool WriteGif(const ExportInput& input, const std::string& path, std::string& error);
// `path` ends in .mp4 or .webm, which decides the container.
bool WriteVideo(const ExportInput& input, const std::string& path, std::string& error);

}  // namespace floxa::tool
