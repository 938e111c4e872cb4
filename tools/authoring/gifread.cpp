/*
 * Composes the pictures of a GIF held in memory, running giflib over the bytes twice. ReadGif
 * first lets CountPictures walk the records without decoding them, then opens a second handle with
 * its own read position for ReadRecords, which needs that count to refuse oversized files.
 * ReadRecords draws each image onto one Canvas that lives through the whole file, takes a Snapshot
 * once the image is drawn, and only then applies its disposal for the next one. PaceOf works apart
 * from this, on a list of delays alone.
 */
#include "tools/authoring/gifread.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>

namespace floxa::tool {

namespace {

constexpr std::uint16_t kNotGlobal = 256;  // a canvas pixel that no global colour table entry holds

// giflib's view of the bytes, reached through UserData. `at` never passes the size, which keeps
// the subtraction in ReadSome from wrapping.
struct Source {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

// Near the end it gives fewer bytes than asked, down to 0, and giflib takes a short read as a
// failure. That is how a truncated file comes to light.
int ReadSome(GifFileType* gif, GifByteType* to, int n) {
    auto* source = static_cast<Source*>(gif->UserData);
    const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), source->bytes.size() - source->at);
    std::memcpy(to, source->bytes.data() + source->at, take);
    source->at += take;
    return static_cast<int>(take);
}

// DGifCloseFile also frees the GifFileType, so the unique_ptr must call it rather than delete the
// pointer.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// What a viewer shows: colours, and where each came from the global table, its index there.
struct Canvas {
    std::uint32_t width = 0, height = 0;
    // Both vectors run row by row from the top, one entry a pixel, and must be written together:
    // Snapshot trusts `global` to name the same colour as `colours`.
    std::vector<Rgb> colours;
    std::vector<std::uint16_t> global;

    void Resize(std::uint32_t w, std::uint32_t h) {
        width = w, height = h;
        colours.assign(std::size_t{w} * h, Rgb{0, 0, 0});
        global.assign(std::size_t{w} * h, kNotGlobal);
    }
    // Takes the image's rectangle back to black, cut to the canvas: Top 90 and Height 20 on a
    // canvas 100 high clear rows 90 to 99. Cleared pixels count as not global, so a later picture
    // that leaves one uncovered comes in full colour.
    void Clear(const GifImageDesc& d) {
        for (std::uint32_t y = static_cast<std::uint32_t>(d.Top); y < std::min<std::uint64_t>(height, std::uint64_t(d.Top) + d.Height); ++y) {
            for (std::uint32_t x = static_cast<std::uint32_t>(d.Left); x < std::min<std::uint64_t>(width, std::uint64_t(d.Left) + d.Width); ++x) {
                colours[std::size_t{y} * width + x] = {0, 0, 0};
                global[std::size_t{y} * width + x] = kNotGlobal;
            }
        }
    }
    // Gives indices only if every pixel came from the global table; a single pixel never drawn,
    // cleared or taken from a local table turns the whole picture to three bytes a pixel. An empty
    // `colours` is what marks the full-colour form.
    Picture Snapshot(const ColorMapObject* map) const {
        Picture p;
        p.width = width, p.height = height;
        if (map != nullptr && std::none_of(global.begin(), global.end(), [](std::uint16_t g) { return g == kNotGlobal; })) {
            for (int i = 0; i < map->ColorCount; ++i) p.colours.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
            // Narrowing to bytes loses nothing here, since kNotGlobal, the one value above 255,
            // has just been ruled out.
            p.pixels.assign(global.begin(), global.end());
            return p;
        }
        p.pixels.reserve(colours.size() * 3);
        for (const Rgb& c : colours) p.pixels.insert(p.pixels.end(), {c.red, c.green, c.blue});
        return p;
    }
};

// Rows in the order an interlaced image holds them: every 8th from 0, every 8th from 4, every
// 4th from 2, every 2nd from 1.
std::vector<std::uint32_t> RowOrder(std::uint32_t height, bool interlaced) {
    // Entry k is the row that the k-th decoded line belongs to. Ten interlaced rows come as 0, 8,
    // 4, 2, 6, 1, 3, 5, 7, 9.
    std::vector<std::uint32_t> rows;
    if (!interlaced) {
        for (std::uint32_t y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    static constexpr std::uint32_t kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (std::uint32_t y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
    }
    return rows;
}

// giflib leaves some failures without a code of their own, which it has no words for.
std::string Reason(int code) {
    const char* words = GifErrorString(code);
    return std::string("does not decode as GIF: ") + (words != nullptr ? words : "it is cut short or damaged");
}

// How many pictures the file holds, their data skipped rather than decoded, so that what cannot
// be held is refused before any of it is made.
bool CountPictures(GifFileType* gif, std::uint64_t& count, std::string& error) {
    count = 0;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return error = Reason(gif->Error), false;
        if (type == TERMINATE_RECORD_TYPE) return true;
        int code = 0;
        GifByteType* block = nullptr;
        if (type == EXTENSION_RECORD_TYPE) {
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) return error = Reason(gif->Error), false;
            // Each record has to be read up to its null block, or the next DGifGetRecordType would
            // start in the middle of its data.
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) return error = Reason(gif->Error), false;
            }
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            ++count;
            if (DGifGetImageDesc(gif) != GIF_OK || DGifGetCode(gif, &code, &block) != GIF_OK) {
                return error = Reason(gif->Error), false;
            }
            while (block != nullptr) {
                if (DGifGetCodeNext(gif, &block) != GIF_OK) return error = Reason(gif->Error), false;
            }
        }
    }
}

