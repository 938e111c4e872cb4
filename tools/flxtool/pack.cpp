// flxtool pack: PNG frames and sound files to an animation file that the programs accept.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "anim/animencoder.h"
#include "anim/frames.h"
#include "sound/adpcm.h"
#include "tools/authoring/packframes.h"
#include "tools/authoring/packsound.h"
#include "tools/authoring/spritesheet.h"
#include "tools/flxtool/args.h"
#include "tools/flxtool/command.h"
#include "tools/flxtool/packimports.h"
#include "tools/io/outputfile.h"
#include "tools/io/progress.h"
#include "tools/io/readfile.h"

namespace floxa::tool {

extern const std::string_view kPackUsage =
    "flxtool pack -o OUT.flx FRAME.png... [--sequence 0,1,2,1] [--loop-start N]\n"
    "             [--wait N | --fps N | --delay MS] [--start-sound A.wav] [--loop-sound B.wav]\n"
    "             [--end-sound C.wav] [--format 4|8] [--dither] [-q]\n"
    "flxtool pack -o OUT.flx IN.gif [...] | --sheet WxH SHEET.png [...]\n"
    "                             make an animation file from PNG frames (or one animated GIF,\n"
    "                             or a sprite sheet of W x H frames) and sound files;\n"
    "                             OUT (-o or --output) ends in .flx and is no input, nor a file\n"
    "                             of another kind; a frame stays N x 17 ms (--wait, default 10),\n"
    "                             or the nearest to N a second or MS each (a GIF's own delays\n"
    "                             where none is given); -q says nothing but errors\n";

namespace {

constexpr const char* kSoundOptions[3] = {"--start-sound", "--loop-sound", "--end-sound"};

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
Outcome OutputIsSafe(const PackOptions& options) {
    const std::filesystem::path out(options.out);
    if (!EndsInFlx(options.out)) {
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

int Make(const PackOptions& given) {
    if (const Outcome failed = OutputIsSafe(given)) return Report(*failed);
    PackOptions options = given;
    std::vector<Picture> pictures;
    std::vector<std::string> notes;
    bool imported = false;
    if (const Outcome failed = ReadImport(options, pictures, notes, imported)) return Report(*failed);
    if (!imported) {
        PngHeader picture;
        if (const Outcome failed = ReadPictureHeaders(options, picture)) return Report(*failed);
        if (const Outcome failed = StoreCanFit(options, picture)) return Report(*failed);
        if (const Outcome failed = ReadPictures(options, pictures)) return Report(*failed);
    }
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

// The wait whose frame period lies nearest `ms`: 17 ms a unit, and a wait of 0 running at the
// system timer's 10 ms.
std::uint32_t NearestWait(double ms) {
    const auto period = [](std::uint32_t wait) { return wait == 0 ? 10.0 : 17.0 * wait; };
    const std::uint32_t below = static_cast<std::uint32_t>(std::min(ms / 17, 65535.0));
    std::uint32_t best = 0;
    for (const std::uint32_t wait : {below, std::min<std::uint32_t>(below + 1, 65535)}) {
        if (std::abs(period(wait) - ms) < std::abs(period(best) - ms)) best = wait;
    }
    return best;
}

std::string Timing(const std::string& asked, std::uint32_t wait) {
    const std::uint32_t period = wait == 0 ? 10 : 17 * wait;
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.1f", 1000.0 / period);
    return asked + ": wait " + std::to_string(wait) + ", a frame every " + std::to_string(period) + " ms (" + rate +
           " a second)";
}

}  // namespace

int Pack(Invocation& invocation) {
    PackOptions options;
    bool named = false;  // -o given; otherwise the first name is the output, as older scripts wrote it
    std::vector<std::string> timings;  // which of --wait, --fps and --delay were given
    const auto sound = [&](int clip) {
        return [&options, clip](std::string_view path) {
            options.sounds[clip] = path;
            return !path.empty();
        };
    };
    const auto out = [&](std::string_view name) {
        options.out = name;
        return !name.empty() && !std::exchange(named, true);
    };
    constexpr std::string_view kOutputRule = "the output is named once, and not empty";
    const Option table[] = {
        {"-o", true, out, kOutputRule},
        {"--output", true, out, kOutputRule},
        {"--dither", false, [&](std::string_view) { return options.dither = true; }},
        {"--sequence", true, [&](std::string_view list) { return ParseList(list, 65535, options.sequence); },
         "the sequence is frame numbers from 0 to 65535 between commas, such as 0,1,2,1"},
        {"--loop-start", true, [&](std::string_view n) {
             options.loopStartGiven = true;
             return ParseNumber(n, 65535, options.loopStart);
         }, "the loop start is a whole number from 0 to 65535"},
        {"--wait", true, [&](std::string_view n) {
             timings.push_back("--wait");
             return ParseNumber(n, 65535, options.wait);
         }, "the wait is a whole number of 17 ms from 0 to 65535"},
        {"--fps", true, [&](std::string_view n) {
             double fps = 0;
             timings.push_back("--fps");
             if (!ParseDecimal(n, 1000, fps)) return false;
             options.wait = NearestWait(1000 / fps);
             options.timing = Timing("--fps " + std::string(n), options.wait);
             return true;
         }, "frames a second are a number above 0 and up to 1000, such as 12 or 12.5"},
        {"--delay", true, [&](std::string_view n) {
             std::uint32_t ms = 0;
             timings.push_back("--delay");
             if (!ParseNumber(n, 65535 * 17, ms)) return false;
             options.wait = NearestWait(ms);
             options.timing = Timing("--delay " + std::string(n), options.wait);
             return true;
         }, "the delay is a whole number of milliseconds from 0 to 1114095"},
        {"--sheet", true, [&](std::string_view size) { return ParseFrameSize(size, options.sheetWidth, options.sheetHeight); },
         "a sheet's frames are WxH, each side a whole number above 0, such as 16x16"},
        {"--format", true, [&](std::string_view n) {
             return ParseNumber(n, 8, options.format) && (options.format == 4 || options.format == 8);
         }, "the format is 4 or 8"},
        {kSoundOptions[0], true, sound(0), "names a sound file"},
        {kSoundOptions[1], true, sound(1), "names a sound file"},
        {kSoundOptions[2], true, sound(2), "names a sound file"},
        {"-q", false, [](std::string_view) { SetQuiet(true); return true; }},
        {"--quiet", false, [](std::string_view) { SetQuiet(true); return true; }},
    };
    if (!ParseOptions(invocation.words, table, options.frames)) return kUsage;
    if (timings.size() > 1) {
        return UsageError(timings[0] + " and " + timings[1] + ": a frame's time is given once, by one of --wait, --fps and --delay");
    }
    options.waitGiven = !timings.empty();
    if (!named && !options.frames.empty()) {
        options.out = options.frames.front();
        options.frames.erase(options.frames.begin());
    }
    if (options.out.empty()) return UsageError("pack needs the output: -o OUT.flx");
    if (options.frames.empty()) return UsageError("pack needs at least one FRAME.png");
    invocation.subject = options.out;
    return Make(options);
}

}  // namespace floxa::tool
