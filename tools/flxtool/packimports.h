// pack's options, and the other ways into pack than PNG frames: one animated GIF, or one sprite
// sheet cut by --sheet. Linux-only, like pack.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/authoring/packframes.h"

namespace floxa::tool {

struct PackOptions {
    std::string out;
    std::vector<std::string> frames;
    std::vector<std::uint32_t> sequence;  // entries name pictures in the order given; empty: each once
    std::uint32_t loopStart = 0;
    std::uint32_t wait = 10;
    std::string timing;  // what --fps or --delay was turned into; empty for --wait
    std::string sounds[3];  // start, loop, end; empty: no such clip
    std::uint32_t format = 0;  // 4 or 8; 0: 4-bit when the frames fit it
    bool dither = false;
    std::uint32_t sheetWidth = 0, sheetHeight = 0;  // --sheet WxH: the one picture is a sprite sheet
    bool waitGiven = false, loopStartGiven = false;  // else a GIF's own pace and loop decide
};

// Why pack stops, and what the one-line error names: a picture, a sound, an option or the output.
struct Failure {
    std::string name, reason;
};
using Outcome = std::optional<Failure>;  // nothing: the step went well

// When the input is one GIF or a sheet, its pictures, with the sequence, loop start and wait that
// show them as a viewer does put in `options` where the command line gives none, and what pack is
// to say of them; `imported` stays false for PNG frames, which pack reads itself.
Outcome ReadImport(PackOptions& options, std::vector<Picture>& pictures, std::vector<std::string>& notes,
                   bool& imported);

}  // namespace floxa::tool
