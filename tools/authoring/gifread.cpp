/*
 * Turns the bytes of an animated GIF into composed pictures by walking the file twice with giflib.
 * ReadGif first runs CountPictures over one handle, which steps through the records without
 * decoding pixels. It then opens a second handle for ReadRecords, which draws each picture on one
 * Canvas, hands a snapshot to the caller's sink and applies the disposal before the next. The
 * count ties the walks together, as it tells the second where a missing trailer is allowed. PaceOf
 * stands apart and sums up the delays that the reading gathered.
 */
#include "tools/authoring/gifread.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <unordered_map>

#include "anim/frames.h"
#include "tools/authoring/gifcanvas.h"

namespace floxa::tool {

namespace {

using gif::Canvas;
using gif::kBlack;
using gif::kMostOthers;

// giflib's view of the input: the bytes are borrowed and must outlive the handle, and `at` counts
// those already handed over. Each handle needs a Source of its own, as reading moves it forward.
struct Source {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

// Gives fewer bytes than asked at the end of the input, and 0 once it is used up; giflib takes a
// short count as a failed read, so nothing past the span is touched.
int ReadSome(GifFileType* gif, GifByteType* to, int n) {
    auto* source = static_cast<Source*>(gif->UserData);
    const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), source->bytes.size() - source->at);
    std::memcpy(to, source->bytes.data() + source->at, take);
    source->at += take;
    return static_cast<int>(take);
}

// The file ends where a record would begin: its trailer is missing, which browsers forgive.
bool EndsHere(GifFileType* gif) {
    const auto* source = static_cast<const Source*>(gif->UserData);
    return source->at == source->bytes.size();
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Rows in the order an interlaced image holds them: every 8th from 0, every 8th from 4, every
// 4th from 2, every 2nd from 1.
std::vector<std::uint32_t> RowOrder(std::uint32_t height, bool interlaced) {
    std::vector<std::uint32_t> rows;
    if (!interlaced) {
        for (std::uint32_t y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    // Height 10 gives 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. A pass whose start is past the
    // height adds nothing, so every row comes exactly once.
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

// giflib reads a picture's first code size with its description and takes no more than 8 bits,
// as the format has them; browsers take up to 11. That reason is said in words of its own.
std::string DescriptionReason(GifFileType* gif) {
    const auto* source = static_cast<const Source*>(gif->UserData);
    // A file cut short fails with the same code but leaves `at` at the end, so bytes must remain
    // for the last one read to be blamed as the code size.
    if (gif->Error == D_GIF_ERR_READ_FAILED && source->at > 0 && source->at < source->bytes.size()) {
        const std::uint8_t bits = source->bytes[source->at - 1];
        if (bits > 8 && bits < 12) {
            return "has a picture whose codes start at " + std::to_string(bits) +
                   " bits, more than the 8 of the format, which pack's GIF reader keeps to";
        }
    }
    return Reason(gif->Error);
}

// giflib keeps a record of every picture's description, grown by one at each, which an allocator
// that copies on growing (AddressSanitizer's, musl's) makes cost the square of their count: each
// is forgotten once read, as nothing here asks for it again.
void ForgetDescriptions(GifFileType* gif) {
    GifFreeSavedImages(gif);
    // giflib puts the next record at this index in a list it starts afresh, so the count must go
    // back to 0 along with the freeing.
    gif->ImageCount = 0;
}

// How many pictures the file holds, their data skipped rather than decoded, so that a damaged
// file is refused before any picture is made.
bool CountPictures(GifFileType* gif, std::uint64_t& count, std::string& error) {
    // Must step over records just as ReadRecords does, since its count decides where that walk may
    // stop. A file that ends before its first picture still gets giflib's error.
    count = 0;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (count > 0 && EndsHere(gif)) return true;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return error = Reason(gif->Error), false;
        if (type == TERMINATE_RECORD_TYPE) return true;
        int code = 0;
        GifByteType* block = nullptr;
        if (type == EXTENSION_RECORD_TYPE) {
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) return error = Reason(gif->Error), false;
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) return error = Reason(gif->Error), false;
            }
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            ++count;
            if (DGifGetImageDesc(gif) != GIF_OK) return error = DescriptionReason(gif), false;
            ForgetDescriptions(gif);
            // Takes the compressed blocks raw until a null one ends them. Damage inside the codes
            // therefore shows only in ReadRecords, when earlier pictures may already have gone to
            // the sink.
            if (DGifGetCode(gif, &code, &block) != GIF_OK) return error = Reason(gif->Error), false;
            while (block != nullptr) {
                if (DGifGetCodeNext(gif, &block) != GIF_OK) return error = Reason(gif->Error), false;
            }
        }
    }
}

// Composes and hands on the pictures, with `out` gaining a delay for each one the sink accepts.
// The screen's limits are checked before the canvas is sized, so a huge claimed screen costs no
// memory. On false, `error` holds the reason and `out` keeps the delays gathered so far.
bool ReadRecords(GifFileType* gif, std::uint64_t count, GifPictures& out, const PictureSink& take,
                 const GifLimits& limits, std::string& error) {
    if (gif->SWidth <= 0 || gif->SHeight <= 0) return error = "has a screen of no pixels", false;
    if (count == 0) return error = "holds no picture", false;
    const std::string screen = std::to_string(gif->SWidth) + " x " + std::to_string(gif->SHeight);
    // Every picture is composed at the screen's size, and a file holds at least two frames.
    const std::uint64_t frame = std::uint64_t(gif->SHeight) * RowStride(static_cast<std::uint16_t>(gif->SWidth));
    if (2 * frame > UINT32_MAX) {
        return error = "has a screen of " + screen + ", of which two frames pass the 4 GiB a frame store takes", false;
    }
    if (std::uint64_t(gif->SWidth) * std::uint64_t(gif->SHeight) > limits.mostScreenPixels) {
        return error = "has a screen of " + screen + ", more than " + std::to_string(limits.mostScreenPixels) + " pixels", false;
    }
    Canvas canvas;
    canvas.Resize(static_cast<std::uint32_t>(gif->SWidth), static_cast<std::uint32_t>(gif->SHeight));
    Picture picture;
    GraphicsControlBlock control{};
    // Zeroed, the block would name index 0 as transparent; this value matches no index.
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    for (std::uint64_t shown = 0;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (shown == count && EndsHere(gif)) break;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return error = Reason(gif->Error), false;
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) return error = Reason(gif->Error), false;
            // Settled before the loop below, which moves `block` on to later sub-blocks while the
            // identifier is only in the first. block[0] is a sub-block's length and its data
            // starts at block[1].
            const bool looping = code == APPLICATION_EXT_FUNC_CODE && block != nullptr && block[0] == 11 &&
                                 (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 || std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
                DGifExtensionToGCB(block[0], block + 1, &control);
            }
            for (bool first = true; block != nullptr; first = false) {
                // The count is low byte first: a sub-block 3, 1, 44, 1 gives 44 + 256 = 300. The
                // first block is passed over, being the identifier.
                if (!first && looping && block[0] >= 3 && block[1] == 1) out.repeats = block[2] | block[3] << 8;
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) return error = Reason(gif->Error), false;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) != GIF_OK) return error = DescriptionReason(gif), false;
        ForgetDescriptions(gif);
        ++shown;
        // The colour table here is giflib's own copy, not the record just freed, and lasts until
        // the next description is read.
        const GifImageDesc d = gif->Image;
        const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
        if (map == nullptr) return error = "has a picture without a colour table", false;
        const bool global = d.ColorMap == nullptr;
        // Has to come before any pixel is drawn, so that Restore below can bring back what lay
        // beneath.
        if (control.DisposalMode == DISPOSE_PREVIOUS) canvas.Save(d);
        // The table's colours as cells, once for the picture rather than once a pixel.
        std::vector<std::uint16_t> cellOf(static_cast<std::size_t>(map->ColorCount));
        for (int i = 0; i < map->ColorCount; ++i) {
            const Rgb c{map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue};
            // Pixels of the global table keep their index as the cell. Colours of a picture's own
            // table go through canvas.Other, even where the global table has the same colour, and
            // that is what can run out.
            if (global) {
                cellOf[i] = static_cast<std::uint16_t>(i);
            } else if (!canvas.Other(c, cellOf[i])) {
                return error = "shows more than " + std::to_string(kMostOthers) + " colours at once", false;
            }
        }
        std::vector<GifPixelType> row(static_cast<std::size_t>(d.Width));
        for (const std::uint32_t y : RowOrder(static_cast<std::uint32_t>(d.Height), d.Interlace)) {
            // Every row is decoded, even one below the screen, because the rows share one code
            // stream and skipping a read would shift all that follow.
            if (d.Width > 0 && DGifGetLine(gif, row.data(), d.Width) != GIF_OK) return error = Reason(gif->Error), false;
            const std::uint64_t top = std::uint64_t(d.Top) + y;
            if (top >= canvas.height) continue;
            for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(d.Width); ++x) {
                const std::uint64_t left = std::uint64_t(d.Left) + x;
                const int index = row[x];
                if (left >= canvas.width || index == control.TransparentColor) continue;
                // An index past the table shows nothing of it: black, as a transparent pixel on black.
                canvas.cells[static_cast<std::size_t>(top * canvas.width + left)] = index < map->ColorCount ? cellOf[index] : kBlack;
            }
        }
        // The snapshot comes before the disposal, which changes only what the next picture is
        // drawn over.
        canvas.Snapshot(gif->SColorMap, picture);
        if (!take(picture, error)) return false;
        out.delays.push_back(control.DelayTime < 2 ? 10 : static_cast<std::uint32_t>(control.DelayTime));
        if (control.DisposalMode == DISPOSE_BACKGROUND) canvas.Clear(d);
        if (control.DisposalMode == DISPOSE_PREVIOUS) canvas.Restore(d);
        // A graphics control counts for one picture only; without this reset the next would
        // inherit its delay, disposal and transparent index.
        control = {};
        control.TransparentColor = NO_TRANSPARENT_COLOR;
    }
    return true;
}

}  // namespace

