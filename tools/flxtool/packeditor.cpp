// pack's pictures from a sprite editor: the data it exports beside a sheet (JSON), or its own file.
// Either gives frames of one size with their durations and tags; the tag named loop (or the one
// --loop-tag names) is the looping part.
#include <algorithm>
#include <filesystem>
#include <functional>

#include "tools/authoring/aseprite.h"
#include "tools/authoring/gifread.h"
#include "tools/authoring/sheetdata.h"
#include "tools/authoring/timing.h"
#include "tools/flxtool/pack.h"
#include "tools/io/readfile.h"

namespace floxa::tool {

namespace {

// What an editor's file gives: its frames' times and tags, and each frame on demand.
struct EditorFrames {
    std::uint32_t width = 0, height = 0;
    // One per frame, so its size is also the frame count that entries are checked against.
    std::vector<std::uint32_t> durationsMs;
    std::vector<SheetTag> tags;
    // Follows the frame size in that note directly, so it brings its own leading space; empty when
    // the pictures are in the named file itself.
    std::string from;  // where the pictures come from, for what pack says
    // Fills `picture` with frame n, which must be below the frame count. The readers' functions
    // hold references to their own locals, so it may be called only while the reader that set it
    // is still running.
    std::function<Outcome(std::uint32_t n, Picture& picture)> make;
};

// The frames in playing order (those before the loop's run once, then its run), each taken only
// once and only if it plays, each lasting its duration by repeated entries.
Outcome PlayFrames(const std::string& path, const EditorFrames& editor, PackOptions& options,
                   std::optional<FrameCollector>& frames, std::vector<std::string>& notes) {
    const SheetTag* loop = nullptr;
    const std::string wanted = options.loopTag.empty() ? "loop" : options.loopTag;
    // The first tag of that name wins. A missing "loop" is no error and the whole animation then
    // loops, but a name given with --loop-tag must exist.
    for (const SheetTag& tag : editor.tags) {
        if (tag.name == wanted && loop == nullptr) loop = &tag;
    }
    if (loop == nullptr && !options.loopTag.empty()) {
        std::string names;
        for (const SheetTag& tag : editor.tags) names += (names.empty() ? "" : ", ") + tag.name;
        return Failure{"--loop-tag", path + " has no tag named " + options.loopTag +
                                         (names.empty() ? " (it has no tags)" : " (its tags: " + names + ")")};
    }
    const auto count = static_cast<std::uint32_t>(editor.durationsMs.size());
    std::vector<std::uint32_t> entries = options.sequence;
    std::size_t loopEntry = 0;
    const bool given = !entries.empty();
    if (!given) {
        // Without a loop tag every frame plays once in file order. With one, frames after the tag
        // never enter the list, so they are neither made nor stored.
        for (std::uint32_t n = 0; n < (loop ? loop->from : count); ++n) entries.push_back(n);
        if (loop) {
            loopEntry = entries.size();
            for (const std::uint32_t n : TagFrames(*loop)) entries.push_back(n);
        }
    }
    for (const std::uint32_t e : entries) {
        if (e >= count) {
            return Failure{"--sequence", "entry " + std::to_string(e) + " names no frame (" + std::to_string(count) +
                                             " given, numbered from 0)"};
        }
    }
    // Sorted and without duplicates, so a frame played several times is made once, and its place
    // in this list is the number of the picture handed to the collector.
    std::vector<std::uint32_t> named = entries;
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    Picture picture;
    for (const std::uint32_t n : named) {
        if (const Outcome failed = editor.make(n, picture)) return failed;
        if (const Outcome failed = TakePicture(options, picture, frames)) return failed;
    }
    // Turns a frame number into its place among the pictures taken: entries 5, 2, 5 give `named`
    // 2, 5, and so become 1, 0, 1.
    const auto taken = [&](std::uint32_t e) {
        return static_cast<std::uint32_t>(std::lower_bound(named.begin(), named.end(), e) - named.begin());
    };
    std::vector<std::uint32_t> delays;
    for (const std::uint32_t e : entries) delays.push_back(editor.durationsMs[e]);
    // Both are iterators into `delays`, which must stay unchanged until NoteTiming has read them.
    const auto [shortest, longest] = std::minmax_element(delays.begin(), delays.end());
    options.sequence.clear();
    if (given) {
        // The command line's own entries: one wait, nearest the most common duration.
        for (const std::uint32_t e : entries) options.sequence.push_back(taken(e));
        if (!options.waitGiven) options.wait = CommonWait(delays);
    } else {
        PictureTiming timing;
        // With --wait given these single repeats stand: each entry is shown once at that wait,
        // whatever its frame's duration.
        timing.repeats.assign(entries.size(), 1);
        if (!options.waitGiven) {
            timing = TimePictures(delays, 1, kMostEntries);
            options.wait = timing.wait;
            NoteTiming(path, timing, *shortest, *longest, notes);
        }
        // The loop start counts entries after repeating, not frames. With a loop from frame 2 and
        // repeats 1, 3, 2 for frames 0 to 2, the sequence is 0, 1, 1, 1, 2, 2 and the loop starts
        // at entry 4. Without a loop tag `loopEntry` is 0, so it stays 0.
        std::uint32_t loopStart = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i < loopEntry) loopStart += timing.repeats[i];
            options.sequence.insert(options.sequence.end(), timing.repeats[i], taken(entries[i]));
        }
        if (!options.loopStartGiven) options.loopStart = loopStart;
    }
    std::string said = path + ": " + std::to_string(count) + (count == 1 ? " frame of " : " frames of ") +
                       std::to_string(editor.width) + " x " + std::to_string(editor.height) + editor.from;
    if (loop != nullptr && !given) {
        said += ", looping from frame " + std::to_string(loop->from) + " (tag " + loop->name + ")";
        // `to` is the tag's last frame, itself included: a tag ending at frame 3 of 6 leaves out
        // frames 4 and on.
        if (loop->to + 1 < count) said += "; frames " + std::to_string(loop->to + 1) + " and on come after it and are left out";
    }
    // Put first, so that it comes before what NoteTiming has already added.
    notes.insert(notes.begin(), said);
    return std::nullopt;
}

