// flxtool sound: the clips the programs would play, got by running the programs' sound program
// over a device that writes them to files instead of playing, each at the rate a device of the
// given rates would be opened with.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string_view>
#include <vector>

#include "anim/animfile.h"
#include "sound/adpcm.h"
#include "sound/soundprogram.h"
#include "tools/devices/clipfiles.h"
#include "tools/devices/silentdevice.h"
#include "tools/flxtool/args.h"
#include "tools/flxtool/command.h"
#include "tools/io/framestore.h"
#include "tools/io/outputfile.h"
#include "tools/io/progress.h"
#include "tools/io/readfile.h"

namespace floxa::tool {

// Extracts an animation's clips as sound files by running the sound program against a device that
// writes files. Sound gathers the folder, the accepted rates and the format, and loads the input;
// Decode runs the program, then commits each clip the device saw queued and has SilenceReason
// explain each non-empty one it did not. The Clip value is the shared index into the paths, the
// header's clips, and the program's and device's results.
extern const std::string_view kSoundUsage =
    "flxtool sound FILE -o DIR [--device-accepts RATE,RATE,...] [--raw] [-q]\n"
    "                             decode the clips to start.wav, loop.wav and end.wav (or .raw)\n"
    "                             in DIR, at the rates such a device would be opened with\n";

namespace {

// Why a clip that the file holds did not sound, as the program left it.
std::string SilenceReason(const SoundClip& clip, std::span<const std::uint8_t> file, const SoundProgram& program,
                          Clip which) {
    // The tests follow the order in which a clip can fail, each relying on the one before:
    // DecodedLength is asked only once both rates are known to be nonzero. The text gathers what
    // was learnt on the way, so a later reason also names the clip rate and device rate.
    const std::uint32_t clipRate = ClipRate(clip.rateCode);
    if (clipRate == 0) return "rateCode " + std::to_string(clip.rateCode) + " is not a rate code";
    if (ClipData(clip, file).empty()) return "its data reach beyond the end of the file";
    const std::string rate = "clipRate " + std::to_string(clipRate);
    const std::uint32_t deviceRate = program.deviceRate[which];
    if (deviceRate == 0) return rate + ": the device accepts none of its rates";
    const std::string rates = rate + " deviceRate " + std::to_string(deviceRate);
    const auto length = DecodedLength(clip.length, clipRate, deviceRate);
    if (!length) return rates + ": too long to decode";
    // The length could be worked out, yet no decoded data is there, so the memory for it was what
    // lacked.
    if (!program.decoded[which]) return rates + ": its " + std::to_string(*length) + " bytes do not fit in memory";
    return rates + ": not played";
}

// The rates are a set, so repeats and order do not matter: 11025,7800,11025 leaves 7800 and 11025.
struct SoundOptions {
    std::string out;
    std::set<std::uint32_t> acceptedRates;  // empty: a device that accepts every rate
    bool raw = false;
};

int Decode(const std::string& name, std::span<const std::uint8_t> file, const SoundOptions& options) {
    const auto header = ParseAnimationHeader(file);
    if (!header) return Fail(name, RefusalReason(file));
    // The folder is made only after the header has parsed, so a file that is refused leaves no new
    // folder behind. Keep is reached only on the two paths that return kOk.
    OutputFolder folder(options.out);
    std::string made;
    if (!folder.Make(made)) return Fail(options.out, made);

    std::array<std::string, 3> paths;
    for (const Clip clip : {kStartClip, kLoopClip, kEndClip}) {
        paths[clip] =
            (std::filesystem::path(options.out) / (std::string(kClipNames[clip]) + (options.raw ? ".raw" : ".wav")))
                .string();
    }
    // This must run before any result below is read: the run fills both device and program. The
    // last argument asks for WAV files, hence the negated raw.
    ClipFileDevice device(options.acceptedRates, paths, !options.raw);
    SoundProgram program;
    RunSoundProgram(*header, file, device, program);

    // Without a start clip nothing is committed, even if the loop or end clip holds data, and the
    // command still succeeds.
    if (header->startClip.length == 0) {
        if (!Quiet()) std::puts("no start clip: the programs stay silent throughout, so no clip is written");
        folder.Keep();
        return kOk;
    }
    // The order here must match the Clip values, which index it.
    const SoundClip* clips[3] = {&header->startClip, &header->loopClip, &header->endClip};
    for (const Clip clip : {kStartClip, kLoopClip, kEndClip}) {
        // An empty clip is passed over without a word; one with data that was never queued gets
        // its reason printed, and neither makes the command fail.
        if (clips[clip]->length == 0) continue;
        if (std::find(device.queued.begin(), device.queued.end(), clip) == device.queued.end()) {
            const std::string reason = SilenceReason(*clips[clip], file, program, clip);
            if (!Quiet()) std::printf("%s: %s; skipped\n", kClipNames[clip], reason.c_str());
            continue;
        }
        std::string reason;
        // Commit comes before the Quiet test, as -q silences the report but not the writing.
        if (!device.Commit(clip, reason)) return Fail(paths[clip], reason);
        if (Quiet()) continue;
        std::printf("%s: clipRate %u deviceRate %u bytes %u\n", kClipNames[clip], ClipRate(clips[clip]->rateCode),
                    device.voiceRate[clip], device.pcmLength[clip]);
    }
    folder.Keep();
    return kOk;
}

}  // namespace

int Sound(Invocation& invocation) {
    SoundOptions options;
    // A zero anywhere in the list refuses the option. Giving the option again adds to the rates
    // already held.
    const auto rates = [&](std::string_view text) {
        std::vector<std::uint32_t> list;
        if (!ParseList(text, 999999999, list)) return false;
        for (const std::uint32_t rate : list) {
            if (rate == 0) return false;
            options.acceptedRates.insert(rate);
        }
        return true;
    };
    // Unlike the rates, a repeated -o replaces the earlier folder, so the last one counts.
    const Option table[] = {
        {"-o, --output, --out", true, [&](std::string_view dir) { options.out = dir; return !dir.empty(); },
         "names the folder to write in", "DIR", "write the clips in DIR, made if need be"},
        {"--device-accepts", true, rates, "the rates are whole numbers above 0 between commas, such as 7800,11025",
         "RATE,...", "the rates the device takes (default: every rate)"},
        {"--raw", false, [&](std::string_view) { options.raw = true; return true; }, {}, {},
         "bare 8-bit PCM as start.raw, ... in place of WAV files"},
        QuietOption(),
    };
    if (const auto done = ReadFileCommandLine(invocation, table)) return *done;
    if (options.out.empty()) return UsageError("sound needs the folder to write in: -o DIR");
    FileBytes bytes;
    if (const int failed = ReadSubject(invocation, bytes)) return failed;
    return Decode(invocation.subject, bytes, options);
}

}  // namespace floxa::tool
