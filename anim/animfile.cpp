/*
 * Turns the raw header into host-order fields and measures them against the file's real size.
 * CheckAnimationFile gathers the problems, each with its effect, and ParseAnimationHeader gives
 * out a header only when none of them is Refused. A file with a bad clip or an unknown pixel
 * format can therefore still be accepted, which is why ClipData tests its clip again before
 * handing out bytes.
 */
#include "anim/animfile.h"

#include <algorithm>
#include <cstring>

#include "anim/bytes.h"
#include "anim/frames.h"

namespace floxa {

namespace {

SoundClip ReadClip(const std::uint8_t* p) {
    return {Be32(p + kClipOffsets.offset), Be32(p + kClipOffsets.length), Be16(p + kClipOffsets.rateCode)};
}

// For numeric fields; 64 bits hold the header's 16-bit and 32-bit values as well as the file size.
// The magic, being text, is pushed directly instead.
void Add(std::vector<FileProblem>& problems, Effect effect, std::string field, std::uint64_t value,
         std::string reason) {
    problems.push_back({effect, std::move(field), std::to_string(value), std::move(reason)});
}

// Printable ASCII as it stands, anything else as \xNN, so a wrong magic can be shown on one line.
std::string QuoteBytes(const std::array<char, 6>& bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text = "\"";
    for (const char c : bytes) {
        // Where char is signed, a byte from 0x80 up would be negative and b >> 4 would index
        // before kHex. Unsigned, 0x9A gives \x9A. Quotes and backslashes are escaped too, so the
        // closing quote stays unambiguous.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
            text += c;
        } else {
            text += "\\x";
            text += kHex[b >> 4];
            text += kHex[b & 15];
        }
    }
    return text + "\"";
}

std::string BeyondEnd(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
    return std::to_string(length) + " bytes at " + std::to_string(offset) +
           " reach beyond the end of the " + std::to_string(size) + "-byte file";
}

void CheckClip(std::vector<FileProblem>& problems, const char* name, const SoundClip& clip,
               std::uint64_t size) {
    // Length 0 means no clip, so its offset and rate code are not judged. For a clip that is
    // present, the two tests below are independent and can both report.
    if (clip.length == 0) return;
    const std::string prefix = name;
    if (!BlockFits(clip.offset, clip.length, size)) {
        Add(problems, Effect::ClipSilent, prefix + ".offset", clip.offset,
            BeyondEnd(clip.offset, clip.length, size));
    }
    if (ClipRate(clip.rateCode) == 0) {
        Add(problems, Effect::ClipSilent, prefix + ".rateCode", clip.rateCode,
            "is not a rate code (0 to 4)");
    }
}

}  // namespace

// Tests no size itself: CheckAnimationFile rules out a short file before calling it, and a direct
// caller has to do the same.
AnimationHeader ReadHeaderFields(std::span<const std::uint8_t> file) {
    const std::uint8_t* p = file.data();
    const HeaderOffsets& at = kHeaderOffsets;
    AnimationHeader h;
    std::memcpy(h.magic.data(), p + at.magic, h.magic.size());
    std::memcpy(h.reserved6.data(), p + at.reserved6, h.reserved6.size());
    h.pixelFormat = Be16(p + at.pixelFormat);
    h.width = Be16(p + at.width);
    h.height = Be16(p + at.height);
    h.frameDataOffset = Be32(p + at.frameDataOffset);
    h.paletteOffset = Be32(p + at.paletteOffset);
    h.sequenceOffset = Be32(p + at.sequenceOffset);
    h.sequenceLength = Be16(p + at.sequenceLength);
    h.loopStart = Be16(p + at.loopStart);
    h.frameWait = Be16(p + at.frameWait);
    h.reserved32 = Be16(p + at.reserved32);
    h.reserved34 = Be32(p + at.reserved34);
    h.reserved38 = Be32(p + at.reserved38);
    h.reserved42 = Be32(p + at.reserved42);
    h.startClip = ReadClip(p + at.startClip);
    h.loopClip = ReadClip(p + at.loopClip);
    h.endClip = ReadClip(p + at.endClip);
    std::memcpy(h.reserved76.data(), p + at.reserved76, h.reserved76.size());
    return h;
}

