// The one canvas pack's GIF reader composes every picture on, as a viewer shows it, at two bytes
// a pixel. Internal to gifread.cpp. Linux-only (giflib).
#pragma once

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "tools/authoring/pngread.h"

namespace floxa::tool::gif {

// A canvas cell: an index into the global colour table (below 256), 256 + n for the n-th other
// colour met, or black (nothing drawn there, or an index past its table).
constexpr std::uint16_t kBlack = 0xFFFF;
constexpr std::size_t kMostOthers = kBlack - 256;

// What a viewer shows, at two bytes a pixel: the one canvas every picture is drawn on.
struct Canvas {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint16_t> cells;
    std::vector<Rgb> others;
    std::unordered_map<std::uint32_t, std::uint16_t> otherOf;
    std::vector<std::uint16_t> saved;  // what a picture to be undone drew over, its rectangle's rows

    void Resize(std::uint32_t w, std::uint32_t h) {
        width = w, height = h;
        cells.assign(std::size_t{w} * h, kBlack);
    }
    // The cell of a colour that is not the global table's; false when more colours are on the
    // canvas at once than cells can name.
    bool Other(const Rgb& c, std::uint16_t& cell) {
        const std::uint32_t key = std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
        if (const auto found = otherOf.find(key); found != otherOf.end()) return cell = found->second, true;
        if (others.size() == kMostOthers) Forget();
        if (others.size() == kMostOthers) return false;
        cell = static_cast<std::uint16_t>(256 + others.size());
        others.push_back(c);
        otherOf.emplace(key, cell);
        return true;
    }
    // Colours drawn over everywhere are forgotten, so that a long GIF of local tables keeps room.
    void Forget() {
        std::vector<bool> used(others.size());
        for (const std::vector<std::uint16_t>* v : {&cells, &saved}) {
            for (const std::uint16_t c : *v) {
                if (c >= 256 && c != kBlack) used[c - 256] = true;
            }
        }
        std::vector<std::uint16_t> to(others.size(), kBlack);
        std::vector<Rgb> kept;
        otherOf.clear();
        for (std::size_t n = 0; n < others.size(); ++n) {
            if (!used[n]) continue;
            to[n] = static_cast<std::uint16_t>(256 + kept.size());
            const Rgb& c = others[n];
            otherOf.emplace(std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue, to[n]);
            kept.push_back(c);
        }
        others = std::move(kept);
        for (std::vector<std::uint16_t>* v : {&cells, &saved}) {
            for (std::uint16_t& c : *v) {
                if (c >= 256 && c != kBlack) c = to[c - 256];
            }
        }
    }
    // The rectangle of `d` on the canvas, each side cut to it.
    void Span(const GifImageDesc& d, std::uint32_t& x0, std::uint32_t& x1, std::uint32_t& y0, std::uint32_t& y1) const {
        x0 = static_cast<std::uint32_t>(std::min<std::uint64_t>(width, std::uint64_t(d.Left)));
        x1 = static_cast<std::uint32_t>(std::min<std::uint64_t>(width, std::uint64_t(d.Left) + d.Width));
        y0 = static_cast<std::uint32_t>(std::min<std::uint64_t>(height, std::uint64_t(d.Top)));
        y1 = static_cast<std::uint32_t>(std::min<std::uint64_t>(height, std::uint64_t(d.Top) + d.Height));
    }
    void Clear(const GifImageDesc& d) {
        std::uint32_t x0, x1, y0, y1;
        Span(d, x0, x1, y0, y1);
        for (std::uint32_t y = y0; y < y1; ++y) std::fill_n(&cells[std::size_t{y} * width + x0], x1 - x0, kBlack);
    }
    void Save(const GifImageDesc& d) {
        std::uint32_t x0, x1, y0, y1;
        Span(d, x0, x1, y0, y1);
        saved.clear();
        for (std::uint32_t y = y0; y < y1; ++y) {
            const auto row = cells.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * width + x0);
            saved.insert(saved.end(), row, row + (x1 - x0));
        }
    }
    void Restore(const GifImageDesc& d) {
        std::uint32_t x0, x1, y0, y1;
        Span(d, x0, x1, y0, y1);
        for (std::uint32_t y = y0; y < y1; ++y) {
            std::copy_n(saved.begin() + static_cast<std::ptrdiff_t>(std::size_t{y - y0} * (x1 - x0)), x1 - x0,
                        cells.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * width + x0));
        }
        saved.clear();
    }
    void Snapshot(const ColorMapObject* map, Picture& p) const {
        p = {};
        p.width = width, p.height = height;
        const bool global = map != nullptr && std::none_of(cells.begin(), cells.end(), [](std::uint16_t c) { return c >= 256; });
        if (global) {
            for (int i = 0; i < map->ColorCount; ++i) p.colours.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
            p.pixels.assign(cells.begin(), cells.end());
            return;
        }
        p.pixels.resize(cells.size() * 3);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const std::uint16_t c = cells[i];
            Rgb rgb{0, 0, 0};
            if (c < 256 && map != nullptr && c < map->ColorCount) {
                rgb = {map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue};
            } else if (c >= 256 && c != kBlack) {
                rgb = others[c - 256];
            }
            p.pixels[3 * i] = rgb.red, p.pixels[3 * i + 1] = rgb.green, p.pixels[3 * i + 2] = rgb.blue;
        }
    }
};

}  // namespace floxa::tool::gif
