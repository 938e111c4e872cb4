// An animated GIF read as a viewer shows it, for flxtool pack: each picture composed over what
// the frames before it left (their disposal, their transparent pixels showing what is beneath,
// black where nothing was drawn), with its delay and the GIF's loop. Linux-only (giflib).
//
// Limits: a screen of 1 to 65535 pixels a side; the parts of frames off it are cut away. The
// composed pictures together hold at most 4 GiB of pixels (the most a frame store takes), counted
// before any is made, so a small file that claims many large frames costs nothing. A picture that uses
// only the global colour table comes as indices into it, so a GIF that flxtool exported packs
// back to the same indices; any other comes in full colour.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/authoring/pngread.h"

namespace floxa::tool {

struct GifPictures {
    std::vector<Picture> pictures;
    std::vector<std::uint32_t> delays;     // of each picture, in hundredths as browsers take them (under 2 as 10)
    std::optional<std::uint32_t> repeats;  // the loop count: 0 for ever, n: n more times; none: shown once
};

// Whether the bytes begin as a GIF does.
bool IsGif(std::span<const std::uint8_t> bytes);

// false with the reason for a file that giflib refuses, one without a picture or a colour table,
// or one whose pictures pass the limit above.
bool ReadGif(std::span<const std::uint8_t> bytes, GifPictures& gif, std::string& error);

// The wait, in the programs' 17 ms units, nearest the delay most pictures have (the shortest of
// those that tie), and that delay in milliseconds.
struct GifPace {
    std::uint32_t wait = 0;
    std::uint32_t commonMs = 0, shortestMs = 0, longestMs = 0;
};
GifPace PaceOf(std::span<const std::uint32_t> delays);

}  // namespace floxa::tool
