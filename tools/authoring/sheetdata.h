// The data file a sprite editor writes beside a sheet it exports (Aseprite's "json-hash" and
// "json-array" forms, which LibreSprite and other tools write too): the sheet's image, each
// frame's rectangle on it, its place in a frame of the sprite's size and its duration, and the
// tags that name runs of frames. Linux-only, like pack.
//
// Limits: at most 65535 frames, all of one size of 1 to 65535 pixels a side, none rotated;
// rectangles within the sheet's sides as the data give them; durations of 1 ms and up.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace floxa::tool {

struct SheetCell {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;  // on the sheet
    std::uint32_t left = 0, top = 0;                      // where it goes in the sprite's frame
    std::uint32_t durationMs = 100;
};

struct SheetTag {
    std::string name;
    std::uint32_t from = 0, to = 0;
    std::string direction = "forward";  // forward, reverse, pingpong or pingpong_reverse
};

struct SheetData {
    std::string image;                // as the data name it
    std::uint32_t width = 0, height = 0;  // the sprite's frame
    std::vector<SheetCell> cells;
    std::vector<SheetTag> tags;
};

// Whether the bytes begin, past white space, as a JSON object does.
bool LooksLikeJson(std::span<const std::uint8_t> bytes);

// The data; false with the reason, worded for the one-line error.
bool ReadSheetData(std::span<const std::uint8_t> bytes, SheetData& data, std::string& error);

// The frames of a tag's run in the order its direction plays them.
std::vector<std::uint32_t> TagFrames(const SheetTag& tag);

}  // namespace floxa::tool
