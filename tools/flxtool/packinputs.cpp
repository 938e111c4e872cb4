// pack's pictures: PNG frames, one animated GIF, or a sprite sheet.
#include "tools/flxtool/pack.h"

#include <algorithm>
#include <fstream>

#include "anim/frames.h"
#include "tools/authoring/gifread.h"
#include "tools/authoring/spritesheet.h"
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

std::string Ms(std::uint32_t ms) { return std::to_string(ms) + " ms"; }

// A GIF's pace and loop where the command line leaves them: the most common delay as the wait,
// and a GIF that stops after its last round holds its last picture, as a viewer leaves it.
void TakeGifTiming(const std::string& name, const GifPictures& gif, PackOptions& options,
                   std::vector<std::string>& notes) {
    const auto count = static_cast<std::uint32_t>(gif.pictures.size());
    if (!options.waitGiven) {
        const GifPace pace = PaceOf(gif.delays);
        options.wait = pace.wait;
        if (pace.shortestMs != pace.longestMs) {
            notes.push_back(name + ": delays from " + Ms(pace.shortestMs) + " to " + Ms(pace.longestMs) +
                            " differ; wait " + std::to_string(pace.wait) + " (" + Ms(17 * pace.wait) +
                            ") from the most common, " + Ms(pace.commonMs));
        }
    }
    if (!options.sequence.empty()) return;
    const std::uint64_t plays = gif.repeats ? (*gif.repeats == 0 ? 0 : *gif.repeats + std::uint64_t{1}) : 1;
    const bool holds = plays != 0 && plays * count <= 65535;
    for (std::uint64_t round = 0; round < (holds ? plays : 1); ++round) {
        for (std::uint32_t n = 0; n < count; ++n) options.sequence.push_back(n);
    }
    if (holds && !options.loopStartGiven) {
        options.loopStart = static_cast<std::uint32_t>(options.sequence.size() - 1);
        notes.push_back(name + ": plays " + (plays == 1 ? "once" : std::to_string(plays) + " times") +
                        ", then the animation stays on its last picture");
    } else if (plays != 0) {
        notes.push_back(name + ": plays " + std::to_string(plays) + " times, more than a sequence holds; the animation loops for ever");
    }
}

// When the input is one GIF or a sheet, its pictures; `imported` stays false for PNG frames.
Outcome ReadImport(PackOptions& options, std::vector<Picture>& pictures, std::vector<std::string>& notes,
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
        if (!any) return std::nullopt;
    } else if (options.frames.size() != 1) {
        return Failure{"--sheet", "takes one picture, the sheet; " + std::to_string(options.frames.size()) + " given"};
    }
    const std::string& path = options.frames.front();
    FileBytes bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes, error)) return Failure{path, error};
    if (!sheet) {
        GifPictures gif;
        if (!ReadGif(bytes, gif, error)) return Failure{path, error};
        TakeGifTiming(path, gif, options, notes);  // and the sequence: the frames count pictures, not files
        pictures = std::move(gif.pictures);
        imported = true;
        return std::nullopt;
    }
    PngHeader header;
    Picture whole;
    if (!ReadPngHeader(bytes, header, error) || !DecodePng(bytes, whole, error)) return Failure{path, error};
    bytes = {};
    if (!CutSheet(whole, options.sheetWidth, options.sheetHeight, pictures, error)) return Failure{path, error};
    if (options.sequence.empty()) {
        for (std::uint32_t n = 0; n < pictures.size(); ++n) options.sequence.push_back(n);
    }
    notes.push_back(path + ": " + std::to_string(pictures.size()) + " frames of " + std::to_string(options.sheetWidth) +
                    " x " + std::to_string(options.sheetHeight) + ", " + std::to_string(whole.width / options.sheetWidth) +
                    " to a row");
    imported = true;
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

std::uint64_t FrameBytes(const PngHeader& size) {
    return std::uint64_t{size.height} * RowStride(static_cast<std::uint16_t>(size.width));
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
    const std::uint64_t frame = FrameBytes(size);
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

Outcome ReadPictures(const PackOptions& options, std::vector<Picture>& pictures) {
    Progress progress("reading the frames", options.frames.size());
    for (const std::string& path : options.frames) {
        progress.Show(pictures.size());
        FileBytes bytes;
        std::string error;
        Picture picture;
        if (!ReadWholeFile(path, bytes, error) || !DecodePng(bytes, picture, error)) return Failure{path, error};
        pictures.push_back(std::move(picture));
    }
    return std::nullopt;
}

}  // namespace

std::string StoreTooLarge(std::uint64_t bytes) {
    return "a frame store of " + std::to_string(bytes) + " bytes passes the 4 GiB the programs take";
}

Outcome ReadInputs(PackOptions& options, std::vector<Picture>& pictures, std::vector<std::string>& notes) {
    bool imported = false;
    if (const Outcome failed = ReadImport(options, pictures, notes, imported)) return failed;
    if (imported) return std::nullopt;
    PngHeader picture;
    if (const Outcome failed = ReadPictureHeaders(options, picture)) return failed;
    if (const Outcome failed = StoreCanFit(options, picture)) return failed;
    return ReadPictures(options, pictures);
}

}  // namespace floxa::tool
