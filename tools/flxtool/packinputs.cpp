// pack's pictures: PNG frames, one animated GIF, or a sprite sheet.
#include "tools/flxtool/pack.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "anim/frames.h"
#include "tools/authoring/gifread.h"
#include "tools/authoring/sheetdata.h"
#include "tools/authoring/spritesheet.h"
#include "tools/authoring/timing.h"
#include "tools/io/progress.h"
#include "tools/io/readfile.h"

namespace floxa::tool {

namespace {

// Only the first bytes are read: the frames may be many, and large.
bool StartsAsGif(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::uint8_t start[6] = {};
    in.read(reinterpret_cast<char*>(start), sizeof start);
    return in && IsGif(start);
}

bool EndsInJson(const std::string& name) {
    std::string end = name.size() >= 5 ? name.substr(name.size() - 5) : "";
    for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".json";
}

std::string Ms(std::uint32_t ms) { return std::to_string(ms) + " ms"; }

// What pack says of pictures' times it kept by repeating entries, or could not keep.
void NoteTiming(const std::string& name, const PictureTiming& timing, std::uint32_t shortest, std::uint32_t longest,
                std::vector<std::string>& notes) {
    if (!timing.exact) {
        notes.push_back(name + ": its times need more entries than a sequence holds; wait " + std::to_string(timing.wait) +
                        " (" + Ms(17 * timing.wait) + "), the nearest that fits, keeps each picture within " +
                        Ms(timing.worstMs) + " of its delay");
    } else if (shortest != longest) {
        notes.push_back(name + ": delays from " + Ms(shortest) + " to " + Ms(longest) + "; wait " + std::to_string(timing.wait) +
                        " (" + Ms(17 * timing.wait) + "), each picture's entry repeated to last its own time");
    }
}

// The pictures' own times and loop where the command line leaves them: each picture's entry
// repeated to last its delay at one wait, and an animation that stops after its last round holds
// its last picture, as a viewer leaves it. `plays` 0: for ever.
void TakeTiming(const std::string& name, std::span<const std::uint32_t> delaysMs, std::uint64_t plays,
                PackOptions& options, std::vector<std::string>& notes) {
    const auto count = static_cast<std::uint32_t>(delaysMs.size());
    const auto [shortest, longest] = std::minmax_element(delaysMs.begin(), delaysMs.end());
    const bool differ = *shortest != *longest;
    if (!options.sequence.empty()) {
        // The command line's own entries: one wait, the one nearest the most common delay.
        if (options.waitGiven) return;
        std::vector<std::uint32_t> hundredths;
        for (const std::uint32_t ms : delaysMs) hundredths.push_back(std::max<std::uint32_t>(1, (ms + 5) / 10));
        const GifPace pace = PaceOf(hundredths);
        options.wait = pace.wait;
        if (differ) {
            notes.push_back(name + ": delays from " + Ms(*shortest) + " to " + Ms(*longest) + " differ; wait " +
                            std::to_string(pace.wait) + " (" + Ms(17 * pace.wait) + ") from the most common, as --sequence " +
                            "gives the entries");
        }
        return;
    }
    std::vector<std::uint32_t> repeats(count, 1);
    bool forever = plays == 0;
    if (!options.waitGiven) {
        PictureTiming timing = TimePictures(delaysMs, forever ? 1 : plays, kMostEntries);
        if (!forever && !timing.exact) {
            // Rounds that would cost the pictures their times loop for ever instead.
            const PictureTiming once = TimePictures(delaysMs, 1, kMostEntries);
            if (once.exact) timing = once, forever = true;
        }
        options.wait = timing.wait;
        repeats = timing.repeats;
        NoteTiming(name, timing, *shortest, *longest, notes);
    }
    std::uint64_t entries = 0;
    for (const std::uint32_t r : repeats) entries += r;
    if (!forever && plays * entries > kMostEntries) {
        forever = true;
        notes.push_back(name + ": plays " + std::to_string(plays) + " times, more than a sequence holds; the animation loops for ever");
    }
    for (std::uint64_t round = 0; round < (forever ? 1 : plays); ++round) {
        for (std::uint32_t n = 0; n < count; ++n) options.sequence.insert(options.sequence.end(), repeats[n], n);
    }
    if (!forever && !options.loopStartGiven) {
        options.loopStart = static_cast<std::uint32_t>(options.sequence.size() - 1);
        notes.push_back(name + ": plays " + (plays == 1 ? "once" : std::to_string(plays) + " times") +
                        ", then the animation stays on its last picture");
    }
}

std::uint64_t FrameBytes(std::uint32_t width, std::uint32_t height) {
    return std::uint64_t{height} * RowStride(static_cast<std::uint16_t>(width));
}

// Each picture into the frames as it is read: what the store cannot hold is refused as soon as
// the different frames pass it, before more is held.
Outcome TakePicture(const PackOptions& options, const Picture& picture, std::optional<FrameCollector>& frames) {
    if (!frames) frames.emplace(picture.width, picture.height);
    std::string error;
    if (!frames->Add(picture, error)) return Failure{options.out, error};
    const std::uint64_t store = std::max<std::uint64_t>(2, frames->Different()) * FrameBytes(picture.width, picture.height);
    if (store > UINT32_MAX) return Failure{options.out, StoreTooLarge(store)};
    return std::nullopt;
}

// A sheet's cells, counted from its header before anything is decoded, and only those that the
// sequence names cut out of it: the sequence is then in the order the cells were taken.
Outcome ReadSheet(const std::string& path, std::span<const std::uint8_t> bytes, PackOptions& options,
                  std::optional<FrameCollector>& frames, std::vector<std::string>& notes) {
    PngHeader header;
    std::string error;
    std::uint64_t count = 0;
    if (!ReadPngHeader(bytes, header, error) ||
        !CountCells(header.width, header.height, options.sheetWidth, options.sheetHeight, count, error)) {
        return Failure{path, error};
    }
    const std::string cells = std::to_string(count) + (count == 1 ? " frame of " : " frames of ") + std::to_string(options.sheetWidth) + " x " +
                              std::to_string(options.sheetHeight);
    if (options.sequence.empty()) {
        if (count > kMostEntries) {
            return Failure{path, "holds " + cells + ", more than the " + std::to_string(kMostEntries) +
                                     " a sequence holds; give --sequence to choose among them"};
        }
        for (std::uint32_t n = 0; n < count; ++n) options.sequence.push_back(n);
    }
    std::vector<std::uint32_t> named = options.sequence;
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    if (named.back() >= count) {
        return Failure{"--sequence", "entry " + std::to_string(named.back()) + " names no frame (" + std::to_string(count) +
                                         " given, numbered from 0)"};
    }
    Picture whole, cell;
    if (!DecodePng(bytes, whole, error)) return Failure{path, error};
    for (const std::uint32_t n : named) {
        CutCell(whole, options.sheetWidth, options.sheetHeight, n, cell);
        if (const Outcome failed = TakePicture(options, cell, frames)) return failed;
    }
    for (std::uint32_t& entry : options.sequence) {
        entry = static_cast<std::uint32_t>(std::lower_bound(named.begin(), named.end(), entry) - named.begin());
    }
    notes.push_back(path + ": " + cells + ", " + std::to_string(header.width / options.sheetWidth) + " to a row");
    return std::nullopt;
}

// The cell of a sprite editor's sheet, in a frame of the sprite's size: a trimmed cell is laid at
// its place on black, as it would show over nothing.
void CutDataCell(const Picture& sheet, const SheetData& data, const SheetCell& cell, Picture& out) {
    out = {};
    out.width = data.width, out.height = data.height;
    const bool whole = cell.width == data.width && cell.height == data.height;
    const bool mapped = !sheet.colours.empty() && whole;
    if (mapped) out.colours = sheet.colours;
    const std::size_t in = sheet.colours.empty() ? 3 : 1, to = mapped ? 1 : 3;
    out.pixels.assign(std::size_t{data.width} * data.height * to, 0);
    for (std::uint32_t y = 0; y < cell.height; ++y) {
        for (std::uint32_t x = 0; x < cell.width; ++x) {
            const std::size_t from = (std::size_t{cell.y + y} * sheet.width + cell.x + x) * in;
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

// A sprite editor's export: the data names the sheet beside it, each frame's place and time, and
// the tag whose run loops (--loop-tag, else the one named "loop"; with none all frames loop).
// Only the frames that play are cut, one at a time.
Outcome ReadSheetJson(const std::string& path, std::span<const std::uint8_t> bytes, PackOptions& options,
                      std::optional<FrameCollector>& frames, std::vector<std::string>& notes) {
    SheetData data;
    std::string error;
    if (!ReadSheetData(bytes, data, error)) return Failure{path, error};
    // The data come from anywhere: the sheet they name is read from beside them, or below.
    const std::filesystem::path image(data.image);
    if (image.is_absolute() || std::any_of(image.begin(), image.end(), [](const auto& part) { return part == ".."; })) {
        return Failure{path, "names its sheet " + data.image + " outside its own folder; pack reads a sheet beside its data or below it"};
    }
    const std::string sheetPath = (std::filesystem::path(path).parent_path() / image).string();
    FileBytes sheetBytes;
    PngHeader header;
    if (!ReadWholeFile(sheetPath, sheetBytes, error) || !ReadPngHeader(sheetBytes, header, error)) return Failure{sheetPath, error};
    for (std::size_t n = 0; n < data.cells.size(); ++n) {
        const SheetCell& c = data.cells[n];
        if (std::uint64_t{c.x} + c.width > header.width || std::uint64_t{c.y} + c.height > header.height) {
            return Failure{path, "frame " + std::to_string(n) + " lies outside its sheet of " + std::to_string(header.width) +
                                     " x " + std::to_string(header.height)};
        }
    }
    const SheetTag* loop = nullptr;
    const std::string wanted = options.loopTag.empty() ? "loop" : options.loopTag;
    for (const SheetTag& tag : data.tags) {
        if (tag.name == wanted && loop == nullptr) loop = &tag;
    }
    if (loop == nullptr && !options.loopTag.empty()) {
        std::string names;
        for (const SheetTag& tag : data.tags) names += (names.empty() ? "" : ", ") + tag.name;
        return Failure{"--loop-tag", path + " has no tag named " + options.loopTag +
                                         (names.empty() ? " (it has no tags)" : " (its tags: " + names + ")")};
    }
    // The frames in playing order: those before the loop's run once, then its run.
    const auto count = static_cast<std::uint32_t>(data.cells.size());
    std::vector<std::uint32_t> entries = options.sequence;
    std::size_t loopEntry = 0;
    const bool given = !entries.empty();
    if (!given) {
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
    std::vector<std::uint32_t> named = entries;
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    Picture sheet, cell;
    if (!DecodePng(sheetBytes, sheet, error)) return Failure{sheetPath, error};
    sheetBytes = {};
    for (const std::uint32_t n : named) {
        CutDataCell(sheet, data, data.cells[n], cell);
        if (const Outcome failed = TakePicture(options, cell, frames)) return failed;
    }
    const auto picture = [&](std::uint32_t e) {
        return static_cast<std::uint32_t>(std::lower_bound(named.begin(), named.end(), e) - named.begin());
    };
    std::vector<std::uint32_t> delays;
    for (const std::uint32_t e : entries) delays.push_back(data.cells[e].durationMs);
    const auto [shortest, longest] = std::minmax_element(delays.begin(), delays.end());
    options.sequence.clear();
    if (given) {
        // The command line's own entries: one wait, nearest the most common duration.
        for (const std::uint32_t e : entries) options.sequence.push_back(picture(e));
        if (!options.waitGiven) {
            std::vector<std::uint32_t> hundredths;
            for (const std::uint32_t ms : delays) hundredths.push_back(std::max<std::uint32_t>(1, (ms + 5) / 10));
            options.wait = PaceOf(hundredths).wait;
        }
    } else {
        PictureTiming timing;
        timing.repeats.assign(entries.size(), 1);
        if (!options.waitGiven) {
            timing = TimePictures(delays, 1, kMostEntries);
            options.wait = timing.wait;
            NoteTiming(path, timing, *shortest, *longest, notes);
        }
        std::uint32_t loopStart = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i < loopEntry) loopStart += timing.repeats[i];
            options.sequence.insert(options.sequence.end(), timing.repeats[i], picture(entries[i]));
        }
        if (!options.loopStartGiven) options.loopStart = loopStart;
    }
    std::string said = path + ": " + std::to_string(count) + (count == 1 ? " frame of " : " frames of ") +
                       std::to_string(data.width) + " x " + std::to_string(data.height) + " on " + sheetPath;
    if (loop != nullptr && !given) {
        said += ", looping from frame " + std::to_string(loop->from) + " (tag " + loop->name + ")";
        if (loop->to + 1 < count) said += "; frames " + std::to_string(loop->to + 1) + " and on come after it and are left out";
    }
    notes.insert(notes.begin(), said);
    return std::nullopt;
}

// When the input is one GIF or a sheet, its pictures; `imported` stays false for PNG frames.
Outcome ReadImport(PackOptions& options, std::optional<FrameCollector>& frames, std::vector<std::string>& notes,
                   bool& imported) {
    imported = false;
    const bool sheet = options.sheetWidth != 0;
    if (!sheet) {
        // A GIF is taken alone; among PNG frames it is named as what it is.
        bool any = false;
        for (const std::string& path : options.frames) {
            any = any || StartsAsGif(path);
            if (any && options.frames.size() > 1) {
                return Failure{path, "is a GIF; pack takes one GIF alone, in place of PNG frames"};
            }
        }
        const bool data = options.frames.size() == 1 && EndsInJson(options.frames.front());
        if (!any && !data) {
            if (!options.loopTag.empty()) return Failure{"--loop-tag", "goes with the data of a sprite sheet, SHEET.json"};
            return std::nullopt;
        }
    } else if (options.frames.size() != 1) {
        return Failure{"--sheet", "takes one picture, the sheet; " + std::to_string(options.frames.size()) + " given"};
    }
    const std::string& path = options.frames.front();
    FileBytes bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes, error)) return Failure{path, error};
    imported = true;
    options.sequenceFrom = options.sequence.empty() ? path : "";
    if (sheet) {
        if (!options.loopTag.empty()) return Failure{"--loop-tag", "goes with the data of a sprite sheet, SHEET.json"};
        return ReadSheet(path, bytes, options, frames, notes);
    }
    if (!IsGif(bytes)) {
        if (!LooksLikeJson(bytes)) return Failure{path, "is neither a sprite sheet's data (JSON) nor a GIF"};
        return ReadSheetJson(path, bytes, options, frames, notes);
    }
    if (!options.loopTag.empty()) return Failure{"--loop-tag", "goes with the data of a sprite sheet, SHEET.json"};
    GifPictures gif;
    Outcome stopped;
    const bool read = ReadGif(bytes, gif, [&](const Picture& picture, std::string&) {
        stopped = TakePicture(options, picture, frames);
        return !stopped;
    }, error);
    if (stopped) return stopped;
    if (!read) return Failure{path, error};
    // The sequence too: its entries count pictures, not files.
    std::vector<std::uint32_t> delaysMs;
    for (const std::uint32_t d : gif.delays) delaysMs.push_back(10 * d);
    const std::uint64_t plays = gif.repeats ? (*gif.repeats == 0 ? 0 : *gif.repeats + std::uint64_t{1}) : 1;
    TakeTiming(path, delaysMs, plays, options, notes);
    return std::nullopt;
}

// Every picture's header, before any is decoded: one that cannot be a frame, or pictures whose
// frames cannot fit in a store, are refused at the cost of reading their first bytes.
Outcome ReadPictureHeaders(const PackOptions& options, PngHeader& size) {
    for (const std::string& path : options.frames) {
        FileBytes bytes;
        std::string error;
        PngHeader header;
        if (!ReadWholeFile(path, bytes, error) || !ReadPngHeader(bytes, header, error)) return Failure{path, error};
        if (&path == &options.frames.front()) {
            size = header;
        } else if (header.width != size.width || header.height != size.height) {
            return Failure{path, "is " + std::to_string(header.width) + " x " + std::to_string(header.height) + ", not " +
                                  std::to_string(size.width) + " x " + std::to_string(size.height) + " as " +
                                  options.frames[0] + " is"};
        }
    }
    return std::nullopt;
}


// The stored frame count: one more than the largest frame the sequence names, at least 2.
std::uint32_t StoredCount(const PackOptions& options, const std::vector<std::uint32_t>& frameOf) {
    std::uint32_t count = 2;
    const auto name = [&](std::uint32_t entry) {
        if (entry < frameOf.size()) count = std::max(count, frameOf[entry] + 1);
    };
    if (options.sequence.empty()) {
        for (std::uint32_t n = 0; n < frameOf.size(); ++n) name(n);
    }
    for (const std::uint32_t entry : options.sequence) name(entry);
    return count;
}

// Whether the frames can fit in one store, told before they are held together. Pictures that
// might fit are decoded one at a time and only told apart, so that what cannot be stored costs
// the memory of one picture.
Outcome StoreCanFit(const PackOptions& options, const PngHeader& size) {
    const std::uint64_t frame = FrameBytes(size.width, size.height);
    if (2 * frame > UINT32_MAX) return Failure{options.out, StoreTooLarge(2 * frame)};
    std::vector<std::uint32_t> most(options.frames.size());
    for (std::uint32_t n = 0; n < most.size(); ++n) most[n] = n;
    if (StoredCount(options, most) * frame <= UINT32_MAX) return std::nullopt;
    FrameDigests digests;
    for (const std::string& path : options.frames) {
        FileBytes bytes;
        std::string error;
        Picture picture;
        if (!ReadWholeFile(path, bytes, error) || !DecodePng(bytes, picture, error)) return Failure{path, error};
        digests.Add(picture);
    }
    const std::vector<std::uint32_t> frameOf = digests.FrameOf();
    if (frameOf.empty()) return std::nullopt;  // the quantizer decides; the store is measured after it
    const std::uint64_t store = StoredCount(options, frameOf) * frame;
    if (store > UINT32_MAX) return Failure{options.out, StoreTooLarge(store)};
    return std::nullopt;
}

Outcome ReadPictures(const PackOptions& options, std::optional<FrameCollector>& frames) {
    Progress progress("reading the frames", options.frames.size());
    for (std::size_t n = 0; n < options.frames.size(); ++n) {
        progress.Show(n);
        const std::string& path = options.frames[n];
        FileBytes bytes;
        std::string error;
        Picture picture;
        if (!ReadWholeFile(path, bytes, error) || !DecodePng(bytes, picture, error)) return Failure{path, error};
        bytes = {};
        if (const Outcome failed = TakePicture(options, picture, frames)) return failed;
    }
    return std::nullopt;
}

}  // namespace

std::string StoreTooLarge(std::uint64_t bytes) {
    return "a frame store of " + std::to_string(bytes) + " bytes passes the 4 GiB the programs take";
}

Outcome ReadInputs(PackOptions& options, std::optional<FrameCollector>& frames, std::vector<std::string>& notes) {
    bool imported = false;
    if (const Outcome failed = ReadImport(options, frames, notes, imported)) return failed;
    if (imported) return std::nullopt;
    PngHeader picture;
    if (const Outcome failed = ReadPictureHeaders(options, picture)) return failed;
    if (const Outcome failed = StoreCanFit(options, picture)) return failed;
    return ReadPictures(options, frames);
}

}  // namespace floxa::tool