std::vector<FileProblem> CheckAnimationFile(std::span<const std::uint8_t> file) {
    std::vector<FileProblem> problems;
    const std::uint64_t size = file.size();
    if (size < kHeaderSize) {
        Add(problems, Effect::Refused, "file", size, "is shorter than the 128-byte header");
        return problems;
    }
    const AnimationHeader h = ReadHeaderFields(file);
    if (h.magic != kMagic) {
        problems.push_back({Effect::Refused, "magic", QuoteBytes(h.magic), "is not \"FLXDAT\""});
        return problems;  // not an animation file: nothing else in it means anything
    }

    if (h.sequenceLength == 0) {
        // An else branch, because with length 0 no loopStart could be below it and one fault would
        // be reported twice.
        Add(problems, Effect::Refused, "sequenceLength", 0, "is 0: there is no frame to show");
    } else if (h.loopStart >= h.sequenceLength) {
        Add(problems, Effect::Refused, "loopStart", h.loopStart,
            "is not below sequenceLength " + std::to_string(h.sequenceLength));
    }
    if (!BlockFits(h.paletteOffset, kPaletteBytes, size)) {
        Add(problems, Effect::Refused, "paletteOffset", h.paletteOffset,
            "palette: " + BeyondEnd(h.paletteOffset, kPaletteBytes, size));
    }
    const bool sequenceFits = BlockFits(h.sequenceOffset, h.sequenceLength, size);
    if (!sequenceFits) {
        Add(problems, Effect::Refused, "sequenceOffset", h.sequenceOffset,
            "sequence: " + BeyondEnd(h.sequenceOffset, h.sequenceLength, size));
    }
    // The frame count comes from MeasureFrames, which is asked only once the sequence is known to
    // lie inside the file. Otherwise the frame checks are skipped; the file is already refused by
    // then, and the clips are still checked.
    if (sequenceFits) {
        const FrameGeometry g = MeasureFrames(h, file);
        // Reported under height, though width and frame count have an equal share in the size; the
        // reason text gives all three.
        if (g.storeSize > UINT32_MAX) {
            Add(problems, Effect::Refused, "height", h.height,
                "frame store of " + std::to_string(g.frameCount) + " frames of " +
                    std::to_string(h.width) + " x " + std::to_string(h.height) +
                    " does not fit in 32 bits");
        }
        if (const auto rowBytes = FileRowBytes(h.pixelFormat, h.width)) {
            // Widening the first factor makes the whole product 64-bit. Rows of 40,000 bytes,
            // 40,000 rows and 3 frames need 4,800,000,000 bytes, which 32 bits would wrap to
            // 505,032,704, and a far smaller file could then pass.
            const std::uint64_t dataSize = std::uint64_t{*rowBytes} * h.height * g.frameCount;
            if (!BlockFits(h.frameDataOffset, dataSize, size)) {
                Add(problems, Effect::Refused, "frameDataOffset", h.frameDataOffset,
                    "frame data of " + std::to_string(g.frameCount) + " frames: " +
                        BeyondEnd(h.frameDataOffset, dataSize, size));
            }
        } else {
            // With no row size there is no data size to test, so frameDataOffset goes unchecked
            // here. This problem alone does not refuse the file.
            Add(problems, Effect::NoFrames, "pixelFormat", h.pixelFormat,
                "is neither 0 nor 1: the frames cannot be decoded");
        }
    }
    CheckClip(problems, "startClip", h.startClip, size);
    CheckClip(problems, "loopClip", h.loopClip, size);
    CheckClip(problems, "endClip", h.endClip, size);
    return problems;
}

std::optional<AnimationHeader> ParseAnimationHeader(std::span<const std::uint8_t> file) {
    const auto problems = CheckAnimationFile(file);
    const bool refused = std::any_of(problems.begin(), problems.end(),
                                     [](const FileProblem& p) { return p.effect == Effect::Refused; });
    if (refused) return std::nullopt;
    // The check returns only problems, so the fields are read again; a file under 128 bytes has
    // been refused before this point.
    return ReadHeaderFields(file);
}

std::span<const std::uint8_t> ClipData(const SoundClip& clip, std::span<const std::uint8_t> file) {
    if (clip.length == 0 || ClipRate(clip.rateCode) == 0 ||
        !BlockFits(clip.offset, clip.length, file.size())) {
        return {};
    }
    // The span points into `file` and copies nothing, so it is valid only as long as those bytes
    // are. BlockFits has already established the range that subspan requires.
    return file.subspan(clip.offset, clip.length);
}

std::uint32_t ClipRate(std::uint16_t rateCode) {
    constexpr std::uint32_t kRates[] = {3900, 5200, 7800, 10400, 15600};
    // The code is the index: 2 gives 7800, while 5 and above give 0, which CheckClip and ClipData
    // take as no usable rate.
    return rateCode < std::size(kRates) ? kRates[rateCode] : 0;
}

}  // namespace floxa
