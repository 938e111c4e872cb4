// Pictures told apart as the frame collector will tell them, a digest each, for pack's check of
// the store before the pictures are held.
#include <algorithm>

#include "tools/authoring/framecodes.h"
#include "tools/authoring/packframes.h"

namespace floxa::tool {

void FrameDigests::Add(const Picture& p) {
    const std::size_t count = std::size_t{p.width} * p.height;
    const std::uint8_t* pixels = p.pixels.data();
    const bool mapped = !p.colours.empty();
    std::array<std::uint16_t, 256> wordOf{};
    for (std::size_t i = 0; i < p.colours.size() && i < 256; ++i) wordOf[i] = WordOf(p.colours[i]);
    const auto note = [&](std::uint16_t w) {
        if (colours_.size() <= 16 && std::find(colours_.begin(), colours_.end(), w) == colours_.end()) colours_.push_back(w);
    };
    // Tight loops, one job each: these run over every pixel of pictures of up to 4 GiB together.
    Digest words;
    if (mapped) {
        std::array<bool, 256> used{};
        for (std::size_t i = 0; i < count; ++i) used[pixels[i]] = true;
        for (std::size_t i = 0; i < 256; ++i) {
            if (used[i]) note(wordOf[i]);
        }
        keepIndices_ = keepIndices_ && std::none_of(used.begin() + 16, used.end(), [](bool u) { return u; });
        std::size_t i = 0;
        for (; i + 4 <= count; i += 4) {
            words.Fold(std::uint64_t{wordOf[pixels[i]]} | std::uint64_t{wordOf[pixels[i + 1]]} << 16 |
                       std::uint64_t{wordOf[pixels[i + 2]]} << 32 | std::uint64_t{wordOf[pixels[i + 3]]} << 48);
        }
        for (; i < count; ++i) words.Fold(wordOf[pixels[i]]);
    } else {
        keepIndices_ = false;
        std::vector<bool> seen(1 << 16);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint16_t w = WordOf({pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]});
            if (!seen[w]) seen[w] = true, note(w);
            words.Fold(w);
        }
    }
    words_.push_back(words.h);

    for (std::size_t i = 0; keepIndices_ && i < std::min<std::size_t>(16, p.colours.size()); ++i) {
        if (known_[i] && palette_[i] != wordOf[i]) keepIndices_ = false;
        known_[i] = true;
        palette_[i] = wordOf[i];
    }
    Digest indices;
    for (std::size_t i = 0; keepIndices_ && i < count; i += 8) {
        std::uint64_t v = 0;
        std::memcpy(&v, &pixels[i], std::min<std::size_t>(8, count - i));
        indices.Fold(v);
    }
    indices_.push_back(indices.h);
}

std::vector<std::uint32_t> FrameDigests::FrameOf() const {
    // Kept indices are the frames; else up to 16 colours are numbered one to one, so pictures of
    // different colours are different frames. More are quantized, which may make two frames one.
    if (!keepIndices_ && colours_.size() > 16) return {};
    const std::vector<std::uint64_t>& digests = keepIndices_ ? indices_ : words_;
    std::vector<std::uint64_t> unique;
    std::vector<std::uint32_t> frameOf;
    for (const std::uint64_t d : digests) {
        const auto same = std::find(unique.begin(), unique.end(), d);
        frameOf.push_back(static_cast<std::uint32_t>(same - unique.begin()));
        if (same == unique.end()) unique.push_back(d);
    }
    return frameOf;
}

}  // namespace floxa::tool
