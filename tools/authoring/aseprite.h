// Aseprite's own files (.aseprite, .ase), read by the layout its makers publish: each frame's
// visible layers flattened with normal blending and their opacity, its duration, the tags. An
// indexed sprite of at most 16 colours comes as indices into its palette, kept as it is. Linux-only
// (zlib), like pack.
//
// Limits: RGBA, grayscale and indexed sprites of 1 to 65535 pixels a side; image layers in groups;
// raw, linked and compressed cels, each at most 1032 times its compressed size. Refused in one
// line where a picture could come out wrong: blend modes other than normal, tilemaps, an indexed
// sprite drawing with palette entries past 16.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/authoring/pngread.h"
#include "tools/authoring/sheetdata.h"

namespace floxa::tool {

struct AsepriteLayer {
    bool visible = true, image = true;  // visible with every group above it; an image layer, not a group
    bool background = false;            // its pixels opaque, whatever their index
    std::uint8_t opacity = 255;
};

struct AsepriteCel {
    std::size_t layer = 0;
    std::int32_t x = 0, y = 0;
    std::uint8_t opacity = 255;
    std::int32_t order = 0, z = 0;  // layer + z-index, then z-index alone: lower ones are drawn first
    std::size_t at = 0;      // where its pixels begin in the file, after width and height
    std::uint32_t width = 0, height = 0, bytes = 0;
    bool compressed = false;
};

struct AsepriteFile {
    std::uint32_t width = 0, height = 0, depth = 32;  // depth: 32 RGBA, 16 grayscale, 8 indexed
    std::uint8_t transparent = 0;                     // the indexed sprite's see-through entry
    std::vector<Rgb> palette;
    std::vector<AsepriteLayer> layers;
    std::vector<std::uint32_t> durationsMs;
    std::vector<std::vector<AsepriteCel>> cels;  // of each frame, in drawing order
    std::vector<SheetTag> tags;
};

// Whether the bytes carry the magic number of an Aseprite file.
bool IsAseprite(std::span<const std::uint8_t> bytes);

// The file's layout, nothing decoded; false with the reason, worded for the one-line error.
bool ReadAseprite(std::span<const std::uint8_t> bytes, AsepriteFile& file, std::string& error);

// Frame `n` flattened: indices into the palette for an indexed sprite drawn without see-through
// blending (nothing drawn is the see-through entry), else full colour laid on black.
bool ComposeAseprite(std::span<const std::uint8_t> bytes, const AsepriteFile& file, std::size_t n, Picture& picture,
                     std::string& error);

}  // namespace floxa::tool
