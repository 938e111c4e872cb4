// An animated GIF read as a viewer shows it, for flxtool pack: each picture composed over what
// the frames before it left (their disposal, their transparent pixels showing what is beneath,
// black where nothing was drawn), with its delay and the GIF's loop. Linux-only (giflib).
//
// Limits: a screen of 1 to 65535 pixels a side of which two frames fit in the 4 GiB a frame store
// takes, checked before anything is made; the parts of frames off it are cut away. The pictures are
// composed on one canvas of two bytes a pixel and handed on one at a time, so that a small file
// that claims many large frames costs one canvas and one picture. A file without its trailer is
// read as far as its last whole picture, as browsers show it. A picture that uses
// only the global colour table comes as indices into it, so a GIF that flxtool exported packs
// back to the same indices; any other comes in full colour.
#pragma once

#include <cstdint>
#include <functional>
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

// Takes each composed picture in turn; false, with the reason, stops the reading.
using PictureSink = std::function<bool(const Picture& picture, std::string& error)>;

struct GifLimits {
    std::uint64_t mostScreenPixels = UINT64_MAX;  // a screen of more is refused before it is made
};

// false with the reason for a file that giflib refuses, one without a picture or a colour table,
// one whose screen passes the limits above, or one that `take` stops. `gif.pictures` stays empty.
bool ReadGif(std::span<const std::uint8_t> bytes, GifPictures& gif, const PictureSink& take, std::string& error,
             const GifLimits& limits = {});

// The same, every picture kept in `gif.pictures`: for GIFs of a size that all may be held.
bool ReadGif(std::span<const std::uint8_t> bytes, GifPictures& gif, std::string& error);

// The wait, in the programs' 17 ms units, nearest the delay most pictures have (the shortest of
// those that tie), and that delay in milliseconds.
struct GifPace {
    std::uint32_t wait = 0;
    std::uint32_t commonMs = 0, shortestMs = 0, longestMs = 0;
};
GifPace PaceOf(std::span<const std::uint32_t> delays);

}  // namespace floxa::tool
