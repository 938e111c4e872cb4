#include "tools/authoring/packframes.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <utility>

#include <libimagequant.h>

#include "anim/animencoder.h"
#include "anim/palette.h"

namespace floxa::tool {

namespace {

// The colour a pixel has in the file: only the top 5 bits of each component survive.
std::uint16_t WordOf(const Rgb& c) { return PaletteWord(c.red, c.green, c.blue); }

Rgb PixelColour(const Picture& p, std::size_t i) {
    if (!p.colours.empty()) return p.colours[p.pixels[i]];
    return {p.pixels[3 * i], p.pixels[3 * i + 1], p.pixels[3 * i + 2]};
}

// Colour-mapped pictures whose maps agree and whose pixels use only the first 16 entries keep
// their indices; the merged map becomes the palette.
bool KeepIndices(const std::vector<Picture>& pictures, std::array<std::uint16_t, 16>& palette) {
    std::array<bool, 16> known{};
    for (const Picture& p : pictures) {
        if (p.colours.empty()) return false;
        if (std::any_of(p.pixels.begin(), p.pixels.end(), [](std::uint8_t i) { return i > 15; })) return false;
        for (std::size_t i = 0; i < std::min<std::size_t>(16, p.colours.size()); ++i) {
            const std::uint16_t word = WordOf(p.colours[i]);
            if (known[i] && palette[i] != word) return false;
            known[i] = true;
            palette[i] = word;
        }
    }
    return true;
}

struct QuantizerParts {
    liq_attr* attr = nullptr;
    liq_histogram* histogram = nullptr;
    liq_result* result = nullptr;
    std::vector<liq_image*> images;
    ~QuantizerParts() {
        for (liq_image* image : images) liq_image_destroy(image);
        if (result != nullptr) liq_result_destroy(result);
        if (histogram != nullptr) liq_histogram_destroy(histogram);
        if (attr != nullptr) liq_attr_destroy(attr);
    }
};

// One 16-colour palette for all frames together, so that a colour keeps its index from frame to
// frame. `rgba` holds each picture's pixels in the colours the file can show.
bool Quantize(const std::vector<std::vector<liq_color>>& rgba, std::uint32_t width, std::uint32_t height,
              bool dither, PackedFrames& packed, std::string& error) {
    QuantizerParts q;
    q.attr = liq_attr_create();
    if (q.attr == nullptr || liq_set_max_colors(q.attr, 16) != LIQ_OK) return error = "the quantizer cannot start", false;
    q.histogram = liq_histogram_create(q.attr);
    if (q.histogram == nullptr) return error = "the quantizer cannot start", false;
    for (const auto& frame : rgba) {
        liq_image* image = liq_image_create_rgba(q.attr, frame.data(), static_cast<int>(width),
                                                 static_cast<int>(height), 0);
        if (image == nullptr) return error = "the quantizer cannot take a picture of this size", false;
        q.images.push_back(image);
        if (liq_histogram_add_image(q.histogram, q.attr, image) != LIQ_OK) return error = "the quantizer failed", false;
    }
    if (liq_histogram_quantize(q.histogram, q.attr, &q.result) != LIQ_OK) return error = "the quantizer failed", false;
    liq_set_dithering_level(q.result, dither ? 1.0f : 0.0f);
    std::vector<std::uint8_t> indices(std::size_t{width} * height);
    packed.frames.clear();
    for (liq_image* image : q.images) {
        if (liq_write_remapped_image(q.result, image, indices.data(), indices.size()) != LIQ_OK) {
            return error = "the quantizer failed", false;
        }
        packed.frames.push_back(indices);
    }
    const liq_palette* colours = liq_get_palette(q.result);
    packed.palette = {};
    for (unsigned i = 0; i < colours->count && i < 16; ++i) {
        packed.palette[i] = PaletteWord(colours->entries[i].r, colours->entries[i].g, colours->entries[i].b);
    }
    return true;
}

// Full colour: each picture's colours as the file can show them, the first 16 in order of
// appearance, or all of them quantized together.
bool MapColours(const std::vector<Picture>& pictures, bool dither, PackedFrames& packed, std::string& error) {
    const std::uint32_t width = pictures.front().width, height = pictures.front().height;
    const std::size_t count = std::size_t{width} * height;
    std::map<std::uint16_t, std::uint8_t> index;
    std::vector<std::vector<std::uint16_t>> words(pictures.size(), std::vector<std::uint16_t>(count));
    for (std::size_t n = 0; n < pictures.size(); ++n) {
        for (std::size_t i = 0; i < count; ++i) {
            words[n][i] = WordOf(PixelColour(pictures[n], i));
            if (index.size() <= 16 && index.count(words[n][i]) == 0) {
                const auto next = static_cast<std::uint8_t>(index.size());
                index.emplace(words[n][i], next);
            }
        }
    }
    if (index.size() <= 16) {
        for (const auto& [word, i] : index) packed.palette[i] = word;
        for (const auto& frame : words) {
            std::vector<std::uint8_t> pixels(count);
            for (std::size_t i = 0; i < count; ++i) pixels[i] = index.at(frame[i]);
            packed.frames.push_back(std::move(pixels));
        }
        return true;
    }
    std::vector<std::vector<liq_color>> rgba(pictures.size(), std::vector<liq_color>(count));
    std::map<std::uint16_t, bool> all;
    for (std::size_t n = 0; n < pictures.size(); ++n) {
        for (std::size_t i = 0; i < count; ++i) {
            all[words[n][i]] = true;
            const Rgb c = ExpandPaletteWord(words[n][i]);
            rgba[n][i] = {c.red, c.green, c.blue, 255};
        }
    }
    packed.coloursBefore = static_cast<std::uint32_t>(all.size());
    return Quantize(rgba, width, height, dither, packed, error);
}

// Folds 64 bits at a time into a digest: pictures that differ are told apart but for a chance too
// small to matter, and a chance meeting only makes the count lower, never refusing a store that
// would fit. A byte at a time would take seconds over the largest pictures.
struct Digest {
    std::uint64_t h = 0x9E3779B97F4A7C15u;
    void Fold(std::uint64_t v) {
        h = (h ^ v) * 0xFF51AFD7ED558CCDu;
        h ^= h >> 29;
    }
};

}  // namespace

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

bool PackFrames(std::vector<Picture>& pictures, bool dither, PackedFrames& packed, std::string& error) {
    packed = {};
    try {
        if (KeepIndices(pictures, packed.palette)) {
            for (Picture& p : pictures) packed.frames.push_back(std::move(p.pixels));
        } else {
            packed.palette = {};
            if (!MapColours(pictures, dither, packed, error)) return false;
        }
        // The same picture twice is stored once: later copies name the first.
        std::vector<std::vector<std::uint8_t>> unique;
        for (auto& frame : packed.frames) {
            const auto same = std::find(unique.begin(), unique.end(), frame);
            packed.frameOf.push_back(static_cast<std::uint32_t>(same - unique.begin()));
            if (same == unique.end()) unique.push_back(std::move(frame));
        }
        packed.frames = std::move(unique);
    } catch (const std::bad_alloc&) {
        error = "the frames do not fit in memory";
        return false;
    }
    return true;
}

bool FitsPackedFormat(const std::vector<std::vector<std::uint8_t>>& frames, std::uint32_t width,
                      std::uint32_t height) {
    if (width % 8 != 7) return true;
    for (const auto& frame : frames) {
        for (std::uint32_t y = 0; y < height; ++y) {
            const auto row = frame.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * width + width - 7);
            if (std::any_of(row, row + 7, [](std::uint8_t p) { return p != 0; })) return false;
        }
    }
    return true;
}

}  // namespace floxa::tool
