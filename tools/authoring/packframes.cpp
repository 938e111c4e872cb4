#include "tools/authoring/packframes.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <utility>

#include <dlfcn.h>
#include <libimagequant.h>
#include <sys/resource.h>

#include "anim/animencoder.h"
#include "anim/palette.h"

namespace floxa::tool {

namespace {

// The colour a pixel has in the file: each component at the nearest of its 32 levels, so that
// the programs' colours (c x 8 + 3) and the full range exports write ((c << 3) | (c >> 2)) both
// come back to c, and no colour is more than 4 levels off.
std::uint16_t WordOf(const Rgb& c) {
    const auto level = [](std::uint8_t v) { return static_cast<std::uint16_t>((v * 31 + 127) / 255); };
    return static_cast<std::uint16_t>(level(c.green) << 11 | level(c.red) << 6 | level(c.blue) << 1);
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


std::uint64_t DigestOf(const std::vector<std::uint8_t>& bytes) {
    Digest d;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t v = 0;
        std::memcpy(&v, &bytes[i], 8);
        d.Fold(v);
    }
    std::uint64_t v = 0;
    std::memcpy(&v, bytes.data() + i, bytes.size() - i);
    d.Fold(v);
    return d.h;
}

// Codes of `bits` (4, 8 or 16) each, pixel after pixel: a nibble's pixel the lower first.
std::size_t CodeBytes(std::size_t count, unsigned bits) { return (count * bits + 7) / 8; }
std::uint32_t GetCode(const std::uint8_t* f, std::size_t i, unsigned bits) {
    if (bits == 4) return f[i / 2] >> (4 * (i & 1)) & 15;
    if (bits == 8) return f[i];
    return f[2 * i] | std::uint32_t{f[2 * i + 1]} << 8;
}
// Into zero-filled codes.
void PutCode(std::uint8_t* f, std::size_t i, unsigned bits, std::uint32_t code) {
    if (bits == 4) {
        f[i / 2] = static_cast<std::uint8_t>(f[i / 2] | code << (4 * (i & 1)));
    } else if (bits == 8) {
        f[i] = static_cast<std::uint8_t>(code);
    } else {
        f[2 * i] = static_cast<std::uint8_t>(code), f[2 * i + 1] = static_cast<std::uint8_t>(code >> 8);
    }
}
std::vector<std::uint8_t> Recode(const std::vector<std::uint8_t>& from, std::size_t count, unsigned fromBits, unsigned bits) {
    std::vector<std::uint8_t> to(CodeBytes(count, bits));
    for (std::size_t i = 0; i < count; ++i) PutCode(to.data(), i, bits, GetCode(from.data(), i, fromBits));
    return to;
}

// The quantizer's worker threads each take a stack and an allocation arena of address space: under
// a limit on it (ulimit -v) their creation fails and the OpenMP runtime ends the process, so there
// the quantizer runs on this thread alone.
void KeepQuantizerInLimits() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
    using SetThreads = void (*)(int);
    if (auto* set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) set(1);
}

struct QuantizerParts {
    liq_attr* attr = nullptr;
    liq_histogram* histogram = nullptr;
    liq_result* result = nullptr;
    liq_image* image = nullptr;
    ~QuantizerParts() {
        if (image != nullptr) liq_image_destroy(image);
        if (result != nullptr) liq_result_destroy(result);
        if (histogram != nullptr) liq_histogram_destroy(histogram);
        if (attr != nullptr) liq_attr_destroy(attr);
    }
};

// One held frame's rows in full colour, for the quantizer to read as it remaps.
struct RowSource {
    const std::vector<std::uint8_t>* frame;
    const std::vector<liq_color>* colours;
    std::uint32_t width;
    unsigned bits;
};

void ColourRow(liq_color row[], int y, int width, void* user) {
    const auto* s = static_cast<const RowSource*>(user);
    const std::size_t first = std::size_t(y) * s->width;
    for (int x = 0; x < width; ++x) row[x] = (*s->colours)[GetCode(s->frame->data(), first + x, s->bits)];
}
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

namespace {

// The runs of bytes in which `frame` differs from `base`, those fewer than 16 bytes apart joined;
// false once they pass a quarter of the frame, which is then better held whole.
bool Differences(const std::vector<std::uint8_t>& base, const std::vector<std::uint8_t>& frame,
                 std::vector<std::uint32_t>& runs, std::vector<std::uint8_t>& changed) {
    const std::size_t most = frame.size() / 4;
    for (std::size_t i = 0; i < frame.size();) {
        if (base[i] == frame[i]) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        for (std::size_t same = 0; end < frame.size() && same < 16; ++end) same = base[end] == frame[end] ? same + 1 : 0;
        while (end > i + 1 && base[end - 1] == frame[end - 1]) --end;
        runs.insert(runs.end(), {static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(end - i)});
        changed.insert(changed.end(), frame.begin() + static_cast<std::ptrdiff_t>(i), frame.begin() + static_cast<std::ptrdiff_t>(end));
        if (changed.size() + 4 * runs.size() > most) return false;
        i = end;
    }
    return true;
}

}  // namespace

const std::vector<std::uint8_t>& FrameCollector::Codes(std::size_t n) const {
    const Held& held = frames_[n];
    if (!held.codes.empty()) return held.codes;
    if (shown_ != n) {
        whole_ = frames_[held.base].codes;
        const std::uint8_t* from = held.changed.data();
        for (std::size_t r = 0; r < held.runs.size(); r += 2) {
            std::copy_n(from, held.runs[r + 1], whole_.begin() + held.runs[r]);
            from += held.runs[r + 1];
        }
        shown_ = n;
    }
    return whole_;
}

std::uint32_t FrameCollector::Code(std::size_t n, std::size_t i) const { return GetCode(Codes(n).data(), i, bits_); }

std::uint32_t FrameCollector::Place(std::vector<std::uint8_t>&& frame) {
    const std::uint64_t digest = DigestOf(frame);
    for (std::size_t n = 0; n < frames_.size(); ++n) {
        if (digests_[n] == digest && Codes(n) == frame) return static_cast<std::uint32_t>(n);
    }
    Held held;
    if (lastWhole_ == SIZE_MAX || !Differences(frames_[lastWhole_].codes, frame, held.runs, held.changed)) {
        held = {};
        held.codes = std::move(frame);
        lastWhole_ = frames_.size();
    } else {
        held.base = lastWhole_;
    }
    frames_.push_back(std::move(held));
    digests_.push_back(digest);
    return static_cast<std::uint32_t>(frames_.size() - 1);
}

template <class Change>
void FrameCollector::Rebuild(Change&& change) {
    std::vector<Held> held = std::move(frames_);
    frames_.clear();
    digests_.clear();
    lastWhole_ = SIZE_MAX;
    shown_ = SIZE_MAX;
    std::vector<std::uint32_t> to(held.size());
    std::vector<std::uint8_t> codes;
    for (std::size_t n = 0; n < held.size(); ++n) {
        if (!held[n].codes.empty()) {
            codes = held[n].codes;
            // A whole frame is the base of those after it up to the next whole one only.
            for (std::size_t m = n; m-- > 0;) {
                if (!held[m].codes.empty()) {
                    held[m].codes = {};
                    held[m].codes.shrink_to_fit();
                    break;
                }
            }
        } else {
            codes = held[held[n].base].codes;
            const std::uint8_t* from = held[n].changed.data();
            for (std::size_t r = 0; r < held[n].runs.size(); r += 2) {
                std::copy_n(from, held[n].runs[r + 1], codes.begin() + held[n].runs[r]);
                from += held[n].runs[r + 1];
            }
            held[n] = {};
        }
        to[n] = Place(change(std::move(codes)));
        codes = {};
    }
    for (std::uint32_t& f : frameOf_) f = to[f];
}

void FrameCollector::Widen(unsigned bits) {
    const std::size_t count = std::size_t{width_} * height_;
    const unsigned from = bits_;
    bits_ = bits;
    Rebuild([&](std::vector<std::uint8_t>&& codes) { return Recode(codes, count, from, bits); });
}

// The frames held so far keep their indices into the agreed map; from here on every code is a
// colour, numbered as the colours first appear. Indices of one colour in two places of the map
// make two frames one.
void FrameCollector::ToColours() {
    keepIndices_ = false;
    codeOfWord_.assign(std::size_t{1} << 16, -1);
    std::vector<std::uint64_t> shown(frames_.size());
    for (const std::uint32_t f : frameOf_) ++shown[f];
    const std::size_t count = std::size_t{width_} * height_;
    std::size_t n = 0;
    Rebuild([&](std::vector<std::uint8_t>&& codes) {
        std::vector<std::uint8_t> frame(CodeBytes(count, bits_));
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint16_t word = palette_[GetCode(codes.data(), i, bits_)];
            if (codeOfWord_[word] < 0) {
                codeOfWord_[word] = static_cast<std::int32_t>(colours_.size());
                colours_.push_back(word);
                counts_.push_back(0);
            }
            counts_[codeOfWord_[word]] += shown[n];
            PutCode(frame.data(), i, bits_, static_cast<std::uint32_t>(codeOfWord_[word]));
        }
        ++n;
        return frame;
    });
}

