/*
 * Parses a sprite file's bytes into an AsepriteFile: its size, layers, palette, tags, frame
 * durations and a sorted list of cels for each frame. ReadAseprite walks the frames and their
 * chunks and hands a bounded Fields cursor to the reader for the chunk's type. Pixels are neither
 * copied nor inflated here: a cel records where its data lies in the input, so those bytes are
 * needed again to draw it. Layer chunks have to come before the cels that name them, and a linked
 * cel can name only an earlier frame. The readers throw Refusal, which ReadAseprite turns into
 * false and a reason.
 */
#include "tools/authoring/aseprite.h"

#include <zlib.h>

#include <algorithm>
#include <new>

#include "anim/frames.h"

namespace floxa::tool {

namespace {

constexpr std::uint16_t kMagic = 0xA5E0, kFrameMagic = 0xF1FA;
constexpr std::uint16_t kLayer = 0x2004, kCel = 0x2005, kTags = 0x2018, kPalette = 0x2019, kOldPalette = 0x0004,
                        kOlderPalette = 0x0011;
// Bits of a layer's flags word, tested in LayerStack::Add.
constexpr std::uint16_t kVisible = 1, kBackground = 8, kReference = 64;

// Little-endian fields one after another; a read past the end leaves `ok` false and gives 0.
struct Fields {
    // The whole file; `at` and `end` are offsets into it, so a position can be stored as a file
    // offset. Whoever sets `end` must keep it within `bytes`, since reads are checked against
    // `end` alone.
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0, end = 0;
    bool ok = true;
    // Once false, `ok` stays false, so a reader can take several fields and test it once. `at <=
    // end` comes first because the unsigned `end - at` would wrap otherwise.
    bool Has(std::size_t n) { return ok = ok && at <= end && end - at >= n; }
    std::uint32_t Get(int n) {
        if (!Has(static_cast<std::size_t>(n))) return 0;
        std::uint32_t v = 0;
        // The bytes 0x34 0x12 give 0x1234.
        for (int i = 0; i < n; ++i) v |= std::uint32_t{bytes[at + i]} << (8 * i);
        at += static_cast<std::size_t>(n);
        return v;
    }
    std::uint8_t U8() { return static_cast<std::uint8_t>(Get(1)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Get(2)); }
    std::uint32_t U32() { return Get(4); }
    std::int16_t S16() { return static_cast<std::int16_t>(Get(2)); }
    void Skip(std::size_t n) {
        if (Has(n)) at += n;
    }
    // A 16-bit length, then that many bytes. An empty result may be a real empty name or a failed
    // read; only `ok` tells them apart.
    std::string Text() {
        const std::size_t n = U16();
        if (!Has(n)) return {};
        std::string s(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        return s;
    }
};

// The reason starts with a verb, so that it reads on after a file's name.
struct Refusal {
    std::string reason;
};

// The layers as a stack of groups: a layer shows only where every group above it shows, and a
// group's opacity (where the file says it counts) weighs on all it holds.
struct LayerStack {
    std::vector<AsepriteLayer> above;
    void Add(Fields& f, bool opacityValid, bool groupOpacityValid, AsepriteFile& file) {
        const std::uint16_t flags = f.U16(), type = f.U16(), level = f.U16();
        f.Skip(4);
        const std::uint16_t blend = f.U16();
        // The byte is consumed either way, to keep the later fields in place; where the file does
        // not vouch for it, the layer counts as opaque.
        const std::uint8_t opacity = opacityValid ? f.U8() : (f.Skip(1), 255);
        f.Skip(3);
        const std::string name = f.Text();
        if (!f.ok) throw Refusal{"has a layer cut short"};
        // The level is the nesting depth: a layer at level 1 keeps the outermost group and drops
        // deeper ones, level 0 drops them all. A level deeper than the stack keeps it whole.
        above.resize(std::min<std::size_t>(level, above.size()));
        AsepriteLayer layer;
        layer.image = type != 1;
        // Reference layers count as hidden, so their cels are left out and their blend mode is not
        // checked.
        layer.visible = (flags & kVisible) != 0 && (flags & kReference) == 0 &&
                        std::all_of(above.begin(), above.end(), [](const AsepriteLayer& g) { return g.visible; });
        layer.opacity = type == 1 && !groupOpacityValid ? 255 : opacity;
        for (const AsepriteLayer& g : above) layer.opacity = static_cast<std::uint8_t>(layer.opacity * g.opacity / 255);
        if (layer.visible && blend != 0 && (type != 1 || groupOpacityValid)) {
            throw Refusal{"has layer \"" + name + "\" in blend mode " + std::to_string(blend) +
                          "; pack flattens normal layers only (make it normal, or hide it)"};
        }
        if (layer.visible && type == 2) throw Refusal{"has layer \"" + name + "\", a tilemap, which pack does not draw"};
        layer.background = (flags & kBackground) != 0;
        if (type == 1) above.push_back(layer);
        // Groups and hidden layers are stored too, because cels name a layer by its place in this
        // list.
        file.layers.push_back(layer);
    }
};

void ReadCel(Fields& f, std::size_t frame, std::size_t end, AsepriteFile& file, std::uint32_t pixelBytes) {
    AsepriteCel cel;
    cel.layer = f.U16();
    cel.x = f.S16(), cel.y = f.S16();
    cel.opacity = f.U8();
    const std::uint16_t type = f.U16();
    const std::int16_t z = f.S16();
    f.Skip(5);
    if (!f.ok) throw Refusal{"has a cel cut short"};
    if (cel.layer >= file.layers.size()) throw Refusal{"has a cel on layer " + std::to_string(cel.layer) + ", which it does not have"};
    const AsepriteLayer& layer = file.layers[cel.layer];
    // Leaves before the type is looked at, so a cel of an unsupported type on a hidden layer does
    // not refuse the file.
    if (!layer.visible || !layer.image) return;
    cel.order = static_cast<std::int32_t>(cel.layer) + z;
    cel.z = z;
    if (type == 1) {
        const std::uint16_t link = f.U16();
        if (!f.ok || link >= frame) throw Refusal{"has a linked cel naming frame " + std::to_string(link) + ", not one before it"};
        // The earlier frame's cels are already resolved, so a link to a linked cel works as well.
        // The copy keeps position, opacity and data offset but takes this cel's own stacking; if
        // that frame has no cel on the layer, nothing is added.
        for (const AsepriteCel& earlier : file.cels[link]) {
            if (earlier.layer == cel.layer) {
                AsepriteCel linked = earlier;
                linked.order = cel.order, linked.z = cel.z;
                file.cels[frame].push_back(linked);
            }
        }
        return;
    }
    if (type == 3) throw Refusal{"has a tilemap cel, which pack does not draw"};
    if (type != 0 && type != 2) throw Refusal{"has a cel of type " + std::to_string(type) + ", which pack does not know"};
    cel.width = f.U16(), cel.height = f.U16();
    if (!f.ok) throw Refusal{"has a cel cut short"};
    cel.at = f.at;
    cel.compressed = type == 2;
    // Widened to 64 bits, since two 16-bit sides times 4 bytes can pass 32 bits. A 16 x 16 cel at
    // 32 bits takes 1024 bytes.
    const std::uint64_t size = std::uint64_t{cel.width} * cel.height * pixelBytes;
    const std::size_t data = end - f.at;
    if (!cel.compressed && size > data) throw Refusal{"has a cel whose pixels run past its chunk"};
    // Deflate packs at best 1032 to 1: a cel claiming more is refused before it is inflated.
    if (cel.compressed && size > std::uint64_t{data} * 1032 + 64) throw Refusal{"has a cel claiming more pixels than its data can hold"};
    // Compressed data is taken to the chunk's end; raw data is cut to the exact pixel size,
    // leaving out trailing bytes.
    cel.bytes = static_cast<std::uint32_t>(cel.compressed ? data : size);
    file.cels[frame].push_back(cel);
}

void ReadPalette(Fields& f, AsepriteFile& file) {
    const std::uint32_t size = f.U32(), first = f.U32(), last = f.U32();
    f.Skip(8);
    // With last < size <= 256, the loop below stays inside the palette and cannot wrap.
    if (!f.ok || size > 256 || first > last || last >= size) throw Refusal{"has a palette of entries past 256"};
    // Entries outside first..last keep what an earlier palette chunk gave them; newly added ones
    // are black.
    file.palette.resize(size, Rgb{0, 0, 0});
    for (std::uint32_t i = first; i <= last; ++i) {
        const std::uint16_t flags = f.U16();
        file.palette[i] = {f.U8(), f.U8(), f.U8()};
        f.Skip(1);
        // The entry's name is read only to step over it.
        if (flags & 1) f.Text();
    }
    if (!f.ok) throw Refusal{"has a palette cut short"};
}

void ReadOldPalette(Fields& f, AsepriteFile& file, bool sixBits) {
    file.palette.assign(256, Rgb{0, 0, 0});
    std::size_t at = 0;
    for (std::uint16_t packets = f.U16(); packets > 0 && f.ok; --packets) {
        // A packet's first byte is a skip counted from where the previous packet ended, not from
        // entry 0.
        at += f.U8();
        std::size_t count = f.U8();
        // One byte cannot hold 256, so 0 stands for it.
        count = count == 0 ? 256 : count;
        for (std::size_t i = 0; i < count && f.ok; ++i, ++at) {
            // Six-bit levels are stretched to eight: 63 becomes 255 and 32 becomes 129. The cap
            // holds bytes above 63 at 255.
            const auto level = [&](std::uint8_t v) { return static_cast<std::uint8_t>(sixBits ? std::min(255, v * 255 / 63) : v); };
            const Rgb c{level(f.U8()), level(f.U8()), level(f.U8())};
            // Colours past the last entry are still read, to stay in step, but dropped.
            if (at < 256) file.palette[at] = c;
        }
    }
    if (!f.ok) throw Refusal{"has a palette cut short"};
}

void ReadTags(Fields& f, AsepriteFile& file, std::size_t frames) {
    static const char* const kDirections[] = {"forward", "reverse", "pingpong", "pingpong_reverse"};
    const std::uint16_t count = f.U16();
    f.Skip(8);
    for (std::uint16_t t = 0; t < count && f.ok; ++t) {
        SheetTag tag;
        tag.from = f.U16(), tag.to = f.U16();
        const std::uint8_t direction = f.U8();
        f.Skip(2 + 6 + 3 + 1);
        tag.name = f.Text();
        if (!f.ok) break;
        // Both ends are inclusive, so in a file of 4 frames the largest `to` is 3.
        if (tag.from > tag.to || tag.to >= frames) throw Refusal{"has tag \"" + tag.name + "\" naming frames it does not have"};
        if (direction > 3) throw Refusal{"has tag \"" + tag.name + "\" playing in a way pack does not know"};
        tag.direction = kDirections[direction];
        file.tags.push_back(std::move(tag));
    }
    if (!f.ok) throw Refusal{"has tags cut short"};
}

}  // namespace

// A quick look at the magic number only; ReadAseprite can still refuse the file.
bool IsAseprite(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 6 && (bytes[4] | bytes[5] << 8) == kMagic;
}

bool ReadAseprite(std::span<const std::uint8_t> bytes, AsepriteFile& file, std::string& error) {
    file = {};
    try {
        // The cursor ends at the 128-byte header or at the end of a shorter file, whichever comes
        // first.
        Fields h{bytes, 0, std::min<std::size_t>(bytes.size(), 128)};
        h.U32();
        if (h.U16() != kMagic || bytes.size() < 128) throw Refusal{"is not an Aseprite file"};
        const std::uint16_t frames = h.U16();
        file.width = h.U16(), file.height = h.U16(), file.depth = h.U16();
        const std::uint32_t flags = h.U32();
        h.Skip(2 + 8);
        file.transparent = h.U8();
        if (file.width == 0 || file.height == 0 || frames == 0) throw Refusal{"holds no pixels or no frames"};
        if (file.depth != 8 && file.depth != 16 && file.depth != 32) throw Refusal{"has pixels of " + std::to_string(file.depth) + " bits, which Aseprite does not write"};
        if (2 * std::uint64_t{file.height} * RowStride(static_cast<std::uint16_t>(file.width)) > UINT32_MAX) {
            throw Refusal{"is " + std::to_string(file.width) + " x " + std::to_string(file.height) +
                          ", of which two frames pass the 4 GiB a frame store takes"};
        }
        const std::uint32_t pixelBytes = file.depth / 8;
        // Declared outside the frame loop, so open groups carry over from chunk to chunk.
        LayerStack stack;
        // Once a new-style palette has been read, old-style ones are ignored and cannot overwrite
        // it.
        bool newPalette = false;
        std::size_t at = 128;
        file.cels.resize(frames);
        for (std::size_t n = 0; n < frames; ++n) {
            Fields f{bytes, at, bytes.size()};
            const std::uint32_t size = f.U32();
            // The 16 bytes are the frame's own header. `at` never passes the file's end, so the
            // subtraction cannot wrap.
            if (f.U16() != kFrameMagic || size < 16 || size > bytes.size() - at) throw Refusal{"has frame " + std::to_string(n) + " cut short or damaged"};
            const std::uint16_t oldChunks = f.U16(), duration = f.U16();
            f.Skip(2);
            const std::uint32_t newChunks = f.U32();
            file.durationsMs.push_back(duration == 0 ? 100 : duration);
            const std::size_t end = at + size;
            // The 32-bit count wins unless it is 0; then the 16-bit one is used.
            const std::uint32_t chunks = newChunks != 0 ? newChunks : oldChunks;
            for (std::uint32_t c = 0; c < chunks; ++c) {
                Fields k{bytes, f.at, end};
                const std::uint32_t length = k.U32();
                const std::uint16_t type = k.U16();
                if (!k.ok || length < 6 || length > end - f.at) throw Refusal{"has a chunk of frame " + std::to_string(n) + " cut short"};
                // Narrowed from the frame to this chunk, so a reader cannot run into the next one.
                k.end = f.at + length;
                if (type == kLayer) stack.Add(k, (flags & 1) != 0, (flags & 2) != 0, file);
                if (type == kCel) ReadCel(k, n, k.end, file, pixelBytes);
                if (type == kPalette) ReadPalette(k, file), newPalette = true;
                if ((type == kOldPalette || type == kOlderPalette) && !newPalette) ReadOldPalette(k, file, type == kOlderPalette);
                if (type == kTags) ReadTags(k, file, frames);
                // Moves by the stated length, however much the reader took, which also steps over
                // chunk types not handled here.
                f.at += length;
            }
            // On equal order the lower z goes first: layer 2 with z 0 precedes layer 1 with z 1,
            // both of order 2.
            std::stable_sort(file.cels[n].begin(), file.cels[n].end(), [](const AsepriteCel& a, const AsepriteCel& b) {
                return a.order != b.order ? a.order < b.order : a.z < b.z;
            });
            at = end;
        }
        if (file.depth == 8 && file.palette.empty()) throw Refusal{"is indexed but has no palette"};
    } catch (const Refusal& r) {
        // A refused file leaves nothing half-read behind for the caller.
        file = {};
        return error = r.reason, false;
    } catch (const std::bad_alloc&) {
        file = {};
        return error = "does not fit in memory", false;
    }
    return true;
}

}  // namespace floxa::tool
