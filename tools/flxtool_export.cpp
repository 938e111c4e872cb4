// flxtool export: an animation as an animated GIF or as a video with its sound, for sharing.
#include <algorithm>

#include "tools/exportpage.h"
#include "tools/exportshow.h"
#include "tools/flxtool.h"
#include "tools/pixelscale.h"

namespace floxa::tool {

// Decodes an animation once into a Show and hands it to a writer for each output asked for. The
// helpers lead from a step of time to a position in the sequence, from there to a picture, and
// from that to an enlarged row. The period between steps is 17 for each unit of frameWait but at
// least 10, so a wait of 0 still gives 10.
std::uint32_t FramePeriod(const Show& show) { return std::max<std::uint32_t>(10, 17u * show.header.frameWait); }

// The sequence plays through once, then repeats from loopStart. With length 5 and loopStart 2,
// steps 5, 6 and 7 give 2, 3 and 4, and step 8 gives 2 again. loopStart must be below the length,
// or the remainder would divide by zero.
std::uint32_t PositionAt(const Show& show, std::uint64_t step) {
    const std::uint64_t length = show.sequence.size(), loopStart = show.header.loopStart;
    if (step < length) return static_cast<std::uint32_t>(step);
    return static_cast<std::uint32_t>(loopStart + (step - length) % (length - loopStart));
}

std::vector<std::uint8_t> ShownPicture(const Show& show, std::uint32_t position) {
    return FramePixels(show.store, show.header, show.geometry, show.sequence[position]);
}

// y counts enlarged rows: at scale 3, row 7 comes from picture row 2, and pixel 2 fills places 6
// to 8. The row must hold width times scale entries.
void ScaledRow(const Show& show, std::span<const std::uint8_t> picture, std::uint32_t y, std::span<std::uint8_t> row) {
    const std::uint32_t width = show.header.width;
    const auto source = picture.subspan(std::size_t{y / show.scale} * width, width);
    for (std::uint32_t x = 0; x < width; ++x) std::fill_n(&row[std::size_t{x} * show.scale], show.scale, source[x]);
}

int Export(const std::string& name, std::span<const std::uint8_t> file, const ExportOptions& options) {
    Show show;
    if (!BuildStore(name, file, show.header, show.geometry, show.store)) return kFailed;
    const auto width = ScaledSize(show.header.width, options.scale);
    const auto height = ScaledSize(show.header.height, options.scale);
    if (!width || !height) {
        return Fail(name, "frames of " + std::to_string(show.header.width) + " x " +
                              std::to_string(show.header.height) + " scaled by " + std::to_string(options.scale) +
                              " pass 65535 pixels");
    }
    show.scale = options.scale;
    show.width = *width;
    show.height = *height;
    show.colours = PictureColours(show.header, file, show.store);
    show.sequence = file.subspan(show.header.sequenceOffset, show.header.sequenceLength);
    std::string error;
    if (!options.gif.empty() && !WriteGif(show, options.seconds, options.gif, error)) return Fail(options.gif, error);
    if (!options.video.empty() && !WriteVideo(show, file, options.seconds, options.video, error)) {
        return Fail(options.video, error);
    }
    if (!options.html.empty() && !WritePage(show, file, name, options.html, error)) return Fail(options.html, error);
    return kOk;
}

}  // namespace floxa::tool
