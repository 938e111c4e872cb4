// The page: one self-contained HTML file that plays the animation as the programs' window does,
// with its sound, from the programs' own decoding. Linux-only, like the exports.
//
// Limits: the frames go into one PNG sprite sheet, as near a square as 65535 pixels a side allow,
// refused past that or past half a gigabyte of rows; the clips as 8-bit samples at kPageRate, as
// a device of that one rate plays them (a 10 s loop clip is about 600 KB of the page).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/authoring/exportshow.h"

namespace floxa::tool {

// What the clips are decoded for: a rate every browser's audio takes, reached from every clip
// rate by the programs' own rate negotiation.
inline constexpr std::uint32_t kPageRate = 44100;

struct PageClip {
    std::uint32_t rate = 0;
    std::vector<std::uint8_t> pcm;  // empty: the programs do not play the clip
};

struct PagePlan {
    std::uint32_t width = 0, height = 0;  // a frame's, unscaled
    std::uint32_t scale = 1, period = 0;
    std::uint32_t frameCount = 0, columns = 1;  // of the sprite sheet
    std::vector<std::uint8_t> sheet;  // PNG
    std::vector<std::uint8_t> sequence;
    std::uint32_t loopStart = 0;
    std::uint64_t handOverTick = 0;  // counted from 1; 0: no hand-over ever comes
    std::array<PageClip, 3> clips;  // start, loop, end
    std::string title;
};

// Everything the page plays; false with the reason, worded for the one-line error.
bool PlanPage(const Show& show, std::span<const std::uint8_t> file, const std::string& title, PagePlan& plan,
              std::string& error);

// The page's text.
std::string PageText(const PagePlan& plan);

// `text` for HTML text and attribute values.
std::string EscapeHtml(const std::string& text);

// The page for the animation file `name` (its title the name without folders or extension) to
// `path`, which must end in .html or .htm.
bool WritePage(const Show& show, std::span<const std::uint8_t> file, const std::string& name,
               const std::string& path, std::string& error);

}  // namespace floxa::tool
