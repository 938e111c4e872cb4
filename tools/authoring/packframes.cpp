/*
 * Gathers pictures as frames of packed codes, stores each distinct frame once and brings them all
 * down to sixteen colours. Add keeps the pictures' own indices while their maps agree; the first
 * that does not fit sends everything through ToColours, and codes then number colours, widening as
 * these run out. Place stores a frame whole or as runs over the last whole one, and frameOf_ says
 * which frame each picture shows. Any change of coding goes through Rebuild, which may merge and
 * renumber frames. Finish follows the last Add and settles the palette.
 */
#include "tools/authoring/packframes.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <utility>

#include "tools/authoring/framecodes.h"
#include "tools/authoring/quantize.h"

namespace floxa::tool {

namespace {

// The runs of bytes in which `frame` differs from `base`, those fewer than 16 bytes apart joined;
// false once they pass a quarter of the frame, which is then better held whole.
bool Differences(const std::vector<std::uint8_t>& base, const std::vector<std::uint8_t>& frame,
                 std::vector<std::uint32_t>& runs, std::vector<std::uint8_t>& changed) {
    // Both frames must be of one size. `runs` gets pairs of offset and length, and on false both
    // outputs are left partly filled for the caller to drop.
    const std::size_t most = frame.size() / 4;
    for (std::size_t i = 0; i < frame.size();) {
        if (base[i] == frame[i]) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        // With only bytes 10 and 20 different, the 9 equal ones between are bridged, the scan
        // stops at 37 after 16 equal bytes, and the trim below brings the end back to 21: one run
        // at 10 of length 11.
        for (std::size_t same = 0; end < frame.size() && same < 16; ++end) same = base[end] == frame[end] ? same + 1 : 0;
        while (end > i + 1 && base[end - 1] == frame[end - 1]) --end;
        runs.insert(runs.end(), {static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(end - i)});
        changed.insert(changed.end(), frame.begin() + static_cast<std::ptrdiff_t>(i), frame.begin() + static_cast<std::ptrdiff_t>(end));
        // Each run costs two 4-byte numbers besides its bytes. The run of 11 above costs 19,
        // within the 250 allowed to a frame of 1000 bytes.
        if (changed.size() + 4 * runs.size() > most) return false;
        i = end;
    }
    return true;
}

}  // namespace

// Gives a whole frame directly and builds any other in whole_, which shown_ remembers for repeated
// calls. The reference holds only until another frame is built there or the stored frames change.
const std::vector<std::uint8_t>& FrameCollector::Codes(std::size_t n) const {
    const Held& held = frames_[n];
    if (!held.codes.empty()) return held.codes;
    if (shown_ != n) {
        // One round of patching is enough, because a base is always a whole frame and never itself
        // a set of changes.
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

// Returns the number of an equal frame if there is one, else stores this one at the end. All
// stored frames must be in the same code size as `frame`, or equal pictures would not be found
// equal.
std::uint32_t FrameCollector::Place(std::vector<std::uint8_t>&& frame) {
    const std::uint64_t digest = DigestOf(frame);
    for (std::size_t n = 0; n < frames_.size(); ++n) {
        // The digest only spares comparisons; the full compare keeps two frames with the same
        // digest apart.
        if (digests_[n] == digest && Codes(n) == frame) return static_cast<std::uint32_t>(n);
    }
    Held held;
    if (lastWhole_ == SIZE_MAX || !Differences(frames_[lastWhole_].codes, frame, held.runs, held.changed)) {
        // Drops the partial runs that Differences left when it gave up. Empty `codes` marks a
        // frame held as changes, so one held whole must carry none.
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

// Unpacks every stored frame in order, passes it once through `change` and places the result anew.
// Frames that become equal merge: if frame 2 turns into frame 0, to[2] is 0 and later numbers move
// down, which is why frameOf_ is mapped at the end.
template <class Change>
void FrameCollector::Rebuild(Change&& change) {
    std::vector<Held> held = std::move(frames_);
    frames_.clear();
    digests_.clear();
    // Both are numbers of old frames; left as they were, Place would compare with a wrong base and
    // Codes would return a stale frame.
    lastWhole_ = SIZE_MAX;
    shown_ = SIZE_MAX;
    std::vector<std::uint32_t> to(held.size());
    std::vector<std::uint8_t> codes;
    for (std::size_t n = 0; n < held.size(); ++n) {
        if (!held[n].codes.empty()) {
            // Copied rather than moved, since the frames after it still need it as their base. The
            // loop below frees the whole frame before it, so old and new frames are not all held
            // together.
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
    // Saved first, because bits_ already has the new size when the frames are unpacked.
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
    // How many pictures show each frame, so that counts_ weighs colours by pictures: 10 pixels in
    // a frame shown 3 times count 30.
    std::vector<std::uint64_t> shown(frames_.size());
    for (const std::uint32_t f : frameOf_) ++shown[f];
    const std::size_t count = std::size_t{width_} * height_;
    std::size_t n = 0;
    Rebuild([&](std::vector<std::uint8_t>&& codes) {
        std::vector<std::uint8_t> frame(CodeBytes(count, bits_));
        for (std::size_t i = 0; i < count; ++i) {
            // At most 16 indices lead to at most 16 colours, so the new codes fit the same size
            // and nothing widens here.
            const std::uint16_t word = palette_[GetCode(codes.data(), i, bits_)];
            if (codeOfWord_[word] < 0) {
                codeOfWord_[word] = static_cast<std::int32_t>(colours_.size());
                colours_.push_back(word);
                counts_.push_back(0);
            }
            counts_[codeOfWord_[word]] += shown[n];
            PutCode(frame.data(), i, bits_, static_cast<std::uint32_t>(codeOfWord_[word]));
        }
        // Keeps pace with Rebuild's order, as `shown` goes by the old frame numbers.
        ++n;
        return frame;
    });
}

// Adds one picture of width_ by height_, indexed if it has colours and three bytes a pixel if not.
// False only when memory or a frame step runs out of room, with the reason in `error`.
bool FrameCollector::Add(const Picture& p, std::string& error) {
    const std::size_t count = std::size_t{width_} * height_;
    const bool mapped = !p.colours.empty();
    try {
        if (keepIndices_) {
            bool keep = mapped && std::none_of(p.pixels.begin(), p.pixels.end(), [](std::uint8_t i) { return i > 15; });
            for (std::size_t i = 0; keep && i < std::min<std::size_t>(16, p.colours.size()); ++i) {
                // A place in the map may be new but never change: after a map of 4 colours, one of
                // 6 must repeat the first 4 and adds two. The map is taken over only after the
                // whole check, since ToColours still reads the old one.
                keep = !known_[i] || palette_[i] == WordOf(p.colours[i]);
            }
            if (keep) {
                for (std::size_t i = 0; i < std::min<std::size_t>(16, p.colours.size()); ++i) {
                    known_[i] = true;
                    palette_[i] = WordOf(p.colours[i]);
                }
                std::vector<std::uint8_t> frame(CodeBytes(count, 4));
                const std::uint8_t* from = p.pixels.data();
                // The first pixel goes in the low half: 3 and 10 make 3 + 160 = 163. An odd last
                // pixel leaves the high half 0, so equal pictures have equal bytes.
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
        // Pictures hold long runs of one colour: the last one's code is kept at hand.
        std::uint32_t lastKey = UINT32_MAX;
        std::int32_t lastCode = 0;
        for (std::size_t i = 0; i < count; ++i) {
            // An index or a 24-bit colour, so lastKey's starting value matches no pixel.
            const std::uint32_t key = mapped ? p.pixels[i]
                                             : std::uint32_t{p.pixels[3 * i]} << 16 | std::uint32_t{p.pixels[3 * i + 1]} << 8 |
                                                   p.pixels[3 * i + 2];
            if (key == lastKey) {
                ++counts_[lastCode];
                PutCode(frame.data(), i, bits_, static_cast<std::uint32_t>(lastCode));
                continue;
            }
            const std::uint16_t word = mapped ? wordOf[key] : WordOf({p.pixels[3 * i], p.pixels[3 * i + 1], p.pixels[3 * i + 2]});
            std::int32_t code = codeOfWord_[word];
            lastKey = key;
            if (code < 0) {
                code = codeOfWord_[word] = static_cast<std::int32_t>(colours_.size());
                colours_.push_back(word);
                counts_.push_back(0);
                // The 17th colour needs code 16, which 4 bits cannot hold, and the 257th moves 8
                // bits to 16. There it ends, as a word has only 65536 values.
                if (colours_.size() > (std::size_t{1} << bits_)) {
                    const unsigned from = bits_, wider = bits_ == 4 ? 8 : 16;
                    Widen(wider);
                    // Widen reaches stored frames only. This one is still being filled, so its
                    // first i codes are converted here and the room for the rest is added after.
                    frame = Recode(frame, i, from, wider);
                    frame.resize(CodeBytes(count, wider));
                }
            }
            lastCode = code;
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
    // Codes are still 4 bits here, widening having waited for a 17th colour, so each already is
    // its colour's place in the palette.
    if (colours_.size() <= 16) {
        std::copy(colours_.begin(), colours_.end(), palette_.begin());
        return true;
    }
    coloursBefore_ = static_cast<std::uint32_t>(colours_.size());
    try {
        Quantizer quantizer;
        if (!quantizer.Choose(colours_, counts_, dither, error)) return false;
        const std::size_t count = std::size_t{width_} * height_;
        std::vector<std::uint8_t> indices;
        std::string failed;
        Rebuild([&](std::vector<std::uint8_t>&& frame) {
            std::vector<std::uint8_t> codes(CodeBytes(count, 4));
            // Rebuild cannot be stopped midway, so after a failure the remaining frames come back
            // blank and the reason is returned once it is done.
            if (!failed.empty() || !quantizer.Remap(frame, bits_, width_, height_, indices, failed)) return codes;
            for (std::size_t i = 0; i < count; ++i) PutCode(codes.data(), i, 4, indices[i] & 15);
            return codes;
        });
        // Only after Rebuild, whose callback still reads the old frames at their old size.
        bits_ = 4;
        if (!failed.empty()) return error = failed, false;
        palette_ = quantizer.Palette();
    } catch (const std::bad_alloc&) {
        error = "the frames do not fit in memory";
        return false;
    }
    return true;
}

// Writes width_ codes to `row`, one byte each.
void FrameCollector::Row(std::size_t n, std::uint32_t y, std::uint8_t* row) const {
    const std::uint8_t* codes = Codes(n).data();
    const std::size_t first = std::size_t{y} * width_;
    if (bits_ != 4) {
        for (std::uint32_t x = 0; x < width_; ++x) row[x] = static_cast<std::uint8_t>(GetCode(codes, first + x, bits_));
        return;
    }
    // Rows follow each other without padding. At width 5, row 1 starts at pixel 5, the high half
    // of byte 2: that pixel is read alone, then bytes 3 and 4 give two each.
    std::uint32_t x = 0;
    for (; x < width_ && (first + x) % 2 != 0; ++x) row[x] = static_cast<std::uint8_t>(GetCode(codes, first + x, 4));
    for (const std::uint8_t* pair = codes + (first + x) / 2; x + 1 < width_; x += 2, ++pair) {
        row[x] = *pair & 15, row[x + 1] = static_cast<std::uint8_t>(*pair >> 4);
    }
    if (x < width_) row[x] = static_cast<std::uint8_t>(GetCode(codes, first + x, 4));
}

// Only widths that leave 7 over a multiple of 8 are restricted: at width 15, columns 8 to 14 must
// be 0 in every row. Going frame by frame lets Codes build each frame once.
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
