// Fuzz target: what pack reads, from memory, with pack's own limits. The input's first byte picks
// the reader: two PNG pictures (the second byte says where the first ends), one sound file, or
// (252) an Aseprite file, (253) a sprite sheet's JSON data, or (255) one GIF, whose every picture must come out at the screen's size with a delay, however
// large a screen it claims.
// Pictures pass the header check before they are decoded, as in pack, and must then decode to the
// size their header claimed; two of one size are collected into frames, and the digests that refuse a store too
// large before all pictures are held must never count two frames where pack stores one. A sound
// must come out at a clip rate, within the clip's length, with no sample unwritten.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "anim/animfile.h"
#include "tools/authoring/aseprite.h"
#include "tools/authoring/gifread.h"
#include "tools/authoring/packframes.h"
#include "tools/authoring/packsound.h"
#include "tools/authoring/sheetdata.h"

namespace {

using namespace floxa::tool;

void Require(bool holds) {
    if (!holds) __builtin_trap();
}

// Each decoded picture is held whole, and the fuzzer runs thousands a second: a header claiming
// more is checked, not decoded. pack decodes what it claims, which its own tests run.
constexpr std::uint64_t kMostPixels = 1 << 20;

bool Decode(std::span<const std::uint8_t> png, Picture& picture) {
    PngHeader header;
    std::string error;
    if (!ReadPngHeader(png, header, error)) return false;
    Require(header.width <= 65535 && header.height <= 65535);
    if (std::uint64_t{header.width} * header.height > kMostPixels) return false;
    if (!DecodePng(png, picture, error)) return false;
    Require(picture.width == header.width && picture.height == header.height);
    const std::size_t count = std::size_t{picture.width} * picture.height;
    Require(picture.pixels.size() == (picture.colours.empty() ? 3 * count : count));
    for (const std::uint8_t index : picture.colours.empty() ? std::vector<std::uint8_t>{} : picture.pixels) {
        Require(index < picture.colours.size());
    }
    return true;
}

void Pictures(std::span<const std::uint8_t> data) {
    if (data.empty()) return;
    const std::size_t split = std::min<std::size_t>(data[0] * 16, data.size() - 1) + 1;
    std::vector<Picture> pictures(2);
    if (!Decode(data.subspan(1, split - 1), pictures[0])) return;
    if (!Decode(data.subspan(split), pictures[1]) || pictures[1].width != pictures[0].width ||
        pictures[1].height != pictures[0].height) {
        pictures.resize(1);
    }
    FrameDigests digests;
    FrameCollector frames(pictures[0].width, pictures[0].height);
    std::string error;
    for (const Picture& p : pictures) {
        digests.Add(p);
        if (!frames.Add(p, error)) return;
    }
    if (!frames.Finish(false, error)) return;
    Require(frames.FrameOf().size() == pictures.size() && frames.Different() > 0);
    Require(frames.Different() <= pictures.size());
    std::vector<std::uint8_t> row(pictures[0].width);
    for (std::size_t n = 0; n < frames.Different(); ++n) {
        for (std::uint32_t y = 0; y < pictures[0].height; ++y) {
            frames.Row(n, y, row.data());
            for (const std::uint8_t p : row) Require(p < 16);
        }
    }
    const std::vector<std::uint32_t> frameOf = digests.FrameOf();
    if (!frameOf.empty()) {
        Require(frameOf.size() == frames.FrameOf().size());
        for (std::size_t n = 0; n < frameOf.size(); ++n) Require(frameOf[n] <= frames.FrameOf()[n]);
    }
    frames.FitsPackedFormat();
}

void Sound(std::span<const std::uint8_t> data) {
    ClipSamples clip;
    std::string error;
    if (!DecodeSound(data, clip, error)) {
        Require(!error.empty());
        return;
    }
    Require(clip.rateCode <= 4 && clip.rate == floxa::ClipRate(clip.rateCode));
    Require(!clip.samples.empty() && clip.samples.size() <= (std::uint64_t{UINT32_MAX} - 1) * 2);
}

// A GIF's screen is bounded by the reader itself: here by the fuzzer's memory rather than the
// store's 4 GiB, as pack's one canvas and one picture of up to 2 + 3 bytes a pixel must stay
// within it. Each picture is looked at as it comes and none is kept, as pack keeps none.
constexpr std::uint64_t kMostScreenPixels = std::uint64_t{1} << 22;

void Gif(std::span<const std::uint8_t> data) {
    GifPictures gif;
    std::string error;
    std::uint32_t width = 0, height = 0;
    std::size_t pictures = 0;
    const auto take = [&](const Picture& p, std::string&) {
        if (pictures++ == 0) width = p.width, height = p.height;
        Require(p.width == width && p.height == height);
        const std::size_t count = std::size_t{p.width} * p.height;
        Require(p.pixels.size() == (p.colours.empty() ? 3 * count : count));
        if (!p.colours.empty()) {
            for (const std::uint8_t index : p.pixels) Require(index < p.colours.size());
        }
        return true;
    };
    if (!ReadGif(data, gif, take, error, GifLimits{kMostScreenPixels})) {
        Require(!error.empty());
        return;
    }
    Require(pictures > 0 && gif.delays.size() == pictures && gif.pictures.empty());
    for (const std::uint32_t delay : gif.delays) Require(delay >= 2);
    Require(PaceOf(gif.delays).wait <= 65535);
}

// A sprite editor's sheet data: every frame read must fit in the sprite's size and every tag name
// frames that are there.
void SheetJson(std::span<const std::uint8_t> data) {
    SheetData sheet;
    std::string error;
    if (!ReadSheetData(data, sheet, error)) {
        Require(!error.empty() && sheet.cells.empty());
        return;
    }
    Require(!sheet.cells.empty() && sheet.cells.size() <= 65535 && !sheet.image.empty());
    for (const SheetCell& c : sheet.cells) {
        Require(c.width > 0 && c.height > 0 && c.left + c.width <= sheet.width && c.top + c.height <= sheet.height);
        Require(c.durationMs >= 1);
    }
    for (const SheetTag& tag : sheet.tags) {
        Require(tag.from <= tag.to && tag.to < sheet.cells.size());
        for (const std::uint32_t n : TagFrames(tag)) Require(n >= tag.from && n <= tag.to);
    }
}

// An Aseprite file: each frame of a sprite of a size the fuzzer can hold flattens to the sprite's
// size, its indices within its palette.
void Aseprite(std::span<const std::uint8_t> data) {
    AsepriteFile file;
    std::string error;
    if (!ReadAseprite(data, file, error)) {
        Require(!error.empty());
        return;
    }
    Require(file.durationsMs.size() == file.cels.size() && !file.cels.empty());
    if (std::uint64_t{file.width} * file.height > (1u << 20)) return;
    for (std::size_t n = 0; n < file.cels.size(); ++n) {
        Picture p;
        if (!ComposeAseprite(data, file, n, p, error)) continue;
        const std::size_t count = std::size_t{p.width} * p.height;
        Require(p.width == file.width && p.height == file.height);
        Require(p.pixels.size() == (p.colours.empty() ? 3 * count : count));
        for (const std::uint8_t index : p.colours.empty() ? std::vector<std::uint8_t>{} : p.pixels) Require(index < 16);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    if (data[0] == 255) {
        Gif(rest);
    } else if (data[0] == 252) {
        Aseprite(rest);
    } else if (data[0] == 253) {
        SheetJson(rest);
    } else if (data[0] % 2 == 0) {
        Pictures(rest);
    } else {
        Sound(rest);
    }
    return 0;
}