bool FrameCollector::Add(const Picture& p, std::string& error) {
    const std::size_t count = std::size_t{width_} * height_;
    const bool mapped = !p.colours.empty();
    try {
        if (keepIndices_) {
            bool keep = mapped && std::none_of(p.pixels.begin(), p.pixels.end(), [](std::uint8_t i) { return i > 15; });
            for (std::size_t i = 0; keep && i < std::min<std::size_t>(16, p.colours.size()); ++i) {
                keep = !known_[i] || palette_[i] == WordOf(p.colours[i]);
            }
            if (keep) {
                for (std::size_t i = 0; i < std::min<std::size_t>(16, p.colours.size()); ++i) {
                    known_[i] = true;
                    palette_[i] = WordOf(p.colours[i]);
                }
                std::vector<std::uint8_t> frame(CodeBytes(count, 4));
                const std::uint8_t* from = p.pixels.data();
                for (std::size_t i = 0; i + 1 < count; i += 2) frame[i / 2] = static_cast<std::uint8_t>(from[i] | from[i + 1] << 4);
                if (count % 2 != 0) frame.back() = from[count - 1];
                frameOf_.push_back(Place(std::move(frame)));
                return true;
            }
            ToColours();
        }
        std::array<std::uint16_t, 256> wordOf{};
        for (std::size_t i = 0; i < p.colours.size() && i < 256; ++i) wordOf[i] = WordOf(p.colours[i]);
        std::vector<std::uint8_t> frame(CodeBytes(count, bits_));
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint16_t word = mapped ? wordOf[p.pixels[i]]
                                              : WordOf({p.pixels[3 * i], p.pixels[3 * i + 1], p.pixels[3 * i + 2]});
            std::int32_t code = codeOfWord_[word];
            if (code < 0) {
                code = codeOfWord_[word] = static_cast<std::int32_t>(colours_.size());
                colours_.push_back(word);
                counts_.push_back(0);
                if (colours_.size() > (std::size_t{1} << bits_)) {
                    const unsigned from = bits_, wider = bits_ == 4 ? 8 : 16;
                    Widen(wider);
                    frame = Recode(frame, i, from, wider);
                    frame.resize(CodeBytes(count, wider));
                }
            }
            ++counts_[code];
            PutCode(frame.data(), i, bits_, static_cast<std::uint32_t>(code));
        }
        frameOf_.push_back(Place(std::move(frame)));
    } catch (const std::bad_alloc&) {
        error = "the frames do not fit in memory";
        return false;
    }
    return true;
}

