// flxtool: inspects, checks and exports animation files.
#include "tools/flxtool.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string_view>

#include "anim/animfile.h"
#include "anim/frames.h"
#include "tools/pixelscale.h"
#if FLXTOOL_PLAY
#include "sdl/player.h"
#endif

namespace floxa::tool {

namespace {

// The preprocessor joins these literals into one string. The semicolon that ends it stands in both
// branches of the last conditional and nowhere else, so a line added after either must move it.
constexpr char kUsageText[] =
    "usage: flxtool info FILE            show every header field and the frame geometry\n"
    "       flxtool check FILE           check the file against every limit the programs rely on\n"
    "       flxtool frames FILE --raw OUT   write the decoded frame store, byte for byte\n"
    "       flxtool frames FILE --png DIR [--scale N]\n"
    "                                    write one PNG per frame in the animation's colours, each\n"
    "                                    pixel as N x N (1 to 64)\n"
    "       flxtool sound FILE --out DIR [--device-accepts RATE,RATE,...] [--raw]\n"
    "                                    decode the clips to start.wav, loop.wav and end.wav (or .raw)\n"
    "                                    at the rates such a device would be opened with\n"
#if FLXTOOL_PLAY
    "       flxtool play FILE [--scale N] [--seconds N] [--mute]\n"
    "                                    play it in a window with its sound (Linux only)\n"
#endif
#if FLXTOOL_MAKER
    "       flxtool pack -o OUT.flx FRAME.png... [--sequence 0,1,2,1] [--loop-start N] [--wait N]\n"
    "                    [--start-sound A.wav] [--loop-sound B.wav] [--end-sound C.wav]\n"
    "                    [--format 4|8] [--dither]\n"
    "                                    make an animation file from PNG frames and sound files;\n"
    "                                    OUT ends in .flx and is no input, nor a file of another kind\n"
    "       flxtool export FILE [--gif OUT.gif] [--video OUT.mp4|OUT.webm] [--scale N] [--seconds N]\n"
    "                                    an animated GIF, or a video with the sound as the programs\n"
    "                                    play it, the loop clip for N seconds (default 10)\n";
#else
    "pack and export are in the Linux build of flxtool only.\n";
#endif

// The wide parameter makes `%llu` right for header fields and frame sizes of different widths.
void Field(const char* name, unsigned long long value) { std::printf("%s: %llu\n", name, value); }

// Prints one clip under a dotted name, such as "startClip.offset: 512" for an offset of 512.
void ClipFields(const char* name, const SoundClip& clip) {
    const std::string prefix = name;
    Field((prefix + ".offset").c_str(), clip.offset);
    Field((prefix + ".length").c_str(), clip.length);
    Field((prefix + ".rateCode").c_str(), clip.rateCode);
}

}  // namespace

int Usage() {
    std::fputs(kUsageText, stderr);
    return kUsage;
}

int Fail(const std::string& name, const std::string& reason) {
    std::fprintf(stderr, "flxtool: %s: %s\n", name.c_str(), reason.c_str());
    return kFailed;
}

// Takes the first problem in the checker's order whose effect is Refused and passes over those
// with another effect.
std::string RefusalReason(std::span<const std::uint8_t> file) {
    for (const FileProblem& p : CheckAnimationFile(file)) {
        if (p.effect == Effect::Refused) return "refused: " + p.field + " " + p.value + " " + p.reason;
    }
    // Empty means that no problem refuses the file, though Check may still list some.
    return {};
}

// The parser says only that the header failed, so the reason comes from a second pass over the
// file through RefusalReason.
int Info(const std::string& name, std::span<const std::uint8_t> file) {
    const auto header = ParseAnimationHeader(file);
    if (!header) return Fail(name, RefusalReason(file));
    const AnimationHeader& h = *header;
    // The precision stops the read after six characters, so the magic needs no terminating zero.
    std::printf("magic: %.6s\n", h.magic.data());
    Field("pixelFormat", h.pixelFormat);
    Field("width", h.width);
    Field("height", h.height);
    Field("frameDataOffset", h.frameDataOffset);
    Field("paletteOffset", h.paletteOffset);
    Field("sequenceOffset", h.sequenceOffset);
    Field("sequenceLength", h.sequenceLength);
    Field("loopStart", h.loopStart);
    Field("frameWait", h.frameWait);
    ClipFields("startClip", h.startClip);
    ClipFields("loopClip", h.loopClip);
    ClipFields("endClip", h.endClip);
    // These three values are worked out from the header and the file, not read from a field.
    const FrameGeometry g = MeasureFrames(h, file);
    Field("frameCount", g.frameCount);
    Field("rowStride", g.rowStride);
    Field("frameSize", g.frameSize);
    return kOk;
}

// Stricter than RefusalReason: any problem, whatever its effect, is printed and makes the exit
// code 1.
int Check(const std::string& name, std::span<const std::uint8_t> file) {
    const auto problems = CheckAnimationFile(file);
    if (problems.empty()) {
        std::puts("ok");
        return kOk;
    }
    for (const FileProblem& p : problems) {
        std::fprintf(stderr, "%s: %s %s %s\n", name.c_str(), p.field.c_str(), p.value.c_str(),
                     p.reason.c_str());
    }
    return kFailed;
}

}  // namespace floxa::tool

