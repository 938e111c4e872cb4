/*
 * Checks a file's header, then gathers its colours, geometry, sequence and frame store into one
 * record, from which single frames are read back as pictures. The check comes first because every
 * later step trusts the header's offsets. The sequence and store are copies.
 */
#include "anim/decoded.h"

#include <algorithm>

namespace floxa {

std::optional<DecodedAnimation> DecodeAnimation(std::span<const std::uint8_t> file, std::string& reason) {
    const auto header = ParseAnimationHeader(file);
    if (!header) {
        reason = "refused";
        // Problems that only lose frames or silence a clip are passed over; the first refusing one
        // supplies the text.
        for (const FileProblem& p : CheckAnimationFile(file)) {
            if (p.effect == Effect::Refused) {
                reason = "refused: " + p.field + " " + p.value + " " + p.reason;
                break;
            }
        }
        return std::nullopt;
    }
    DecodedAnimation a;
    a.header = *header;
    a.colours = ReadPalette(a.header, file);
    a.geometry = MeasureFrames(a.header, file);
    const auto sequence = file.subspan(a.header.sequenceOffset, a.header.sequenceLength);
    a.sequence.assign(sequence.begin(), sequence.end());
    if (FileRowBytes(a.header.pixelFormat, a.header.width)) {
        a.store.assign(static_cast<std::size_t>(a.geometry.storeSize), 0);
        // A failed decode empties the store, so no half-filled frame is ever shown.
        if (!DecodeFrameData(a.header, file, a.geometry, a.store)) a.store.clear();
    }
    return a;
}

std::vector<std::uint8_t> FramePicture(const DecodedAnimation& animation, std::uint32_t frame) {
    const AnimationHeader& h = animation.header;
    const FrameGeometry& g = animation.geometry;
    std::vector<std::uint8_t> pixels(std::size_t{h.width} * h.height, 0);
    // The 64-bit sum keeps a large frame number from wrapping. With a frameSize of 100 and a store
    // of 300, frame 2 ends at 300 and passes, frame 3 does not.
    if (std::uint64_t{frame} * g.frameSize + g.frameSize > animation.store.size() || g.frameSize == 0) return pixels;
    const std::uint8_t* start = animation.store.data() + std::size_t{frame} * g.frameSize;
    for (std::uint32_t y = 0; y < h.height; ++y) {
        // Store rows run bottom-up; pictures top-down.
        const std::uint8_t* row = start + std::size_t{h.height - 1u - y} * g.rowStride;
        std::copy_n(row, h.width, &pixels[std::size_t{y} * h.width]);
    }
    return pixels;
}

}  // namespace floxa