bool FrameCollector::Finish(bool dither, std::string& error) {
    if (keepIndices_) return true;
    palette_ = {};
    if (colours_.size() <= 16) {
        std::copy(colours_.begin(), colours_.end(), palette_.begin());
        return true;
    }
    coloursBefore_ = static_cast<std::uint32_t>(colours_.size());
    KeepQuantizerInLimits();
    try {
        // The colours' counts are all the quantizer needs to choose a palette; each frame is then
        // remapped on its own, read through a row callback rather than copied in full colour.
        std::vector<liq_color> colours;
        std::vector<liq_histogram_entry> entries;
        for (std::size_t c = 0; c < colours_.size(); ++c) {
            const Rgb rgb = ExpandPaletteWord(colours_[c]);
            colours.push_back({rgb.red, rgb.green, rgb.blue, 255});
            entries.push_back({colours.back(), static_cast<unsigned>(std::min<std::uint64_t>(counts_[c], UINT32_MAX))});
        }
        QuantizerParts q;
        q.attr = liq_attr_create();
        if (q.attr == nullptr || liq_set_max_colors(q.attr, 16) != LIQ_OK) return error = "the quantizer cannot start", false;
        q.histogram = liq_histogram_create(q.attr);
        if (q.histogram == nullptr) return error = "the quantizer cannot start", false;
        const liq_error added = liq_histogram_add_colors(q.histogram, q.attr, entries.data(), static_cast<int>(entries.size()), 0);
        if (added != LIQ_OK) return error = added == LIQ_OUT_OF_MEMORY ? "the quantizer ran out of memory" : "the quantizer failed", false;
        const liq_error quantized = liq_histogram_quantize(q.histogram, q.attr, &q.result);
        if (quantized != LIQ_OK) {
            return error = quantized == LIQ_OUT_OF_MEMORY ? "the quantizer ran out of memory" : "the quantizer failed", false;
        }
        liq_set_dithering_level(q.result, dither ? 1.0f : 0.0f);
        const std::size_t count = std::size_t{width_} * height_;
        std::vector<std::uint8_t> indices(count);
        std::string failed;
        Rebuild([&](std::vector<std::uint8_t>&& frame) {
            std::vector<std::uint8_t> codes(CodeBytes(count, 4));
            if (!failed.empty()) return codes;
            RowSource source{&frame, &colours, width_, bits_};
            q.image = liq_image_create_custom(q.attr, ColourRow, &source, static_cast<int>(width_), static_cast<int>(height_), 0);
            if (q.image == nullptr) {
                failed = "the quantizer cannot take a picture of this size";
                return codes;
            }
            const liq_error remapped = liq_write_remapped_image(q.result, q.image, indices.data(), indices.size());
            liq_image_destroy(std::exchange(q.image, nullptr));
            if (remapped != LIQ_OK) {
                failed = remapped == LIQ_OUT_OF_MEMORY ? "the quantizer ran out of memory" : "the quantizer failed";
                return codes;
            }
            for (std::size_t i = 0; i < count; ++i) PutCode(codes.data(), i, 4, indices[i] & 15);
            return codes;
        });
        bits_ = 4;
        if (!failed.empty()) return error = failed, false;
        const liq_palette* palette = liq_get_palette(q.result);
        for (unsigned i = 0; i < palette->count && i < 16; ++i) {
            palette_[i] = WordOf({palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
        }
    } catch (const std::bad_alloc&) {
        error = "the frames do not fit in memory";
        return false;
    }
    return true;
}

void FrameCollector::Row(std::size_t n, std::uint32_t y, std::uint8_t* row) const {
    const std::uint8_t* codes = Codes(n).data();
    const std::size_t first = std::size_t{y} * width_;
    if (bits_ != 4) {
        for (std::uint32_t x = 0; x < width_; ++x) row[x] = static_cast<std::uint8_t>(GetCode(codes, first + x, bits_));
        return;
    }
    std::uint32_t x = 0;
    for (; x < width_ && (first + x) % 2 != 0; ++x) row[x] = static_cast<std::uint8_t>(GetCode(codes, first + x, 4));
    for (const std::uint8_t* pair = codes + (first + x) / 2; x + 1 < width_; x += 2, ++pair) {
        row[x] = *pair & 15, row[x + 1] = static_cast<std::uint8_t>(*pair >> 4);
    }
    if (x < width_) row[x] = static_cast<std::uint8_t>(GetCode(codes, first + x, 4));
}

bool FrameCollector::FitsPackedFormat() const {
    if (width_ % 8 != 7) return true;
    for (std::size_t n = 0; n < frames_.size(); ++n) {
        for (std::uint32_t y = 0; y < height_; ++y) {
            for (std::uint32_t x = width_ - 7; x < width_; ++x) {
                if (Code(n, std::size_t{y} * width_ + x) != 0) return false;
            }
        }
    }
    return true;
}

}  // namespace floxa::tool
