// flxtool sound: the clips the programs would play, got by running the programs' sound program
// over a device that writes them to files instead of playing, each at the rate a device of the
// given rates would be opened with.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

#include "anim/animfile.h"
#include "sound/adpcm.h"
#include "sound/soundprogram.h"
#include "tools/clipfiles.h"
#include "tools/flxtool.h"
#include "tools/silentdevice.h"

namespace floxa::tool {

namespace {

// Indexed by Clip value, both for the output file names and for the printed lines.
constexpr const char* kClipNames[3] = {"start", "loop", "end"};

}  // namespace

// Builds the 44 bytes that precede 8-bit mono PCM data; the samples, and the padding byte after an
// odd count of them, are not part of the result.
std::vector<std::uint8_t> WavHeader(std::uint32_t rate, std::uint32_t bytes) {
    std::vector<std::uint8_t> h(44, 0);
    auto tag = [&](std::size_t at, const char* t) { std::copy(t, t + 4, h.begin() + at); };
    auto le = [&](std::size_t at, std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i) h[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    tag(0, "RIFF");
    // RIFF chunks are padded to an even length, and the outer size counts the padding while the
    // data size does not: for 1001 bytes this field is 36 + 1001 + 1 = 1038, and the one at 40
    // stays 1001.
    le(4, 36 + bytes + (bytes & 1), 4);
    tag(8, "WAVE");
    tag(12, "fmt ");
    le(16, 16, 4);
    le(20, 1, 2);  // PCM
    le(22, 1, 2);  // mono
    le(24, rate, 4);
    // One byte per sample makes the byte rate equal to the sample rate and the block size 1.
    le(28, rate, 4);
    le(32, 1, 2);
    le(34, 8, 2);
    tag(36, "data");
    le(40, bytes, 4);
    return h;
}

namespace {

// Why a clip that the file holds did not sound, as the program left it.
std::string SilenceReason(const SoundClip& clip, std::span<const std::uint8_t> file, const SoundProgram& program,
                          Clip which) {
    // Each test rules out one cause before the next value is worked out, so DecodedLength is given
    // two rates that are not zero.
    const std::uint32_t clipRate = ClipRate(clip.rateCode);
    if (clipRate == 0) return "rateCode " + std::to_string(clip.rateCode) + " is not a rate code";
    if (ClipData(clip, file).empty()) return "its data reach beyond the end of the file";
    const std::string rate = "clipRate " + std::to_string(clipRate);
    const std::uint32_t deviceRate = program.deviceRate[which];
    if (deviceRate == 0) return rate + ": the device accepts none of its rates";
    const std::string rates = rate + " deviceRate " + std::to_string(deviceRate);
    const auto length = DecodedLength(clip.length, clipRate, deviceRate);
    if (!length) return rates + ": too long to decode";
    if (!program.decoded[which]) return rates + ": its " + std::to_string(*length) + " bytes do not fit in memory";
    return rates + ": not played";
}

}  // namespace

int Sound(const std::string& name, std::span<const std::uint8_t> file, const SoundOptions& options) {
    const auto header = ParseAnimationHeader(file);
    if (!header) return Fail(name, RefusalReason(file));
    std::error_code error;
    // A directory that already exists sets no error, so a repeated run into the same place goes
    // on.
    std::filesystem::create_directories(options.out, error);
    if (error) return Fail(options.out, "cannot be made: " + error.message());

    std::array<std::string, 3> paths;
    for (const Clip clip : {kStartClip, kLoopClip, kEndClip}) {
        paths[clip] =
            (std::filesystem::path(options.out) / (std::string(kClipNames[clip]) + (options.raw ? ".raw" : ".wav")))
                .string();
    }
    ClipFileDevice device(options.acceptedRates, paths, !options.raw);
    SoundProgram program;
    // The run is over before anything is printed: device.queued then tells which clips sounded,
    // and program keeps the rates and decoded entries that SilenceReason reads.
    RunSoundProgram(*header, file, device, program);

    if (header->startClip.length == 0) {
        std::puts("no start clip: the programs stay silent throughout, so no clip is written");
        return kOk;
    }
    const SoundClip* clips[3] = {&header->startClip, &header->loopClip, &header->endClip};
    for (const Clip clip : {kStartClip, kLoopClip, kEndClip}) {
        if (clips[clip]->length == 0) continue;
        // A clip that the file holds but that was not queued is explained and passed over; it does
        // not change the result, which can still be kOk.
        if (std::find(device.queued.begin(), device.queued.end(), clip) == device.queued.end()) {
            const std::string reason = SilenceReason(*clips[clip], file, program, clip);
            std::printf("%s: %s; skipped\n", kClipNames[clip], reason.c_str());
            continue;
        }
        std::string reason;
        // A failed Commit ends the command at once, so the clips after it are not committed.
        if (!device.Commit(clip, reason)) return Fail(paths[clip], reason);
        std::printf("%s: clipRate %u deviceRate %u bytes %u\n", kClipNames[clip], ClipRate(clips[clip]->rateCode),
                    device.voiceRate[clip], device.pcmLength[clip]);
    }
    return kOk;
}

}  // namespace floxa::tool