// The cell of a sprite editor's sheet, in a frame of the sprite's size: a trimmed cell is laid at
// its place on black, as it would show over nothing.
void CutDataCell(const Picture& sheet, const SheetData& data, const SheetCell& cell, Picture& out) {
    // The caller reuses one Picture for all frames, so the last frame's colours and pixels must go
    // first.
    out = {};
    out.width = data.width, out.height = data.height;
    const bool whole = cell.width == data.width && cell.height == data.height;
    // Colour indexes are kept only when the cell fills the frame. A trimmed cell needs black
    // around it, which the sheet's palette may not have, so it is written as RGB.
    const bool mapped = !sheet.colours.empty() && whole;
    if (mapped) out.colours = sheet.colours;
    // Bytes per pixel, in the sheet and in the frame.
    const std::size_t in = sheet.colours.empty() ? 3 : 1, to = mapped ? 1 : 3;
    out.pixels.assign(std::size_t{data.width} * data.height * to, 0);
    for (std::uint32_t y = 0; y < cell.height; ++y) {
        for (std::uint32_t x = 0; x < cell.width; ++x) {
            // Row times width plus column, times bytes per pixel: in an RGB sheet 100 wide, a cell
            // at x 10, y 2 starts at byte (2 * 100 + 10) * 3 = 630. The cell must lie inside the
            // sheet, which ReadSheetJson checks before any frame is cut.
            const std::size_t from = (std::size_t{cell.y + y} * sheet.width + cell.x + x) * in;
            // The same sum in the frame: a cell with left 4 and top 1 in an RGB frame 16 wide
            // starts at byte (1 * 16 + 4) * 3 = 60.
            const std::size_t at = (std::size_t{cell.top + y} * data.width + cell.left + x) * to;
            if (mapped) {
                out.pixels[at] = sheet.pixels[from];
            } else if (in == 1) {
                const Rgb& c = sheet.colours[sheet.pixels[from]];
                out.pixels[at] = c.red, out.pixels[at + 1] = c.green, out.pixels[at + 2] = c.blue;
            } else {
                std::copy_n(&sheet.pixels[from], 3, &out.pixels[at]);
            }
        }
    }
}

