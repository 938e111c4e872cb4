// Seeds for the pack-input fuzzer, all made by our own code: PNG pictures of every colour type and
// depth pack meets, in pairs, and sound files of several layouts, with damaged copies of each.
#include <cstdio>
#include <string>

#include "tests/support/pngbytes.h"
#include "tools/io/indexedpng.h"

namespace {

using namespace floxa;

std::vector<std::uint8_t> Wav(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits, std::size_t frames) {
    std::vector<std::uint8_t> h;
    auto le = [&](std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i) h.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) h.push_back(static_cast<std::uint8_t>(t[i]));
    };
    const std::uint32_t block = channels * bits / 8, bytes = static_cast<std::uint32_t>(frames * block);
    tag("RIFF"), le(36 + bytes, 4), tag("WAVE"), tag("fmt "), le(16, 4), le(1, 2), le(channels, 2), le(rate, 4);
    le(rate * block, 4), le(block, 2), le(bits, 2), tag("data"), le(bytes, 4);
    for (std::uint32_t i = 0; i < bytes; ++i) h.push_back(static_cast<std::uint8_t>(i * 37));
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string dir = argv[1];
    int n = 0;
    bool ok = true;
    auto save = [&](std::uint8_t kind, const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b = {}) {
        std::vector<std::uint8_t> bytes = {kind};
        if (kind == 0) bytes.push_back(static_cast<std::uint8_t>((a.size() + 15) / 16));
        bytes.insert(bytes.end(), a.begin(), a.end());
        bytes.resize(kind == 0 ? 2 + (a.size() + 15) / 16 * 16 : bytes.size(), 0);
        bytes.insert(bytes.end(), b.begin(), b.end());
        char name[32];
        std::snprintf(name, sizeof name, "/seed%03d", n++);
        ok &= test::WritePng(dir + name, bytes);
    };
    struct Shape {
        std::uint8_t depth, type;
    };
    const Shape shapes[] = {{1, 3}, {2, 3}, {4, 3}, {8, 3}, {8, 0}, {16, 0}, {8, 2}, {8, 4}, {8, 6}, {16, 6}};
    const std::vector<std::uint8_t> palette = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    for (const Shape& s : shapes) {
        for (const std::uint32_t width : {1u, 7u, 9u}) {
            const test::PngShape shape{width, 3, s.depth, s.type, s.type == 3 ? palette : std::vector<std::uint8_t>{}};
            auto picture = [&](int seed) {
                return test::PngOfRows(shape, [&](std::uint32_t y, std::span<std::uint8_t> row) {
                    for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>((i + y) * seed);
                });
            };
            save(0, picture(1), picture(3));
            auto damaged = picture(1);
            damaged.resize(damaged.size() - 14);  // no IEND, and a CRC short
            save(0, damaged);
        }
    }
    // The tool's own writer, as frames --png writes pictures for pack to read back.
    const std::vector<Rgb> colours = {{0, 0, 0}, {255, 255, 255}, {10, 200, 30}};
    const std::vector<std::uint8_t> pixels = {0, 1, 2, 1, 0, 2};
    save(0, tool::EncodeIndexedPng(3, 2, colours, pixels), tool::EncodeIndexedPng(3, 2, colours, pixels));
    for (const std::uint16_t channels : {1, 2}) {
        for (const std::uint16_t bits : {8, 16, 24}) {
            for (const std::uint32_t rate : {4000u, 11025u, 44100u}) save(1, Wav(rate, channels, bits, 40));
        }
    }
    auto cut = Wav(8000, 1, 16, 40);
    cut.resize(50);
    save(1, cut);
    // GIFs written byte by byte: a 2 x 1 screen of two colours looping for ever, a picture of
    // pixels 0 and 1 (clear, 0, 1, end in 3-bit codes), then one of its right pixel, see-through
    // 0 and interlaced, with a local table and disposal to the background.
    const std::vector<std::uint8_t> head = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                                            0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
    const std::vector<std::uint8_t> first = {0x21, 0xF9, 4, 0, 20, 0, 0, 0, 0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0x44, 0x0A, 0};
    const std::vector<std::uint8_t> second = {0x21, 0xF9, 4, 0x09, 5, 0, 0, 0, 0x2C, 1, 0, 0, 0, 1, 0, 1, 0, 0xC0,
                                              9, 9, 9, 200, 100, 50, 2, 2, 0x4C, 0x01, 0};
    std::vector<std::uint8_t> gif = head;
    gif.insert(gif.end(), first.begin(), first.end());
    save(255, gif);
    gif.insert(gif.end(), second.begin(), second.end());
    gif.push_back(0x3B);
    save(255, gif);
    // A sprite editor's data in both forms, as Aseprite writes them.
    const std::string frame = R"({"frame": {"x": 2, "y": 0, "w": 1, "h": 2}, "rotated": false, "trimmed": true, )"
                              R"("spriteSourceSize": {"x": 1, "y": 0, "w": 1, "h": 2}, "sourceSize": {"w": 2, "h": 2}, "duration": 120})";
    const std::string meta = R"(, "meta": {"image": "walk.png", "size": {"w": 4, "h": 2}, "frameTags": [)"
                             R"({"name": "loop", "from": 0, "to": 1, "direction": "pingpong"}]}})";
    for (const std::string& json : {R"({"frames": [)" + frame + ", " + frame + "]" + meta,
                                    R"({"frames": {"a 0.ase": )" + frame + R"(, "a 1.ase": )" + frame + "}" + meta}) {
        save(253, std::vector<std::uint8_t>(json.begin(), json.end()));
    }
    // An Aseprite file laid out as its makers publish it: a 2 x 1 indexed sprite of one frame with
    // a palette of two entries, one layer and one raw cel.
    std::vector<std::uint8_t> ase(128, 0);
    const auto le = [&](std::vector<std::uint8_t>& v, std::uint32_t x, int n) {
        for (int i = 0; i < n; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
    };
    const auto set = [&](std::size_t at, std::uint32_t x, int n) {
        for (int i = 0; i < n; ++i) ase[at + i] = static_cast<std::uint8_t>(x >> (8 * i));
    };
    set(4, 0xA5E0, 2), set(6, 1, 2), set(8, 2, 2), set(10, 1, 2), set(12, 8, 2), set(14, 1, 4);
    std::vector<std::uint8_t> entries, layer, cel;
    le(entries, 2, 4), le(entries, 0, 4), le(entries, 1, 4), entries.resize(20, 0);
    entries.insert(entries.end(), {0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255});
    le(layer, 1, 2), layer.resize(12, 0), layer.push_back(255), layer.resize(16, 0), le(layer, 1, 2), layer.push_back('a');
    cel.resize(7, 0), cel[6] = 255, cel.resize(16, 0), le(cel, 2, 2), le(cel, 1, 2), cel.insert(cel.end(), {1, 0});
    std::vector<std::uint8_t> chunks;
    for (const auto& [type, body] : {std::pair{0x2019u, entries}, {0x2004u, layer}, {0x2005u, cel}}) {
        le(chunks, static_cast<std::uint32_t>(6 + body.size()), 4), le(chunks, type, 2);
        chunks.insert(chunks.end(), body.begin(), body.end());
    }
    le(ase, static_cast<std::uint32_t>(16 + chunks.size()), 4), le(ase, 0xF1FA, 2), le(ase, 3, 2), le(ase, 100, 2);
    le(ase, 0, 2), le(ase, 3, 4);
    ase.insert(ase.end(), chunks.begin(), chunks.end());
    set(0, static_cast<std::uint32_t>(ase.size()), 4);
    save(252, ase);
    return ok ? 0 : 1;
}