bool ReadRecords(GifFileType* gif, std::uint64_t count, GifPictures& out, std::string& error) {
    if (gif->SWidth <= 0 || gif->SHeight <= 0) return error = "has a screen of no pixels", false;
    if (count == 0) return error = "holds no picture", false;
    const std::uint64_t pictureSize = std::uint64_t(gif->SWidth) * std::uint64_t(gif->SHeight);
    // Counts pixels, not bytes. At 1000 x 1000, 4294 pictures pass and 4295 are refused. Both
    // factors are 64-bit, so the product is not cut to 32 bits before the comparison.
    if (count * pictureSize > UINT32_MAX) {
        return error = "holds " + std::to_string(count) + " pictures of " + std::to_string(gif->SWidth) + " x " +
                       std::to_string(gif->SHeight) + ", which pass the 4 GiB a frame store takes",
               false;
    }
    Canvas canvas;
    canvas.Resize(static_cast<std::uint32_t>(gif->SWidth), static_cast<std::uint32_t>(gif->SHeight));
    GraphicsControlBlock control{};
    // No pixel index equals this value. Left at zero, the field would make index 0 transparent in
    // pictures without a control block.
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return error = Reason(gif->Error), false;
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) return error = Reason(gif->Error), false;
            // Settled from the first block, before the loop below replaces it: block[0] is the
            // length and the name follows it.
            const bool looping = code == APPLICATION_EXT_FUNC_CODE && block != nullptr && block[0] == 11 &&
                                 (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 || std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
                DGifExtensionToGCB(block[0], block + 1, &control);
            }
            for (bool first = true; block != nullptr; first = false) {
                // The count is stored low byte first: a block of 3, 1, 44, 1 gives 44 + 256 = 300.
                // If several such blocks occur, the last one holds.
                if (!first && looping && block[0] >= 3 && block[1] == 1) out.repeats = block[2] | block[3] << 8;
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) return error = Reason(gif->Error), false;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) != GIF_OK) return error = Reason(gif->Error), false;
        const GifImageDesc d = gif->Image;
        const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
        if (map == nullptr) return error = "has a picture without a colour table", false;
        const bool global = d.ColorMap == nullptr;
        // Must be copied before any pixel is drawn. Other disposal modes get an empty canvas,
        // which spares them a full copy for each picture.
        const Canvas before = control.DisposalMode == DISPOSE_PREVIOUS ? canvas : Canvas{};
        std::vector<GifPixelType> row(static_cast<std::size_t>(d.Width));
        for (const std::uint32_t y : RowOrder(static_cast<std::uint32_t>(d.Height), d.Interlace)) {
            // Rows below the screen are decoded as well, because all lines come from one
            // compressed stream; skipping one would shift those after it and leave giflib short of
            // the next record.
            if (d.Width > 0 && DGifGetLine(gif, row.data(), d.Width) != GIF_OK) return error = Reason(gif->Error), false;
            const std::uint64_t top = std::uint64_t(d.Top) + y;
            if (top >= canvas.height) continue;
            for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(d.Width); ++x) {
                const std::uint64_t left = std::uint64_t(d.Left) + x;
                const int index = row[x];
                // A transparent pixel keeps both its colour and its global index from beneath.
                // Testing this before the table's size lets a transparent index lie past the end
                // of the table.
                if (left >= canvas.width || index == control.TransparentColor) continue;
                const std::size_t at = static_cast<std::size_t>(top * canvas.width + left);
                // An index past the table shows nothing of it: black, as a transparent pixel on black.
                if (index >= map->ColorCount) {
                    canvas.colours[at] = {0, 0, 0};
                    canvas.global[at] = kNotGlobal;
                    continue;
                }
                canvas.colours[at] = {map->Colors[index].Red, map->Colors[index].Green, map->Colors[index].Blue};
                // A local table makes the pixel not global even if its colour also stands in the
                // global one, as the index would mean something else there.
                canvas.global[at] = global ? static_cast<std::uint16_t>(index) : kNotGlobal;
            }
        }
        // Taken before the disposal, which changes only what the next picture is drawn on.
        out.pictures.push_back(canvas.Snapshot(gif->SColorMap));
        // A picture without a control block has a delay of 0 and so also gets 10; a delay of 2
        // stays 2.
        out.delays.push_back(control.DelayTime < 2 ? 10 : static_cast<std::uint32_t>(control.DelayTime));
        if (control.DisposalMode == DISPOSE_BACKGROUND) canvas.Clear(d);
        if (control.DisposalMode == DISPOSE_PREVIOUS) canvas = before;
        // A control block holds for one picture only. Without this reset, the next picture would
        // inherit its delay, transparency and disposal.
        control = {};
        control.TransparentColor = NO_TRANSPARENT_COLOR;
    }
    return true;
}

}  // namespace

