// flxtool pack's making: the pictures packed into frames, the sequence, the sounds encoded, and the
// file written once the programs would take it, never over a file that is not an animation.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "anim/animencoder.h"
#include "anim/frames.h"
#include "tools/authoring/packframes.h"
#include "tools/flxtool/command.h"
#include "tools/flxtool/pack.h"
#include "tools/io/outputfile.h"
#include "tools/io/progress.h"
#include "tools/io/readfile.h"

namespace floxa::tool {

namespace {

// The sequence in stored frame numbers; false, reported, for an entry that names no picture.
Outcome BuildSequence(const PackOptions& options, const std::vector<std::uint32_t>& frameOf,
                      std::vector<std::uint8_t>& sequence) {
    std::vector<std::uint32_t> entries = options.sequence;
    if (entries.empty()) {
        for (std::uint32_t n = 0; n < options.frames.size(); ++n) entries.push_back(n);
    }
    if (entries.size() > kMostEntries) {
        // A sequence the user did not write is named by what it was made for.
        if (!options.sequenceFrom.empty()) {
            return Failure{options.sequenceFrom, "needs a sequence of " + std::to_string(entries.size()) +
                                                     " entries; a file holds at most 65535 (give --sequence)"};
        }
        return Failure{options.frames.size() > 1 && options.sequence.empty() ? options.out : "--sequence",
                       std::to_string(entries.size()) + " entries; a file holds at most 65535"};
    }
    for (const std::uint32_t entry : entries) {
        if (entry >= frameOf.size()) {
            return Failure{"--sequence", "entry " + std::to_string(entry) + " names no frame (" +
                                          std::to_string(frameOf.size()) + " given, numbered from 0)"};
        }
        sequence.push_back(static_cast<std::uint8_t>(frameOf[entry]));
    }
    if (options.loopStart >= sequence.size()) {
        return Failure{"--loop-start", std::to_string(options.loopStart) + " is not below the sequence length " +
                                        std::to_string(sequence.size())};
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


// The file after its header, palette, sequence and clips: the frames, a row at a time from what
// the collector holds, so that no second copy of them is made.
bool WriteFrames(OutputFile& out, const FrameCollector& frames, const AnimationSource& source, std::uint32_t count,
                 std::string& error) {
    std::vector<std::uint8_t> row(source.width), chunk;
    for (std::uint32_t n = 0; n < count; ++n) {
        const std::size_t frame = n < frames.Different() ? n : 0;
        for (std::uint32_t y = 0; y < source.height; ++y) {
            frames.Row(frame, y, row.data());
            if (source.pixelFormat == 0) {
                chunk.insert(chunk.end(), row.begin(), row.end());  // a byte a pixel, as held
            } else {
                const auto bytes = EncodeFrame(source.pixelFormat, source.width, 1, row);
                chunk.insert(chunk.end(), bytes.begin(), bytes.end());
            }
            if (chunk.size() >= (std::size_t{1} << 20)) {
                if (!out.Write(chunk, error)) return false;
                chunk.clear();
            }
        }
    }
    return out.Write(chunk, error);
}

// What the programs would refuse is never written: the whole file as written is checked before
// it takes the output's name.
bool CheckWritten(const OutputFile& out, std::string& error) {
    const int fd = open(out.TemporaryPath().c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        if (fd >= 0) close(fd);
        return error = "cannot be read back to be checked", false;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void* view = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (view == MAP_FAILED) return error = "does not fit in memory to be checked", false;
    const auto problems = CheckAnimationFile({static_cast<const std::uint8_t*>(view), size});
    munmap(view, size);
    if (problems.empty()) return true;
    const FileProblem& p = problems.front();
    return error = "would not pass check: " + p.field + " " + p.value + " " + p.reason, false;
}

}  // namespace

int MakeAnimation(const PackOptions& given) {
    if (const Outcome failed = OutputIsSafe(given)) return Report(*failed);
    PackOptions options = given;
    std::optional<FrameCollector> frames;
    std::vector<std::string> notes;
    if (const Outcome failed = ReadInputs(options, frames, notes)) return Report(*failed);
    std::string error;
    if (!frames->Finish(options.dither, error)) return Fail(options.out, error);
    const std::uint32_t width = frames->Width(), height = frames->Height();
    const std::size_t different = frames->Different();
    if (different > 256) return Fail(options.out, std::to_string(different) + " different frames; a file holds at most 256");
    // What pack did is said once the file is written: not before an error that refuses the input.
    if (frames->ColoursBefore() != 0) {
        notes.push_back("quantized " + std::to_string(frames->ColoursBefore()) + " colours to 16 (" +
                        (options.dither ? "dithered" : "without dithering") + ")");
    }

    AnimationSource source;
    if (const Outcome failed = BuildSequence(options, frames->FrameOf(), source.sequence)) return Report(*failed);
    source.width = static_cast<std::uint16_t>(width);
    source.height = static_cast<std::uint16_t>(height);
    source.loopStart = static_cast<std::uint16_t>(options.loopStart);
    source.frameWait = static_cast<std::uint16_t>(options.wait);
    source.palette = frames->Palette();
    const bool fits = frames->FitsPackedFormat();
    if (options.format == 4 && !fits) {
        return Fail(options.out, "--format 4: packed rows of width " + std::to_string(width) +
                                     " hold no bytes for their last 7 pixels, and these frames have colour there");
    }
    source.pixelFormat = options.format == 8 || !fits ? 0 : 1;
    // The programs decode every frame up to the largest entry, and never fewer than two: a lone
    // frame is stored twice.
    const std::uint32_t count = CountFrames(source.sequence);
    const std::uint64_t storeSize = std::uint64_t{count} * height * RowStride(source.width);
    if (storeSize > UINT32_MAX) {
        return Fail(options.out, StoreTooLarge(storeSize));
    }
    if (const Outcome failed = EncodeSounds(options, source, notes)) return Report(*failed);
    if (!options.timing.empty()) notes.push_back(options.timing);
    const std::uint64_t frameData = std::uint64_t{count} * height * *FileRowBytes(source.pixelFormat, source.width);
    const std::uint64_t size = kHeaderSize + frameData + kPaletteBytes + source.sequence.size() +
                               source.startClip.adpcm.size() + source.loopClip.adpcm.size() + source.endClip.adpcm.size();
    if (size > UINT32_MAX) {
        return Fail(options.out, "the file would be " + std::to_string(size) + " bytes, past its 32-bit offsets");
    }
    // The frames go last, written from the frames held, after everything else the encoder lays out.
    source.order = {Block::Palette, Block::Sequence, Block::StartClip, Block::LoopClip, Block::EndClip, Block::Frames};
    std::vector<std::uint8_t> head = EncodeAnimation(source);
    source.startClip = source.loopClip = source.endClip = {};
    OutputFile out(options.out);
    if (!out.Open(error) || !out.Write(head, error)) return Fail(options.out, error);
    head = {};
    if (!WriteFrames(out, *frames, source, count, error) || !CheckWritten(out, error) || !out.Commit(error)) {
        return Fail(options.out, error);
    }
    if (Quiet()) return kOk;
    for (const std::string& note : notes) std::puts(note.c_str());
    // One picture is stored twice; saying "2 frames" would have the user look for the second.
    const std::string stored = (different == 1 ? "1 frame" : std::to_string(count) + " frames") + " of " +
                               std::to_string(width) + " x " + std::to_string(height) +
                               (different == 1 ? " (stored twice, as the programs decode at least two)" : "");
    std::printf("%s: %s, %s, sequence of %zu looping from %u, wait %u\n", options.out.c_str(), stored.c_str(),
                source.pixelFormat == 1 ? "4-bit" : "8-bit", source.sequence.size(), options.loopStart, options.wait);
    if (different < frames->Pictures()) {
        std::printf("pictures that repeat an earlier one, stored once: %zu\n", frames->Pictures() - different);
    }
    // Frames after the largest entry are never decoded, so they are not stored.
    if (different > count) std::printf("frames after the last one the sequence names, left out: %zu\n", different - count);
    return kOk;
}

}  // namespace floxa::tool
