// An animation decoded once for the programs and exports that hold it in ordinary memory (the
// Linux programs, the exports, the browser core): the header, the 16 colours, the frame store and
// the sequence, with one frame read out as a picture. The frames to show come from the clock
// (anim/clock.h). Platform-free.
//
// Limits: files the header check accepts. A store the decoder cannot fill (a pixel format other
// than 0 or 1) stays empty, and every picture of it is then all 0. Pictures run top row first, a
// stride of the width; a frame number past the store gives an all-0 picture, never a read outside.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "anim/animfile.h"
#include "anim/clock.h"
#include "anim/frames.h"
#include "anim/palette.h"

namespace floxa {

struct DecodedAnimation {
    AnimationHeader header{};
    std::array<Rgb, 16> colours{};  // as the programs show them (ColourRange::Programs)
    FrameGeometry geometry{};
    std::vector<std::uint8_t> store;     // bottom-up rows, frame n at n x frameSize; empty: no frames
    std::vector<std::uint8_t> sequence;  // header.sequenceLength entries

    // A clock over this animation's own sequence; valid while the animation lives unmoved.
    AnimationClock Clock(std::uint64_t handOverTick = kNoHandOver) const { return {header, sequence, handOverTick}; }
};

// The animation of a file the programs accept; nothing, with the refusal's reason ("refused: FIELD
// VALUE REASON"), otherwise.
std::optional<DecodedAnimation> DecodeAnimation(std::span<const std::uint8_t> file, std::string& reason);

// Frame `frame` of the store as width x height indices, top row first.
std::vector<std::uint8_t> FramePicture(const DecodedAnimation& animation, std::uint32_t frame);

}  // namespace floxa