// The data come from anywhere: the sheet they name is read from beside them, or below.
Outcome ReadSheetJson(const std::string& path, std::span<const std::uint8_t> bytes, PackOptions& options,
                      std::optional<FrameCollector>& frames, std::vector<std::string>& notes) {
    SheetData data;
    std::string error;
    if (!ReadSheetData(bytes, data, error)) return Failure{path, error};
    const std::filesystem::path image(data.image);
    // Compared part by part, so "art/../walk.png" is refused while a file name that merely
    // contains two dots passes.
    if (image.is_absolute() || std::any_of(image.begin(), image.end(), [](const auto& part) { return part == ".."; })) {
        return Failure{path, "names its sheet " + data.image + " outside its own folder; pack reads a sheet beside its data or below it"};
    }
    // Relative to the data's folder, not the working directory: "art/walk.json" naming "walk.png"
    // reads "art/walk.png".
    const std::string sheetPath = (std::filesystem::path(path).parent_path() / image).string();
    FileBytes sheetBytes;
    PngHeader header;
    if (!ReadWholeFile(sheetPath, sheetBytes, error) || !ReadPngHeader(sheetBytes, header, error)) return Failure{sheetPath, error};
    // Checked against the header, so a cell outside the sheet is refused before the cost of
    // decoding it.
    for (std::size_t n = 0; n < data.cells.size(); ++n) {
        const SheetCell& c = data.cells[n];
        // Summed in 64 bits: in 32, an x of 4294967295 and a width of 2 would wrap to 1 and pass.
        if (std::uint64_t{c.x} + c.width > header.width || std::uint64_t{c.y} + c.height > header.height) {
            return Failure{path, "frame " + std::to_string(n) + " lies outside its sheet of " + std::to_string(header.width) +
                                     " x " + std::to_string(header.height)};
        }
    }
    Picture sheet;
    if (!DecodePng(sheetBytes, sheet, error)) return Failure{sheetPath, error};
    // The encoded file is not needed once decoded, so it is not held beside the pixels while the
    // frames are cut.
    sheetBytes = {};
    EditorFrames editor{data.width, data.height, {}, data.tags, " on " + sheetPath, {}};
    for (const SheetCell& c : data.cells) editor.durationsMs.push_back(c.durationMs);
    // `sheet` and `data` are captured by reference and outlive the call to PlayFrames, which
    // passes only numbers below the count of cells.
    editor.make = [&](std::uint32_t n, Picture& picture) -> Outcome {
        CutDataCell(sheet, data, data.cells[n], picture);
        return std::nullopt;
    };
    return PlayFrames(path, editor, options, frames, notes);
}

Outcome ReadAsepriteFile(const std::string& path, std::span<const std::uint8_t> bytes, PackOptions& options,
                         std::optional<FrameCollector>& frames, std::vector<std::string>& notes) {
    AsepriteFile file;
    std::string error;
    if (!ReadAseprite(bytes, file, error)) return Failure{path, error};
    EditorFrames editor{file.width, file.height, file.durationsMs, file.tags, "", {}};
    // Each frame is composed from the file's bytes when asked for, so `bytes` must stay valid
    // until PlayFrames returns, and frames that do not play are never composed.
    editor.make = [&](std::uint32_t n, Picture& picture) -> Outcome {
        if (!ComposeAseprite(bytes, file, n, picture, error)) return Failure{path, error};
        return std::nullopt;
    };
    return PlayFrames(path, editor, options, frames, notes);
}

}  // namespace

Outcome ReadEditorExport(const std::string& path, std::span<const std::uint8_t> bytes, PackOptions& options,
                         std::optional<FrameCollector>& frames, std::vector<std::string>& notes) {
    // Told by content, not by the name's ending. ReadImport has let through only Aseprite files
    // and what looks like JSON, so the rest is read as sheet data.
    if (IsAseprite(bytes)) return ReadAsepriteFile(path, bytes, options, frames, notes);
    return ReadSheetJson(path, bytes, options, frames, notes);
}

}  // namespace floxa::tool