namespace floxa::tool {
namespace {

// "3900,7800" as a set of rates; false for anything but positive decimal numbers.
bool ParseRates(std::string_view text, std::set<std::uint32_t>& rates) {
    // Each pass takes one item off the front: "3900,7800" gives 3900 and leaves "7800", which has
    // no comma and so empties the text. Rates stored before a bad item stay in the set, so a
    // caller must drop it on false.
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        std::uint64_t rate = 0;
        // Nine digits reach 999,999,999 at most, which fits 32 bits, so the cast below loses
        // nothing. An empty item, as in "3900,,7800", is refused here.
        if (item.empty() || item.size() > 9) return false;
        for (const char c : item) {
            if (c < '0' || c > '9') return false;
            rate = rate * 10 + static_cast<unsigned>(c - '0');
        }
        if (rate == 0) return false;
        // A rate given twice is kept once, as this is a set.
        rates.insert(static_cast<std::uint32_t>(rate));
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        // After "3900," the rest is empty and the loop would end as if the list were complete, so
        // a trailing comma is refused here.
        if (comma != std::string_view::npos && text.empty()) return false;
    }
    return !rates.empty();
}

// Words 0 to 2 are the program, the command and the file, so options begin at 3. A repeated --out
// replaces the earlier one, while repeated --device-accepts lists add up.
bool ParseSoundOptions(int argc, char** argv, SoundOptions& options) {
    for (int i = 3; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--raw") {
            options.raw = true;
        } else if (arg == "--out" && i + 1 < argc) {
            options.out = argv[++i];
        } else if (arg == "--device-accepts" && i + 1 < argc) {
            if (!ParseRates(argv[++i], options.acceptedRates)) return false;
        } else {
            // An option that lacks its value also lands here, since the tests above ask for a word
            // after it.
            return false;
        }
    }
    // --out is required, and an empty name counts as none.
    return !options.out.empty();
}

// Settles the whole command line first, then reads the file once and hands its bytes to one
// command. A new command needs both a case in `known` and a dispatch line below, or it falls
// through to the frames code.
int Run(int argc, char** argv) {
#if FLXTOOL_PLAY
    // Stands before the count test, so "play" with no file reaches the player's own handling. It
    // gets just the words after "play".
    if (argc >= 2 && std::string_view(argv[1]) == "play") return sdl::PlayCommand(argc - 2, argv + 2);
#endif
    // Everything below reads argv[2] without a further test.
    if (argc < 3) return Usage();
    const std::string_view command = argv[1];
    const std::string name = argv[2];
#if FLXTOOL_MAKER
    // Returns before the file is read, because pack's argv[2] is one of its options or frames and
    // not an animation to load.
    if (command == "pack") {
        PackOptions packOptions;
        return ParsePackOptions(argc, argv, packOptions) ? Pack(packOptions) : Usage();
    }
    ExportOptions exportOptions;
    // The options are parsed only for "export"; for other commands the `&&` stops first.
    const bool exporting = command == "export" && ParseExportOptions(argc, argv, exportOptions);
#else
    // Lets the test of `known` below compile unchanged; "export" then ends in the usage.
    const bool exporting = false;
#endif
    SoundOptions soundOptions;
    std::uint32_t scale = 1;
    // The count is tested first, so argv[3] is read only when it exists.
    const bool png = command == "frames" && argc >= 5 && std::string_view(argv[3]) == "--png";
    // Counts include the program's name: "flxtool frames F --raw OUT" is 5 and "flxtool frames F
    // --png DIR --scale 4" is 7. This expression also fills `scale` and `soundOptions` as it tests
    // them; without --scale the factor stays 1. ParseNumber accepts 0, hence the extra test.
    const bool known = (command == "info" || command == "check") ? argc == 3
                       : command == "frames" ? (argc == 5 && std::string_view(argv[3]) == "--raw") ||
                                                   (png && argc == 5) ||
                                                   (png && argc == 7 && std::string_view(argv[5]) == "--scale" &&
                                                    ParseNumber(argv[6], kMaxScale, scale) && scale > 0)
                       : command == "sound" ? ParseSoundOptions(argc, argv, soundOptions)
                                            : exporting;
    // A wrong command line ends here with exit code 2, before the file is opened.
    if (!known) return Usage();

    FileBytes bytes;
    std::string error;
    if (!ReadWholeFile(name, bytes, error)) return Fail(name, error);
    // A view into `bytes`, which must outlive every command called below.
    const std::span<const std::uint8_t> file(bytes);
    if (command == "info") return Info(name, file);
    if (command == "check") return Check(name, file);
    if (command == "sound") return Sound(name, file, soundOptions);
#if FLXTOOL_MAKER
    if (exporting) return Export(name, file, exportOptions);
#endif
    // Only "frames" is left here, and `known` has proved that argv[3] is --raw or --png and that
    // argv[4] exists.
    if (std::string_view(argv[3]) == "--raw") return FramesRaw(name, file, argv[4]);
    return FramesPng(name, file, argv[4], scale);
}

}  // namespace
}  // namespace floxa::tool

int main(int argc, char** argv) {
    using namespace floxa::tool;
    // Whatever a command did not foresee still ends in one line and exit 1, never in an abort; the
    // unwinding removes every temporary file on the way out.
    std::string name = argc >= 3 ? argv[2] : "flxtool";
    // For pack, argv[2] is not the file the error is about, so the word after -o is named instead,
    // the last one if there are several. The loop's bound comes first and ensures that argv[1]
    // exists.
    for (int i = 2; i + 1 < argc && std::string_view(argv[1]) == "pack"; ++i) {
        if (std::string_view(argv[i]) == "-o") name = argv[i + 1];
    }
    // std::bad_alloc derives from std::exception, so its handler must come first or the plain
    // memory message would never be printed.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        return Fail(name, "does not fit in memory");
    } catch (const std::exception& e) {
        return Fail(name, std::string("failed: ") + e.what());
    } catch (...) {
        return Fail(name, "failed");
    }
}
