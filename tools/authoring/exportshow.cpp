/*
 * Unpacks a stored frame at its own size, which callers then enlarge one row per call.
 */
#include "tools/authoring/exportshow.h"

#include <algorithm>

#include "tools/io/framestore.h"

namespace floxa::tool {

std::vector<std::uint8_t> ShownPicture(const Show& show, std::uint32_t frame) {
    return FramePixels(show.store, show.header, show.geometry, frame);
}


// Unqualified, the inner call would find only this two-argument function, which hides the one in
// floxa.
std::uint64_t HandOverTick(const StartClipEnd& end, std::uint32_t period) {
    return end.comes ? floxa::HandOverTick(end.samples, end.rate, period) : kNoHandOver;
}

void ScaledRow(const Show& show, std::span<const std::uint8_t> picture, std::uint32_t y, std::span<std::uint8_t> row) {
    const std::uint32_t width = show.header.width;
    // Integer division repeats rows: at scale 3, scaled rows 6 to 8 all read source row 2.
    const auto source = picture.subspan(std::size_t{y / show.scale} * width, width);
    for (std::uint32_t x = 0; x < width; ++x) std::fill_n(&row[std::size_t{x} * show.scale], show.scale, source[x]);
}

}  // namespace floxa::tool
