#include "tools/io/framestore.h"

#include <algorithm>
#include <string_view>

#include "anim/palette.h"
#include "tools/io/readfile.h"

namespace floxa::tool {

namespace {

bool StartsWith(std::span<const std::uint8_t> file, std::size_t at, std::string_view bytes) {
    return file.size() >= at + bytes.size() && std::equal(bytes.begin(), bytes.end(), file.begin() + at,
                                                          [](char b, std::uint8_t f) { return static_cast<std::uint8_t>(b) == f; });
}

// What to do with a file that is no animation but what animations are made of: the pictures and
// sounds that pack takes, named by the bytes they begin with, whatever their names end in.
std::string MadeWith(std::span<const std::uint8_t> file) {
    if (StartsWith(file, 0, "GIF87a") || StartsWith(file, 0, "GIF89a")) {
        return "; it is a GIF, which pack makes an animation of: flxtool pack -o OUT.flx IN.gif";
    }
    if (StartsWith(file, 0, "\x89PNG\r\n\x1a\n")) {
        return "; it is a PNG picture, which pack makes an animation of: flxtool pack -o OUT.flx FRAME.png...";
    }
    if (StartsWith(file, 0, "RIFF") && StartsWith(file, 8, "WAVE")) {
        return "; it is a WAV sound, which pack puts in an animation: flxtool pack -o OUT.flx FRAME.png... --loop-sound IN.wav";
    }
    return {};
}

}  // namespace

std::string RefusalReason(std::span<const std::uint8_t> file) {
    for (const FileProblem& p : CheckAnimationFile(file)) {
        if (p.effect == Effect::Refused) return "refused: " + p.field + " " + p.value + " " + p.reason + MadeWith(file);
    }
    return {};
}

// The outputs are filled step by step, so after a false return the header and geometry may already
// be overwritten; use them only after true.
bool BuildStore(std::span<const std::uint8_t> file, AnimationHeader& header, FrameGeometry& geometry,
                std::vector<std::uint8_t>& store, std::string& error) {
    const auto parsed = ParseAnimationHeader(file);
    if (!parsed) {
        // The parser gives no reason, so the file is checked a second time for the wording.
        error = RefusalReason(file);
        return false;
    }
    header = *parsed;
    const std::string cannot = "frames cannot be decoded: ";
    if (!FileRowBytes(header.pixelFormat, header.width)) {
        error = cannot + "pixelFormat " + std::to_string(header.pixelFormat) + " is neither 0 nor 1";
        return false;
    }
    // The programs' store would be an empty block, which they cannot lock: they show no frames.
    if (header.width == 0 || header.height == 0) {
        error = cannot + (header.width == 0 ? "width" : "height") + " 0 leaves the frames without pixels";
        return false;
    }
    geometry = MeasureFrames(header, file);
    // The store is sized from the measured geometry, so this has to follow MeasureFrames and
    // precede the decoding, which writes into it.
    if (!TryResize(store, geometry.storeSize)) {
        error = cannot + "a frame store of " + std::to_string(geometry.storeSize) + " bytes does not fit in memory";
        return false;
    }
    if (!DecodeFrameData(header, file, geometry, store)) {
        error = cannot + "the decoder refused the store";
        return false;
    }
    return true;
}

// n must be a stored frame, as it goes straight into the offset.
std::vector<std::uint8_t> FramePixels(std::span<const std::uint8_t> store, const AnimationHeader& header,
                                      const FrameGeometry& geometry, std::uint32_t n) {
    std::vector<std::uint8_t> pixels(std::size_t{header.width} * header.height);
    const std::uint8_t* frame = store.data() + std::size_t{n} * geometry.frameSize;
    // With a height of 4, picture row 0 comes from store row 3 and picture row 3 from store row 0.
    for (std::uint32_t y = 0; y < header.height; ++y) {
        // Store rows run bottom-up; pictures top-down.
        const std::uint8_t* row = frame + std::size_t{header.height - 1u - y} * geometry.rowStride;
        // Copies `width` bytes although store rows lie rowStride apart, so anything past the width
        // is left out.
        std::copy_n(row, header.width, &pixels[std::size_t{y} * header.width]);
    }
    return pixels;
}

std::vector<Rgb> PictureColours(const AnimationHeader& header, std::span<const std::uint8_t> file,
                                std::span<const std::uint8_t> store) {
    const auto colours = ReadPalette(header, file, ColourRange::Full);
    // Indices above 15 have no colour of the animation's; the programs show them black. Only a
    // store that holds them needs the longer table.
    const bool beyond = std::any_of(store.begin(), store.end(), [](std::uint8_t p) { return p > 15; });
    std::vector<Rgb> rgb(beyond ? 256 : 16, Rgb{0, 0, 0});
    // Entries the palette does not reach keep the black they were filled with. The palette may not
    // be longer than the table, which can be as short as 16.
    for (std::size_t i = 0; i < colours.size(); ++i) rgb[i] = {colours[i].red, colours[i].green, colours[i].blue};
    return rgb;
}

}  // namespace floxa::tool
