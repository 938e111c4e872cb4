// flxtool pack: PNG frames and sound files to an animation file that the programs accept.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "anim/frames.h"
#include "sound/adpcm.h"
#include "tools/flxtool.h"
#include "tools/flxwriter.h"
#include "tools/outputfile.h"
#include "tools/packframes.h"
#include "tools/packimports.h"
#include "tools/packsound.h"

namespace floxa::tool {

namespace {

constexpr const char* kSoundOptions[3] = {"--start-sound", "--loop-sound", "--end-sound"};
constexpr const char* kClipNames[3] = {"start", "loop", "end"};

// Every picture's header, before any is decoded: one that cannot be a frame, or pictures whose
// frames cannot fit in a store, are refused at the cost of reading their first bytes.
bool ReadPictureHeaders(const PackOptions& options, PngHeader& size) {
    for (const std::string& path : options.frames) {
        FileBytes bytes;
        std::string error;
        PngHeader header;
        if (!ReadWholeFile(path, bytes, error) || !ReadPngHeader(bytes, header, error)) return Fail(path, error), false;
        if (&path == &options.frames.front()) {
            size = header;
        } else if (header.width != size.width || header.height != size.height) {
            return Fail(path, "is " + std::to_string(header.width) + " x " + std::to_string(header.height) + ", not " +
                                  std::to_string(size.width) + " x " + std::to_string(size.height) + " as " +
                                  options.frames[0] + " is"),
                   false;
        }
    }
    return true;
}

std::uint64_t FrameBytes(const PngHeader& size) {
    return std::uint64_t{size.height} * RowStride(static_cast<std::uint16_t>(size.width));
}

std::string StoreTooLarge(std::uint64_t bytes) {
    return "a frame store of " + std::to_string(bytes) + " bytes passes the 4 GiB the programs take";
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
bool StoreCanFit(const PackOptions& options, const PngHeader& size) {
    const std::uint64_t frame = FrameBytes(size);
    if (2 * frame > UINT32_MAX) return Fail(options.out, StoreTooLarge(2 * frame)), false;
    std::vector<std::uint32_t> most(options.frames.size());
    for (std::uint32_t n = 0; n < most.size(); ++n) most[n] = n;
    if (StoredCount(options, most) * frame <= UINT32_MAX) return true;
    FrameDigests digests;
    for (const std::string& path : options.frames) {
        FileBytes bytes;
        std::string error;
        Picture picture;
        if (!ReadWholeFile(path, bytes, error) || !DecodePng(bytes, picture, error)) return Fail(path, error), false;
        digests.Add(picture);
    }
    const std::vector<std::uint32_t> frameOf = digests.FrameOf();
    if (frameOf.empty()) return true;  // the quantizer decides; the store is measured after it
    const std::uint64_t store = StoredCount(options, frameOf) * frame;
    if (store > UINT32_MAX) return Fail(options.out, StoreTooLarge(store)), false;
    return true;
}

bool ReadPictures(const PackOptions& options, std::vector<Picture>& pictures) {
    for (const std::string& path : options.frames) {
        FileBytes bytes;
        std::string error;
        Picture picture;
        if (!ReadWholeFile(path, bytes, error) || !DecodePng(bytes, picture, error)) return Fail(path, error), false;
        pictures.push_back(std::move(picture));
    }
    return true;
}

// The sequence in stored frame numbers; false, reported, for an entry that names no picture.
bool BuildSequence(const PackOptions& options, const PackedFrames& packed, std::vector<std::uint8_t>& sequence) {
    std::vector<std::uint32_t> entries = options.sequence;
    if (entries.empty()) {
        for (std::uint32_t n = 0; n < options.frames.size(); ++n) entries.push_back(n);
    }
    if (entries.size() > 65535) {
        return Fail("--sequence", std::to_string(entries.size()) + " entries; a file holds at most 65535"), false;
    }
    for (const std::uint32_t entry : entries) {
        if (entry >= packed.frameOf.size()) {
            return Fail("--sequence", "entry " + std::to_string(entry) + " names no frame (" +
                                          std::to_string(packed.frameOf.size()) + " given, numbered from 0)"),
                   false;
        }
        sequence.push_back(static_cast<std::uint8_t>(packed.frameOf[entry]));
    }
    if (options.loopStart >= sequence.size()) {
        return Fail("--loop-start", std::to_string(options.loopStart) + " is not below the sequence length " +
                                        std::to_string(sequence.size())),
               false;
    }
    return true;
}

// The clips, encoded with one decoder state running from start to loop to end, as the programs
// decode them.
bool EncodeSounds(const PackOptions& options, AnimationSource& source, std::vector<std::string>& notes) {
    ClipSource* clips[3] = {&source.startClip, &source.loopClip, &source.endClip};
    AdpcmState state;
    for (int c = 0; c < 3; ++c) {
        const std::string& path = options.sounds[c];
        if (path.empty()) continue;
        if (options.sounds[0].empty()) {
            return Fail(kSoundOptions[c], "the programs play no clip of a file without a start clip; "
                                          "give --start-sound too"),
                   false;
        }
        FileBytes bytes;
        std::string error;
        ClipSamples clip;
        if (!ReadWholeFile(path, bytes, error) || !DecodeSound(bytes, clip, error)) return Fail(path, error), false;
        clips[c]->adpcm = EncodeAdpcm(state, clip.samples);
        clips[c]->rateCode = clip.rateCode;
        notes.push_back(std::string(kClipNames[c]) + ": " + std::to_string(clip.fileRate) + " Hz, " +
                        std::to_string(clip.fileChannels) + " channel" + (clip.fileChannels == 1 ? "" : "s") + " -> " +
                        std::to_string(clip.rate) + " Hz mono (rateCode " + std::to_string(clip.rateCode) + "), " +
                        std::to_string(clip.samples.size()) + " samples");
    }
    return true;
}

bool EndsInFlx(const std::string& name) {
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".flx";
}

// An existing file that begins as every animation file does; a defective one may be replaced, as
// making it again is what the user is about.
bool IsAnimationFile(const std::filesystem::path& path) {
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code)) return false;
    std::ifstream in(path, std::ios::binary);
    std::array<char, kMagic.size()> magic{};
    return in.read(magic.data(), magic.size()) && magic == kMagic;
}

// A forgotten output name makes the first picture the output: pack writes only a .flx name, never
// over a file that is not an animation file, and never over one of its own inputs.
bool OutputIsSafe(const PackOptions& options) {
    const std::filesystem::path out(options.out);
    if (!EndsInFlx(options.out)) {
        return Fail(options.out, "pack writes only a name ending in .flx (give the output with -o OUT.flx)"), false;
    }
    std::error_code code;
    if (!std::filesystem::exists(out, code)) return true;
    std::vector<std::string> inputs = options.frames;
    for (const std::string& sound : options.sounds) {
        if (!sound.empty()) inputs.push_back(sound);
    }
    for (const std::string& input : inputs) {
        if (std::filesystem::equivalent(out, input, code)) {
            return Fail(options.out, "is also an input of pack (" + input + "); give the output with -o OUT.flx"),
                   false;
        }
    }
    if (!IsAnimationFile(out)) {
        return Fail(options.out, "exists and is not an animation file, so pack does not replace it"), false;
    }
    return true;
}

}  // namespace