bool IsGif(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 6 && (std::memcmp(bytes.data(), "GIF87a", 6) == 0 || std::memcmp(bytes.data(), "GIF89a", 6) == 0);
}

bool ReadGif(std::span<const std::uint8_t> bytes, GifPictures& gif, const PictureSink& take, std::string& error,
             const GifLimits& limits) {
    gif = {};
    if (!IsGif(bytes)) return error = "is not a GIF file", false;
    // Two positions over the same bytes, as giflib reads forward only and the second walk starts
    // again from the header.
    Source counting{bytes}, source{bytes};
    int code = 0;
    std::unique_ptr<GifFileType, GifCloser> first(DGifOpen(&counting, ReadSome, &code));
    if (first == nullptr) return error = Reason(code), false;
    std::uint64_t count = 0;
    if (!CountPictures(first.get(), count, error)) return false;
    std::unique_ptr<GifFileType, GifCloser> file(DGifOpen(&source, ReadSome, &code));
    if (file == nullptr) return error = Reason(code), false;
    try {
        // The sink runs inside this try as well, so an allocation that fails while it stores a
        // picture is reported the same way.
        return ReadRecords(file.get(), count, gif, take, limits, error);
    } catch (const std::bad_alloc&) {
        gif = {};
        return error = "its pictures do not fit in memory", false;
    }
}

