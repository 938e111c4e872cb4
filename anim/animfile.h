// The animation file: its 128-byte big-endian header and the limits a file must meet before
// anything else reads it. Platform-free; works on the whole file as one byte span.
//
// Limits: any number of bytes; numbers are big-endian, offsets and lengths 32-bit. Refused: under
// 128 bytes, a magic other than "FLXDAT", sequenceLength 0, loopStart not below it, a palette,
// sequence or frame data reaching past the end, a frame store over 4 GiB. A clip past the end or
// with a rate code above 4 is silent; a pixel format other than 0 or 1 shows no frames. Reads
// stay inside the span (ReadHeaderFields wants 128 bytes); the reserved bytes judge nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace floxa {

inline constexpr std::size_t kHeaderSize = 128;
inline constexpr std::array<char, 6> kMagic = {'F', 'L', 'X', 'D', 'A', 'T'};
inline constexpr std::uint32_t kPaletteBytes = 32;

// Where each field of the header begins, for the reader and the writer alike: a table in the
// order of the file, each field running up to the next.
inline constexpr struct HeaderOffsets {
    std::size_t magic = 0;
    std::size_t reserved6 = 6;
    std::size_t pixelFormat = 8;
    std::size_t width = 10;
    std::size_t height = 12;
    std::size_t frameDataOffset = 14;
    std::size_t paletteOffset = 18;
    std::size_t sequenceOffset = 22;
    std::size_t sequenceLength = 26;
    std::size_t loopStart = 28;
    std::size_t frameWait = 30;
    std::size_t reserved32 = 32;
    std::size_t reserved34 = 34;
    std::size_t reserved38 = 38;
    std::size_t reserved42 = 42;
    std::size_t startClip = 46;  // each clip a record of kClipOffsets
    std::size_t loopClip = 56;
    std::size_t endClip = 66;
    std::size_t reserved76 = 76;
} kHeaderOffsets;

// A clip's record inside the header, from its start.
inline constexpr struct ClipOffsets {
    std::size_t offset = 0;
    std::size_t length = 4;
    std::size_t rateCode = 8;
} kClipOffsets;

struct SoundClip {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;  // ADPCM bytes; 0 means there is no clip
    std::uint16_t rateCode = 0;
};

// The header as an owned record, every number in host order. The reserved areas are kept so that
// the record holds all 128 bytes of the file's header.
struct AnimationHeader {
    std::array<char, 6> magic{};
    std::array<std::uint8_t, 2> reserved6{};
    std::uint16_t pixelFormat = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint32_t frameDataOffset = 0;
    std::uint32_t paletteOffset = 0;
    std::uint32_t sequenceOffset = 0;
    std::uint16_t sequenceLength = 0;
    std::uint16_t loopStart = 0;
    std::uint16_t frameWait = 0;
    std::uint16_t reserved32 = 0;
    std::uint32_t reserved34 = 0;
    std::uint32_t reserved38 = 0;
    std::uint32_t reserved42 = 0;
    SoundClip startClip;
    SoundClip loopClip;
    SoundClip endClip;
    std::array<std::uint8_t, 52> reserved76{};
};

// Converts the first 128 bytes of `file` without judging them. `file` must hold at least 128 bytes.
AnimationHeader ReadHeaderFields(std::span<const std::uint8_t> file);

// What a problem does to a program that meets it.
enum class Effect {
    Refused,     // the header is refused: nothing of the file is shown or played
    NoFrames,    // the animation window opens but has no frames to paint
    ClipSilent,  // that one clip does not sound
};

struct FileProblem {
    Effect effect;
    std::string field;  // the header field at fault, as the record names it
    std::string value;  // its value as the file holds it
    std::string reason;
};

// Every limit that the programs rely on, checked against the file's real size. An empty result
// means the file is sound throughout.
std::vector<FileProblem> CheckAnimationFile(std::span<const std::uint8_t> file);

// The header of a file that the programs accept, or nothing when any problem refuses it: a short
// file, a wrong magic, an unusable frame sequence, or blocks that reach beyond the end of the file.
// Everything that later reads the file relies on this check having passed.
std::optional<AnimationHeader> ParseAnimationHeader(std::span<const std::uint8_t> file);

// The clip's data when it lies wholly inside the file and its rate code names a rate; an empty span
// for an absent or unusable clip, which then simply does not sound.
std::span<const std::uint8_t> ClipData(const SoundClip& clip, std::span<const std::uint8_t> file);

// Clip rates in Hz by rate code; 0 for a code outside the table.
std::uint32_t ClipRate(std::uint16_t rateCode);

}  // namespace floxa
