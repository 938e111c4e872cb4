/*
 * Works out which picture a step shows, how long it stays and what its enlarged rows hold, reading
 * the Show without changing it.
 */
#include "tools/authoring/exportshow.h"

#include <algorithm>

#include "tools/io/framestore.h"

namespace floxa::tool {

std::uint32_t FramePeriod(const Show& show) { return std::max<std::uint32_t>(10, 17u * show.header.frameWait); }

std::uint32_t PositionAt(const Show& show, std::uint64_t step) {
    const std::uint64_t length = show.sequence.size(), loopStart = show.header.loopStart;
    if (step < length) return static_cast<std::uint32_t>(step);
    // With length 10 and loopStart 4, steps 10 to 15 give 4 to 9 and step 16 gives 4 again.
    // loopStart must be below length, as equal values make the divisor zero.
    return static_cast<std::uint32_t>(loopStart + (step - length) % (length - loopStart));
}

std::vector<std::uint8_t> ShownPicture(const Show& show, std::uint32_t position) {
    return FramePixels(show.store, show.header, show.geometry, show.sequence[position]);
}

void ScaledRow(const Show& show, std::span<const std::uint8_t> picture, std::uint32_t y, std::span<std::uint8_t> row) {
    const std::uint32_t width = show.header.width;
    // At scale 3, scaled rows 0 to 2 all read source row 0.
    const auto source = picture.subspan(std::size_t{y / show.scale} * width, width);
    for (std::uint32_t x = 0; x < width; ++x) std::fill_n(&row[std::size_t{x} * show.scale], show.scale, source[x]);
}

}  // namespace floxa::tool