bool ReadGif(std::span<const std::uint8_t> bytes, GifPictures& gif, std::string& error) {
    // Gathered aside because the other overload resets `gif`, and moved in whatever the result:
    // after a failure the caller finds the pictures composed before it.
    std::vector<Picture> pictures;
    const bool read = ReadGif(bytes, gif, [&](const Picture& p, std::string&) {
        pictures.push_back(p);
        return true;
    }, error);
    gif.pictures = std::move(pictures);
    return read;
}

// Counts each delay in an ordered map, so the first and last keys are the shortest and longest. No
// delays give a pace of zeros.
GifPace PaceOf(std::span<const std::uint32_t> delays) {
    std::map<std::uint32_t, std::uint32_t> count;
    for (const std::uint32_t d : delays) ++count[d];
    GifPace pace;
    if (count.empty()) return pace;
    std::uint32_t most = 0;
    for (const auto& [delay, n] : count) {
        // Strictly more, with delays in rising order, so a tie stays with the shorter: 4, 4, 10,
        // 10 gives 40 ms.
        if (n > most) most = n, pace.commonMs = delay * 10;
    }
    pace.shortestMs = count.begin()->first * 10;
    pace.longestMs = count.rbegin()->first * 10;
    // Adding 8, half of 17 rounded down, rounds to the nearest unit: 100 ms gives 108 / 17 = 6,
    // and 40 ms gives 48 / 17 = 2.
    pace.wait = std::min<std::uint32_t>(65535, (pace.commonMs + 8) / 17);
    return pace;
}

}  // namespace floxa::tool
