// flxtool pack of Aseprite's own files, written here by our own writer from the layout Aseprite's
// makers publish (a 128-byte header, frames of chunks: layers, cels, palette, tags).
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "anim/animfile.h"
#include "tests/native/toolrun.h"

namespace floxa {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::StoredFrame;

struct AseLayer {
    std::string name;
    std::uint16_t flags = 1;  // 1 visible, 8 background
    std::uint16_t type = 0;   // 0 image, 1 group, 2 tilemap
    std::uint16_t level = 0, blend = 0;
    std::uint8_t opacity = 255;
};

struct AseCel {
    std::uint16_t layer = 0;
    std::int16_t x = 0, y = 0;
    std::uint16_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // 1, 2 or 4 bytes a pixel as the sprite's depth
    int link = -1;                     // the frame whose cel on this layer this one is
    bool raw = false;
    std::uint8_t opacity = 255;
};

struct AseTag {
    std::uint16_t from, to;
    std::uint8_t direction;
    std::string name;
};

struct AseSprite {
    std::uint16_t width = 4, height = 2, depth = 8;
    std::uint8_t transparent = 0;
    std::vector<std::array<std::uint8_t, 4>> palette;
    std::vector<AseLayer> layers;
    std::vector<std::uint16_t> durations;
    std::vector<std::vector<AseCel>> cels;  // of each frame
    std::vector<AseTag> tags;
};

class Bytes {
public:
    void Le(std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void Zero(int n) { b.insert(b.end(), static_cast<std::size_t>(n), 0); }
    void Text(const std::string& s) { Le(static_cast<std::uint32_t>(s.size()), 2), b.insert(b.end(), s.begin(), s.end()); }
    void Put(const std::vector<std::uint8_t>& more) { b.insert(b.end(), more.begin(), more.end()); }
    std::vector<std::uint8_t> b;
};

std::vector<std::uint8_t> Chunk(std::uint16_t type, const Bytes& data) {
    Bytes c;
    c.Le(static_cast<std::uint32_t>(6 + data.b.size()), 4), c.Le(type, 2), c.Put(data.b);
    return c.b;
}

std::vector<std::uint8_t> AsepriteBytes(const AseSprite& s) {
    Bytes file;
    file.Zero(4);  // the size, filled in at the end
    file.Le(0xA5E0, 2), file.Le(static_cast<std::uint32_t>(s.durations.size()), 2), file.Le(s.width, 2), file.Le(s.height, 2);
    file.Le(s.depth, 2), file.Le(1, 4), file.Le(100, 2), file.Zero(8), file.b.push_back(s.transparent), file.Zero(3);
    file.Le(static_cast<std::uint32_t>(s.palette.size()), 2), file.b.push_back(1), file.b.push_back(1), file.Zero(4);
    file.Le(16, 2), file.Le(16, 2), file.Zero(84);
    for (std::size_t n = 0; n < s.durations.size(); ++n) {
        std::vector<std::vector<std::uint8_t>> chunks;
        if (n == 0) {
            Bytes p;
            p.Le(static_cast<std::uint32_t>(s.palette.size()), 4), p.Le(0, 4), p.Le(static_cast<std::uint32_t>(s.palette.size() - 1), 4), p.Zero(8);
            for (const auto& c : s.palette) p.Le(0, 2), p.Put({c[0], c[1], c[2], c[3]});
            if (!s.palette.empty()) chunks.push_back(Chunk(0x2019, p));
            for (const AseLayer& l : s.layers) {
                Bytes d;
                d.Le(l.flags, 2), d.Le(l.type, 2), d.Le(l.level, 2), d.Zero(4), d.Le(l.blend, 2), d.b.push_back(l.opacity);
                d.Zero(3), d.Text(l.name);
                if (l.type == 2) d.Le(0, 4);
                chunks.push_back(Chunk(0x2004, d));
            }
            if (!s.tags.empty()) {
                Bytes t;
                t.Le(static_cast<std::uint32_t>(s.tags.size()), 2), t.Zero(8);
                for (const AseTag& tag : s.tags) {
                    t.Le(tag.from, 2), t.Le(tag.to, 2), t.b.push_back(tag.direction), t.Le(0, 2), t.Zero(6), t.Zero(4), t.Text(tag.name);
                }
                chunks.push_back(Chunk(0x2018, t));
            }
        }
        for (const AseCel& cel : s.cels[n]) {
            Bytes c;
            c.Le(cel.layer, 2), c.Le(static_cast<std::uint16_t>(cel.x), 2), c.Le(static_cast<std::uint16_t>(cel.y), 2);
            c.b.push_back(cel.opacity), c.Le(cel.link >= 0 ? 1 : cel.raw ? 0 : 2, 2), c.Le(0, 2), c.Zero(5);
            if (cel.link >= 0) {
                c.Le(static_cast<std::uint32_t>(cel.link), 2);
            } else if (cel.raw) {
                c.Le(cel.width, 2), c.Le(cel.height, 2), c.Put(cel.pixels);
            } else {
                c.Le(cel.width, 2), c.Le(cel.height, 2);
                std::vector<std::uint8_t> packed(compressBound(cel.pixels.size()));
                uLongf size = packed.size();
                EXPECT_EQ(compress(packed.data(), &size, cel.pixels.data(), cel.pixels.size()), Z_OK);
                packed.resize(size);
                c.Put(packed);
            }
            chunks.push_back(Chunk(0x2005, c));
        }
        Bytes frame;
        std::size_t size = 16;
        for (const auto& c : chunks) size += c.size();
        frame.Le(static_cast<std::uint32_t>(size), 4), frame.Le(0xF1FA, 2), frame.Le(static_cast<std::uint32_t>(chunks.size()), 2);
        frame.Le(s.durations[n], 2), frame.Zero(2), frame.Le(static_cast<std::uint32_t>(chunks.size()), 4);
        for (const auto& c : chunks) frame.Put(c);
        file.Put(frame.b);
    }
    const auto total = static_cast<std::uint32_t>(file.b.size());
    for (int i = 0; i < 4; ++i) file.b[i] = static_cast<std::uint8_t>(total >> (8 * i));
    return file.b;
}

class Aseprite : public test::ToolTest {
protected:
    std::vector<std::uint8_t> Block(const std::string& flx, std::uint32_t offset, std::uint32_t length) {
        const auto bytes = ReadBytes(flx);
        return {bytes.begin() + offset, bytes.begin() + offset + length};
    }
    // Frame n of the store, top row first, as indices.
    std::vector<std::uint8_t> Frame(const std::string& flx, int width, int height, std::size_t n) {
        EXPECT_EQ(Tool("frames " + flx + " --raw " + Path("store.raw")).code, 0);
        return StoredFrame(ReadBytes(Path("store.raw")), width, height, n);
    }
};

// An indexed sprite keeps its palette and indices: a background layer, a layer over it drawing
// with see-through index 0 (what shows through is the layer beneath), a hidden layer that shows
// nothing, a linked cel, frames of 100, 300 and 100 ms, and the tag named loop as the loop.
AseSprite IndexedSprite() {
    AseSprite s;
    s.palette = {{0, 0, 0, 0}, {255, 255, 255, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}};
    s.layers = {{"back", 9}, {"figure", 1}, {"notes", 0, 0, 0, 1}};
    s.durations = {100, 300, 100};
    const AseCel back{0, 0, 0, 4, 2, std::vector<std::uint8_t>(8, 1)};
    const AseCel hidden{2, 0, 0, 4, 2, std::vector<std::uint8_t>(8, 3)};
    s.cels = {{back, {1, 1, 0, 2, 1, {2, 0}}, hidden},
              {back, {1, 2, 1, 2, 1, {3, 3}, -1, true}},
              {back, {1, 0, 0, 0, 0, {}, 1}}};  // the figure's cel of frame 1 again
    s.tags = {{1, 2, 0, "loop"}};
    return s;
}

TEST_F(Aseprite, IndexedSpritePacksItsPaletteIndicesTimesAndLoopTag) {
    const std::string file = Write("walk.aseprite", AsepriteBytes(IndexedSprite()));
    const std::string out = Path("out.flx");
    const auto r = Tool("pack -o " + out + " " + file);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), file + ": 3 frames of 4 x 2, looping from frame 1 (tag loop)");
    const AnimationHeader h = ReadHeaderFields(ReadBytes(out));
    EXPECT_EQ(Block(out, h.sequenceOffset, h.sequenceLength), (std::vector<std::uint8_t>{0, 1, 1, 1, 1}));
    EXPECT_EQ(h.loopStart, 1);
    EXPECT_EQ(h.frameWait, 6);
    // The palette as the sprite has it: black, white, red, blue.
    EXPECT_EQ(Block(out, h.paletteOffset, 8), (std::vector<std::uint8_t>{0x00, 0x00, 0xFF, 0xFE, 0x07, 0xC0, 0x00, 0x3E}));
    EXPECT_EQ(Frame(out, 4, 2, 0), (std::vector<std::uint8_t>{1, 2, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(Frame(out, 4, 2, 1), (std::vector<std::uint8_t>{1, 1, 1, 1, 1, 1, 3, 3}));
}

// Layers and cels at part opacity blend as normal layers do, in full colour; the result laid on
// black where nothing is drawn.
TEST_F(Aseprite, PartOpacityBlendsInFullColour) {
    AseSprite s;
    s.width = 2, s.height = 1, s.depth = 32;
    s.layers = {{"sky"}, {"glow", 1, 0, 0, 0, 128}};
    s.durations = {200};
    s.cels = {{{0, 0, 0, 1, 1, {0, 0, 255, 255}}, {1, 0, 0, 2, 1, {255, 0, 0, 255, 255, 0, 0, 255}}}};
    const std::string out = Path("out.flx");
    const auto r = Tool("pack -o " + out + " " + Write("glow.ase", AsepriteBytes(s)));
    ASSERT_EQ(r.code, 0) << r.err;
    const AnimationHeader h = ReadHeaderFields(ReadBytes(out));
    // Red at half over blue (128, 0, 127: red 16, blue 15 of 31), and red at half over nothing
    // (128 over black: red 16).
    EXPECT_EQ(Block(out, h.paletteOffset, 4), (std::vector<std::uint8_t>{0x04, 0x1E, 0x04, 0x00}));
    EXPECT_EQ(h.frameWait, 12);
}

// What could come out wrong is refused in one line: blend modes other than normal, tilemaps, an
// indexed sprite drawing past 16 colours, a damaged file. Hidden layers are not looked at.
TEST_F(Aseprite, WhatCouldComeOutWrongIsRefusedInOneLine) {
    AseSprite blend = IndexedSprite();
    blend.layers[1].blend = 1;
    AseSprite hiddenBlend = IndexedSprite();
    hiddenBlend.layers[2].blend = 3;
    AseSprite tiles = IndexedSprite();
    tiles.layers.push_back({"tiles", 1, 2});
    AseSprite many = IndexedSprite();
    many.palette.resize(20, {9, 9, 9, 255});
    many.cels[0][1].pixels = {17, 0};
    auto cut = AsepriteBytes(IndexedSprite());
    cut.resize(cut.size() - 10);
    const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {
        {AsepriteBytes(blend), "has layer \"figure\" in blend mode 1; pack flattens normal layers only (make it normal, or hide it)"},
        {AsepriteBytes(tiles), "has layer \"tiles\", a tilemap, which pack does not draw"},
        {AsepriteBytes(many), "draws frame 0 with palette entry 17; pack keeps an indexed sprite's palette as it is, which holds "
                              "16 colours (give the sprite 16, or make it RGB to have them quantized)"},
        {cut, "has frame 2 cut short or damaged"},
        {AsepriteBytes(hiddenBlend), ""},
    };
    const std::string out = Path("out.flx");
    for (const auto& [bytes, reason] : cases) {
        fs::remove(out);
        const std::string file = Write("bad.aseprite", bytes);
        const auto r = Tool("pack -o " + out + " " + file);
        if (reason.empty()) {
            EXPECT_EQ(r.code, 0) << r.err;
            continue;
        }
        EXPECT_EQ(r.code, 1) << reason;
        EXPECT_EQ(r.err, "flxtool: " + file + ": " + reason + "\n");
        EXPECT_FALSE(fs::exists(out));
    }
}

}  // namespace
}  // namespace floxa