// The size is tested first, since memcmp reads six bytes whatever the span holds.
bool IsGif(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 6 && (std::memcmp(bytes.data(), "GIF87a", 6) == 0 || std::memcmp(bytes.data(), "GIF89a", 6) == 0);
}

// Use `gif` only after true: a failure partway through the second pass can leave the pictures read
// so far in it, while running out of memory empties it.
bool ReadGif(std::span<const std::uint8_t> bytes, GifPictures& gif, std::string& error) {
    gif = {};
    if (!IsGif(bytes)) return error = "is not a GIF file", false;
    // Declared before the handles, so that they outlive them: giflib keeps pointers to both.
    Source counting{bytes}, source{bytes};
    int code = 0;
    std::unique_ptr<GifFileType, GifCloser> first(DGifOpen(&counting, ReadSome, &code));
    if (first == nullptr) return error = Reason(code), false;
    std::uint64_t count = 0;
    if (!CountPictures(first.get(), count, error)) return false;
    std::unique_ptr<GifFileType, GifCloser> file(DGifOpen(&source, ReadSome, &code));
    if (file == nullptr) return error = Reason(code), false;
    try {
        return ReadRecords(file.get(), count, gif, error);
    } catch (const std::bad_alloc&) {
        gif = {};
        return error = "its pictures do not fit in memory", false;
    }
}

// Delays come in hundredths of a second and leave in milliseconds. No delays at all give a pace of
// zeros.
GifPace PaceOf(std::span<const std::uint32_t> delays) {
    std::map<std::uint32_t, std::uint32_t> count;
    for (const std::uint32_t d : delays) ++count[d];
    GifPace pace;
    if (count.empty()) return pace;
    std::uint32_t most = 0;
    for (const auto& [delay, n] : count) {
        // The map runs from the shortest delay up, so the strict comparison keeps the shortest of
        // those that tie: 10, 10, 4, 4 gives 40 ms.
        if (n > most) most = n, pace.commonMs = delay * 10;
    }
    pace.shortestMs = count.begin()->first * 10;
    pace.longestMs = count.rbegin()->first * 10;
    // Adding 8, half of 17 rounded down, makes the division round to the nearest unit: 100 ms
    // gives 108 / 17 = 6, and 40 ms gives 48 / 17 = 2.
    pace.wait = std::min<std::uint32_t>(65535, (pace.commonMs + 8) / 17);
    return pace;
}

}  // namespace floxa::tool
