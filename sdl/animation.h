// An animation as the Linux programs show it: the header, the 16 colours, the decoded frame store
// and the sequence, read once from the file, and one frame drawn as 32-bit pixels grown by a whole
// factor. Nothing here calls SDL or X: the player's window and the hack's both draw through it.
//
// Limits: files the header check accepts; a store the decoder cannot fill (a pixel format other
// than 0 or 1) stays empty, and a frame then draws black. Store values 16 to 255 draw black, as
// the Windows programs' colour table has them. Drawing writes only inside the rectangle given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "anim/animfile.h"
#include "anim/frames.h"
#include "anim/palette.h"

namespace floxa::sdl {

struct LoadedAnimation {
    AnimationHeader header{};
    std::array<Rgb, 16> colours{};
    FrameGeometry geometry{};
    std::vector<std::uint8_t> store;     // bottom-up rows, frame n at n x frameSize; empty: no frames
    std::vector<std::uint8_t> sequence;  // header.sequenceLength entries
};

// Reads a regular file whole; false with a reason otherwise.
bool ReadAnimationFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);

// The animation of a file the programs accept; nothing, with the refusal's reason, otherwise.
std::optional<LoadedAnimation> LoadAnimation(std::span<const std::uint8_t> file, std::string& reason);

// The pixel value of each store value for a 32-bit surface whose colour parts sit at these shifts.
using PixelTable = std::array<std::uint32_t, 256>;
PixelTable MakePixelTable(const LoadedAnimation& animation, int redShift, int greenShift, int blueShift);

// A 32-bit pixel surface: `pitch` pixels from one row to the next.
struct PixelTarget {
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    std::size_t pitch = 0;
};

// The frame at `frameOffset` (a multiple of frameSize below the store's size) with its top-left
// corner at x, y, each pixel a scale x scale block; what falls outside the target is left out.
void DrawFrame(const LoadedAnimation& animation, const PixelTable& table, std::uint32_t frameOffset, int scale,
               int x, int y, PixelTarget target);

}  // namespace floxa::sdl
