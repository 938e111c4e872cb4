// pack's pictures: PNG frames, one animated GIF, or a sprite sheet.
#include "tools/flxtool/pack.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "anim/frames.h"
#include "tools/authoring/gifread.h"
#include "tools/authoring/aseprite.h"
#include "tools/authoring/sheetdata.h"
#include "tools/authoring/spritesheet.h"
#include "tools/authoring/timing.h"
#include "tools/io/outputfile.h"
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

// A sprite editor's file or its exported data, by their names' endings.
bool FromEditor(const std::string& name) {
    return EndsWithIgnoringCase(name, ".json") || EndsWithIgnoringCase(name, ".aseprite") ||
           EndsWithIgnoringCase(name, ".ase");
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
        const bool data = options.frames.size() == 1 && FromEditor(options.frames.front());
        if (!any && !data) {
            if (!options.loopTag.empty()) return Failure{"--loop-tag", "goes with an Aseprite file or a sprite sheet's data, SHEET.json"};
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
        if (!options.loopTag.empty()) return Failure{"--loop-tag", "goes with an Aseprite file or a sprite sheet's data, SHEET.json"};
        return ReadSheet(path, bytes, options, frames, notes);
    }
    if (!IsGif(bytes)) {
        if (!LooksLikeJson(bytes) && !IsAseprite(bytes)) {
            return Failure{path, "is neither a GIF, nor an Aseprite file, nor a sprite sheet's data (JSON)"};
        }
        return ReadEditorExport(path, bytes, options, frames, notes);
    }
    if (!options.loopTag.empty()) return Failure{"--loop-tag", "goes with an Aseprite file or a sprite sheet's data, SHEET.json"};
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


std::uint64_t FrameBytes(std::uint32_t width, std::uint32_t height) {
    return std::uint64_t{height} * RowStride(static_cast<std::uint16_t>(width));
}


Outcome TakePicture(const PackOptions& options, const Picture& picture, std::optional<FrameCollector>& frames) {
    if (!frames) frames.emplace(picture.width, picture.height);
    std::string error;
    if (!frames->Add(picture, error)) return Failure{options.out, error};
    const std::uint64_t store = std::max<std::uint64_t>(2, frames->Different()) * FrameBytes(picture.width, picture.height);
    if (store > UINT32_MAX) return Failure{options.out, StoreTooLarge(store)};
    return std::nullopt;
}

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
