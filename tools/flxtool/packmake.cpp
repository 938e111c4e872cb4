// flxtool pack's making: the pictures packed into frames, the sequence, the sounds encoded, and the
// file written once the programs would take it, never over a file that is not an animation.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "anim/animencoder.h"
#include "anim/frames.h"
#include "sound/adpcm.h"
#include "tools/authoring/packframes.h"
#include "tools/authoring/packsound.h"
#include "tools/flxtool/command.h"
#include "tools/flxtool/pack.h"
#include "tools/io/outputfile.h"
#include "tools/io/progress.h"
#include "tools/io/readfile.h"

namespace floxa::tool {

namespace {

// The sequence in stored frame numbers; false, reported, for an entry that names no picture.
Outcome BuildSequence(const PackOptions& options, const PackedFrames& packed, std::vector<std::uint8_t>& sequence) {
    std::vector<std::uint32_t> entries = options.sequence;
    if (entries.empty()) {
        for (std::uint32_t n = 0; n < options.frames.size(); ++n) entries.push_back(n);
    }
    if (entries.size() > 65535) {
        return Failure{"--sequence", std::to_string(entries.size()) + " entries; a file holds at most 65535"};
    }
    for (const std::uint32_t entry : entries) {
        if (entry >= packed.frameOf.size()) {
            return Failure{"--sequence", "entry " + std::to_string(entry) + " names no frame (" +
                                          std::to_string(packed.frameOf.size()) + " given, numbered from 0)"};
        }
        sequence.push_back(static_cast<std::uint8_t>(packed.frameOf[entry]));
    }
    if (options.loopStart >= sequence.size()) {
        return Failure{"--loop-start", std::to_string(options.loopStart) + " is not below the sequence length " +
                                        std::to_string(sequence.size())};
    }
    return std::nullopt;
}

// The clips, encoded with one decoder state running from start to loop to end, as the programs
// decode them.
Outcome EncodeSounds(const PackOptions& options, AnimationSource& source, std::vector<std::string>& notes) {
    ClipSource* clips[3] = {&source.startClip, &source.loopClip, &source.endClip};
    AdpcmState state;
    for (int c = 0; c < 3; ++c) {
        const std::string& path = options.sounds[c];
        if (path.empty()) continue;
        if (options.sounds[0].empty()) {
            return Failure{kSoundOptions[c], "the programs play no clip of a file without a start clip; "
                                          "give --start-sound too"};
        }
        FileBytes bytes;
        std::string error;
        ClipSamples clip;
        if (!ReadWholeFile(path, bytes, error) || !DecodeSound(bytes, clip, error)) return Failure{path, error};
        // In pieces of an even count, so that the codes are those of one run, with a progress
        // line between them: a long sound takes seconds.
        constexpr std::size_t kPiece = std::size_t{1} << 20;
        const std::span<const std::uint8_t> samples(clip.samples);
        Progress progress(std::string("encoding the ") + kClipNames[c] + " sound", samples.size());
        for (std::size_t at = 0; at < samples.size(); at += kPiece) {
            progress.Show(at);
            const auto codes = EncodeAdpcm(state, samples.subspan(at, std::min(kPiece, samples.size() - at)));
            clips[c]->adpcm.insert(clips[c]->adpcm.end(), codes.begin(), codes.end());
        }
        clips[c]->rateCode = clip.rateCode;
        notes.push_back(std::string(kClipNames[c]) + ": " + std::to_string(clip.fileRate) + " Hz, " +
                        std::to_string(clip.fileChannels) + " channel" + (clip.fileChannels == 1 ? "" : "s") + " -> " +
                        std::to_string(clip.rate) + " Hz mono (rateCode " + std::to_string(clip.rateCode) + "), " +
                        std::to_string(clip.samples.size()) + " samples");
    }
    return std::nullopt;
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
Outcome OutputIsSafe(const PackOptions& options) {
    const std::filesystem::path out(options.out);
    if (!EndsWithIgnoringCase(options.out, ".flx")) {
        return Failure{options.out, "pack writes only a name ending in .flx (give the output with -o OUT.flx)"};
    }
    std::error_code code;
    if (!std::filesystem::exists(out, code)) return std::nullopt;
    std::vector<std::string> inputs = options.frames;
    for (const std::string& sound : options.sounds) {
        if (!sound.empty()) inputs.push_back(sound);
    }
    for (const std::string& input : inputs) {
        if (std::filesystem::equivalent(out, input, code)) {
            return Failure{options.out, "is also an input of pack (" + input + "); give the output with -o OUT.flx"};
        }
    }
    if (!IsAnimationFile(out)) {
        return Failure{options.out, "exists and is not an animation file, so pack does not replace it"};
    }
    return std::nullopt;
}

int Report(const Failure& failure) { return Fail(failure.name, failure.reason); }

}  // namespace

int MakeAnimation(const PackOptions& given) {
    if (const Outcome failed = OutputIsSafe(given)) return Report(*failed);
    PackOptions options = given;
    std::vector<Picture> pictures;
    std::vector<std::string> notes;
    if (const Outcome failed = ReadInputs(options, pictures, notes)) return Report(*failed);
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
    if (const Outcome failed = BuildSequence(options, packed, source.sequence)) return Report(*failed);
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
    if (const Outcome failed = EncodeSounds(options, source, notes)) return Report(*failed);
    if (!options.timing.empty()) notes.push_back(options.timing);
    const std::uint64_t size = kHeaderSize + std::uint64_t{count} * height * *FileRowBytes(source.pixelFormat, source.width) +
                               kPaletteBytes + source.sequence.size() + source.startClip.adpcm.size() +
                               source.loopClip.adpcm.size() + source.endClip.adpcm.size();
    if (size > UINT32_MAX) {
        return Fail(options.out, "the file would be " + std::to_string(size) + " bytes, past its 32-bit offsets");
    }
    const std::vector<std::uint8_t> file = EncodeAnimation(source);
    // What the programs would refuse is never written.
    if (const auto problems = CheckAnimationFile(file); !problems.empty()) {
        const FileProblem& p = problems.front();
        return Fail(options.out, "would not pass check: " + p.field + " " + p.value + " " + p.reason);
    }
    if (!WriteOutputFile(options.out, file, error)) return Fail(options.out, error);
    if (Quiet()) return kOk;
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