int Pack(const PackOptions& given) {
    if (!OutputIsSafe(given)) return kFailed;
    PackOptions options = given;
    std::vector<Picture> pictures;
    std::vector<std::string> notes;
    const Import import = ReadImport(options, pictures, notes);
    if (import == Import::Failed) return kFailed;
    PngHeader picture;
    if (import == Import::None && (!ReadPictureHeaders(options, picture) || !StoreCanFit(options, picture))) return kFailed;
    if (import == Import::None && !ReadPictures(options, pictures)) return kFailed;
    PackedFrames packed;
    std::string error;
    if (!PackFrames(pictures, options.dither, packed, error)) return Fail(options.out, error);
    const std::uint32_t width = pictures[0].width, height = pictures[0].height;
    pictures.clear();
    if (packed.frames.size() > 256) {
        return Fail(options.out, std::to_string(packed.frames.size()) + " different frames; a file holds at most 256");
    }
    // What pack did is said once the file is written: not before an error that refuses the input.
    if (packed.coloursBefore != 0) {
        notes.push_back("quantized " + std::to_string(packed.coloursBefore) + " colours to 16 (" +
                        (options.dither ? "dithered" : "without dithering") + ")");
    }

    AnimationSource source;
    if (!BuildSequence(options, packed, source.sequence)) return kFailed;
    source.width = static_cast<std::uint16_t>(width);
    source.height = static_cast<std::uint16_t>(height);
    source.loopStart = static_cast<std::uint16_t>(options.loopStart);
    source.frameWait = static_cast<std::uint16_t>(options.wait);
    source.palette = packed.palette;
    const bool fits = FitsPackedFormat(packed.frames, width, height);
    if (options.format == 4 && !fits) {
        return Fail(options.out, "--format 4: packed rows of width " + std::to_string(width) +
                                     " hold no bytes for their last 7 pixels, and these frames have colour there");
    }
    source.pixelFormat = options.format == 8 || !fits ? 0 : 1;
    // The programs decode every frame up to the largest entry, and never fewer than two: a lone
    // frame is stored twice.
    const std::uint32_t count = CountFrames(source.sequence);
    const std::size_t different = packed.frames.size();
    for (std::uint32_t n = 0; n < count; ++n) source.frames.push_back(packed.frames[n < packed.frames.size() ? n : 0]);
    packed.frames.clear();

    const std::uint64_t storeSize = std::uint64_t{count} * height * RowStride(source.width);
    if (storeSize > UINT32_MAX) {
        return Fail(options.out, StoreTooLarge(storeSize));
    }
    if (!EncodeSounds(options, source, notes)) return kFailed;
    const std::uint64_t size = kHeaderSize + std::uint64_t{count} * height * *FileRowBytes(source.pixelFormat, source.width) +
                               kPaletteBytes + source.sequence.size() + source.startClip.adpcm.size() +
                               source.loopClip.adpcm.size() + source.endClip.adpcm.size();
    if (size > UINT32_MAX) {
        return Fail(options.out, "the file would be " + std::to_string(size) + " bytes, past its 32-bit offsets");
    }
    const std::vector<std::uint8_t> file = WriteAnimation(source);
    // What the programs would refuse is never written.
    if (const auto problems = CheckAnimationFile(file); !problems.empty()) {
        const FileProblem& p = problems.front();
        return Fail(options.out, "would not pass check: " + p.field + " " + p.value + " " + p.reason);
    }
    if (!WriteOutputFile(options.out, file, error)) return Fail(options.out, error);
    for (const std::string& note : notes) std::puts(note.c_str());
    // One picture is stored twice; saying "2 frames" would have the user look for the second.
    const std::string frames = (different == 1 ? "1 frame" : std::to_string(count) + " frames") + " of " +
                               std::to_string(width) + " x " + std::to_string(height) +
                               (different == 1 ? " (stored twice, as the programs decode at least two)" : "");
    std::printf("%s: %s, %s, sequence of %zu looping from %u, wait %u\n", options.out.c_str(), frames.c_str(),
                source.pixelFormat == 1 ? "4-bit" : "8-bit", source.sequence.size(), options.loopStart, options.wait);
    if (different < packed.frameOf.size()) {
        std::printf("pictures that repeat an earlier one, stored once: %zu\n", packed.frameOf.size() - different);
    }
    // Frames after the largest entry are never decoded, so they are not stored.
    if (different > count) std::printf("frames after the last one the sequence names, left out: %zu\n", different - count);
    return kOk;
}

}  // namespace floxa::tool
