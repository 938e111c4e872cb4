// flxtool pack in a few files: what its command line asks (pack.cpp), the pictures it reads (PNG
// frames, one animated GIF or a sprite sheet cut by a size: packinputs.cpp; a sprite editor's file
// or exported data: packeditor.cpp), their times (packtiming.cpp), the sounds (packclips.cpp) and
// the file it makes of them (packmake.cpp). Linux-only, like pack.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "anim/animencoder.h"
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
    std::string loopTag;       // --loop-tag: the sprite sheet data's tag that loops
    std::string sequenceFrom;  // the GIF or sheet the sequence was made for; empty: --sequence or PNGs
};

inline constexpr std::uint32_t kMostEntries = 65535;  // a sequence's, as its 16-bit length holds

// Why pack stops, and what the one-line error names: a picture, a sound, an option or the output.
struct Failure {
    std::string name, reason;
};
using Outcome = std::optional<Failure>;  // nothing: the step went well

inline constexpr const char* kSoundOptions[3] = {"--start-sound", "--loop-sound", "--end-sound"};

// "a frame store of N bytes passes the 4 GiB the programs take"
std::string StoreTooLarge(std::uint64_t bytes);

// The pictures the command line names: PNG frames, their headers read first so that what cannot
// be stored is refused before any is decoded; or one GIF, or one sheet, whose sequence, loop start
// and wait, where the command line gives none, go into `options`, with what pack is to say of them.
Outcome ReadInputs(PackOptions& options, std::optional<FrameCollector>& frames, std::vector<std::string>& notes);

// Shared by pack's readers (packinputs.cpp, packeditor.cpp).
struct PictureTiming;
std::string Ms(std::uint32_t ms);
// The wait nearest the delay most pictures have, for entries the command line gives.
std::uint32_t CommonWait(std::span<const std::uint32_t> delaysMs);
std::uint64_t FrameBytes(std::uint32_t width, std::uint32_t height);
// What pack says of pictures' times it kept by repeating entries, or could not keep.
void NoteTiming(const std::string& name, const PictureTiming& timing, std::uint32_t shortest, std::uint32_t longest,
                std::vector<std::string>& notes);
// The pictures' own times and loop where the command line leaves them: each picture's entry
// repeated to last its delay at one wait, and an animation that stops after its last round holds
// its last picture, as a viewer leaves it. `plays` 0: for ever.
void TakeTiming(const std::string& name, std::span<const std::uint32_t> delaysMs, std::uint64_t plays,
                PackOptions& options, std::vector<std::string>& notes);
// Each picture into the frames as it is read: what the store cannot hold is refused as soon as
// the different frames pass it, before more is held.
Outcome TakePicture(const PackOptions& options, const Picture& picture, std::optional<FrameCollector>& frames);
// A sprite editor's own file or the data it exported with a sheet, whose sequence, loop start and
// wait, where the command line gives none, go into `options`.
Outcome ReadEditorExport(const std::string& path, std::span<const std::uint8_t> bytes, PackOptions& options,
                         std::optional<FrameCollector>& frames, std::vector<std::string>& notes);

// The clips the options name, encoded with one decoder state running from start to loop to end,
// as the programs decode them, with what pack is to say of each.
Outcome EncodeSounds(const PackOptions& options, AnimationSource& source, std::vector<std::string>& notes);

// Makes the file and writes it, then says what it holds; or the one-line error. The exit code.
int MakeAnimation(const PackOptions& options);

}  // namespace floxa::tool
