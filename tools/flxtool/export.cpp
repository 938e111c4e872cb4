// flxtool export: an animation as an animated GIF, as a video with its sound or as a page that
// plays it, for sharing. The formats are the rows of one table: a new one is its writer's file
// and a row there, and the options, the usage and the errors all come from the rows.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

#include "anim/scale.h"
#include "tools/authoring/exportpage.h"
#include "tools/authoring/exportshow.h"
#include "tools/flxtool/args.h"
#include "tools/flxtool/command.h"
#include "tools/io/framestore.h"
#include "tools/io/pixelscale.h"
#include "tools/io/progress.h"
#include "tools/io/readfile.h"

namespace floxa::tool {

namespace {

bool WritePageFile(const ExportInput& input, const std::string& path, std::string& error) {
    return WritePage(input.show, input.file, input.name, path, error);
}

struct Format {
    std::string_view option;  // names the output by kind: "--gif"
    // The endings -o writes this kind for, in lower case; the first `shown` are the ones usage and
    // errors name, the rest are taken as well.
    std::array<std::string_view, 2> endings;
    std::size_t shown;
    bool endingDecides;            // the name must have one of the endings (the container follows it)
    std::string_view noun;         // "GIF", in "names the GIF to write"
    std::string_view said;         // what the line after writing calls the output
    std::string_view description;  // for the usage, after "an animated GIF, or ..."
    std::string_view help;         // its option's line in the help
    ExportWriter write;
};

constexpr Format kFormats[] = {
    {"--gif", {".gif"}, 1, false, "GIF", "GIF", "an animated GIF", "write an animated GIF, looping for ever", WriteGif},
    {"--video", {".mp4", ".webm"}, 2, true, "video", "video with its sound",
     "a video with the sound as the programs play it, the loop clip for N seconds (default 10)",
     "write a video with the sound: .mp4 (H.264, AAC) or .webm (VP9, Opus)", WriteVideo},
    {"--html", {".html", ".htm"}, 1, true, "page", "page with its sound",
     "a page that plays it with its sound and loads nothing else", "write a page that plays it with its sound",
     WritePageFile},
};
constexpr std::size_t kFormatCount = std::size(kFormats);

// The usage lines, made from the table when the program is built, so that they are there before
// anything runs (the command table copies them at start-up).
class UsageText {
public:
    constexpr void Put(std::string_view text) {
        for (const char c : text) {
            chars_[size_++] = c;
            column_ = c == '\n' ? 0 : column_ + 1;
        }
    }
    // `word` after a space, or at the start of a new line indented by `indent` when the line would
    // grow too long; indented without a space on a line just begun.
    constexpr void Word(std::string_view word, std::size_t indent) {
        if (column_ == 0) {
            Indent(indent);
        } else if (column_ + 1 + word.size() > kWidth) {
            Put("\n");
            Indent(indent);
        } else {
            Put(" ");
        }
        Put(word);
    }
    // Every word of `text`, split at its spaces.
    constexpr void Words(std::string_view text, std::size_t indent) {
        while (!text.empty()) {
            const std::size_t space = text.find(' ');
            Word(text.substr(0, space), indent);
            text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        }
    }
    constexpr std::string_view View() const { return {chars_.data(), size_}; }

private:
    // Lines are shown after "usage: " or as many spaces: 95 columns in all.
    static constexpr std::size_t kWidth = 88;
    constexpr void Indent(std::size_t indent) {
        for (std::size_t i = column_; i < indent; ++i) Put(" ");
    }
    std::array<char, 2048> chars_{};
    std::size_t size_ = 0, column_ = 0;
};

// "OUT.mp4|OUT.webm", for the kinds from `first` to `last`.
constexpr void PutOutNames(UsageText& text, std::size_t first, std::size_t last) {
    for (std::size_t f = first; f < last; ++f) {
        for (std::size_t e = 0; e < kFormats[f].shown; ++e) {
            if (f != first || e != 0) text.Put("|");
            text.Put("OUT");
            text.Put(kFormats[f].endings[e]);
        }
    }
}

constexpr UsageText MakeUsage() {
    constexpr std::string_view kCommon[] = {"[--scale N]", "[--seconds N]", "[-q]"};
    UsageText text;
    text.Put("flxtool export FILE -o ");
    PutOutNames(text, 0, kFormatCount);
    for (const std::string_view word : kCommon) text.Word(word, 20);
    text.Put("\nflxtool export FILE");
    for (std::size_t f = 0; f < kFormatCount; ++f) {
        UsageText group;
        group.Put("[");
        group.Put(kFormats[f].option);
        group.Put(" ");
        PutOutNames(group, f, f + 1);
        group.Put("]");
        text.Word(group.View(), 20);
    }
    for (const std::string_view word : kCommon) text.Word(word, 20);
    text.Put("\n");
    for (std::size_t f = 0; f < kFormatCount; ++f) {
        text.Words(kFormats[f].description, 29);
        if (f + 1 == kFormatCount) break;
        text.Put(",");
        text.Word("or", 29);
    }
    text.Put(";");
    text.Words("by default 240 pixels or more on its longer side", 29);
    text.Put("\n");
    return text;
}

}  // namespace

constexpr UsageText kUsageText = MakeUsage();
extern const std::string_view kExportUsage = kUsageText.View();

namespace {

struct ExportOptions {
    std::array<std::string, kFormatCount> outputs;  // by row; empty: not asked for
    std::uint32_t scale = 0;  // 0: the size people look at, SeenScale's
    std::uint32_t seconds = 10;  // of the loop clip, and of the loop part where a GIF needs it
};

bool EndsInOneOf(const Format& f, std::string_view name) {
    for (const std::string_view ending : f.endings) {
        if (!ending.empty() && EndsWithIgnoringCase(name, ending)) return true;
    }
    return false;
}

// What -o writes, by how its name ends; none for a name that ends in no row's ending.
const Format* FormatOf(std::string_view name) {
    for (const Format& f : kFormats) {
        if (EndsInOneOf(f, name)) return &f;
    }
    return nullptr;
}

// "a, b or c" with `last` " or ", "a, b, c" with ", ".
std::string Listed(const std::vector<std::string>& items, std::string_view last) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        text += i == 0 ? "" : i + 1 == items.size() ? last : ", ";
        text += items[i];
    }
    return text;
}

std::vector<std::string> ShownEndings(const Format& f) { return {f.endings.begin(), f.endings.begin() + f.shown}; }

// "names no .html file", "names no .mp4 or .webm file".
std::string NamesNone(const Format& f) { return "names no " + Listed(ShownEndings(f), " or ") + " file"; }

int Write(const std::string& name, std::span<const std::uint8_t> file, const ExportOptions& options) {
    // Every name is judged before anything is written, so that no output is left half done.
    for (std::size_t f = 0; f < kFormatCount; ++f) {
        const std::string& out = options.outputs[f];
        if (out.empty() || !kFormats[f].endingDecides) continue;
        if (!EndsInOneOf(kFormats[f], out)) return Fail(out, NamesNone(kFormats[f]));
    }
    Show show;
    std::string error;
    if (!BuildStore(file, show.header, show.geometry, show.store, error)) return Fail(name, error);
    const std::uint32_t scale = options.scale ? options.scale : SeenScale(show.header.width, show.header.height);
    if (!ScaleFrameSize(show.header.width, show.header.height, scale, show.width, show.height, error)) {
        return Fail(name, error);
    }
    show.scale = scale;
    show.colours = PictureColours(show.header, file, show.store);
    show.sequence = file.subspan(show.header.sequenceOffset, show.header.sequenceLength);
    const ExportInput input{show, file, name, options.seconds};
    for (std::size_t f = 0; f < kFormatCount; ++f) {
        const std::string& out = options.outputs[f];
        if (out.empty()) continue;
        if (!kFormats[f].write(input, out, error)) return Fail(out, error);
        Wrote(out, std::string(kFormats[f].said) + " of " + std::to_string(show.width) + " x " + std::to_string(show.height));
    }
    // A sprite of a few pixels stays small even at the largest factor the default takes.
    if (!options.scale && std::max(show.width, show.height) < 128 && !Quiet()) {
        std::printf("%s: exported at %u x %u, as the default grows a pixel at most %d times; --scale N grows it up to %d\n",
                    name.c_str(), show.width, show.height, kMaxSeenScale, kMaxScale);
    }
    return kOk;
}

}  // namespace

int Export(Invocation& invocation) {
    ExportOptions options;
    std::string output;  // -o's name, read once the others are known
    const auto out = [&](std::string_view name) { return output.empty() && !(output = name).empty(); };
    std::vector<std::string> endings, outNames;  // ".gif", ...; "OUT.gif", ...
    for (const Format& f : kFormats) {
        for (const std::string& e : ShownEndings(f)) {
            endings.push_back(e);
            outNames.push_back("OUT" + e);
        }
    }
    const std::string oHelp = "write OUT, of the kind its name ends in: " + Listed(endings, " or ");
    std::vector<Option> table = {{"-o, --output", true, out, "the output is named once, and not empty", "OUT", oHelp}};
    std::array<std::string, kFormatCount> rules, values;
    for (std::size_t f = 0; f < kFormatCount; ++f) {
        rules[f] = "names the " + std::string(kFormats[f].noun) + " to write";
        values[f] = "OUT" + std::string(kFormats[f].endings[0]);
        std::string& target = options.outputs[f];
        table.push_back({kFormats[f].option, true, [&target](std::string_view o) { target = o; return !o.empty(); },
                         rules[f], values[f], kFormats[f].help});
    }
    table.insert(table.end(), {
        {"--scale", true, [&](std::string_view n) { return ParseNumber(n, std::uint32_t{kMaxScale}, options.scale) && options.scale > 0; },
         "the scale is a whole number from 1 to 64", "N", "each pixel as N x N (1 to 64; default: 240 px on the longer side)"},
        {"--seconds", true, [&](std::string_view n) { return ParseNumber(n, 3600, options.seconds); },
         "the seconds are a whole number from 0 to 3600", "N", "how long the loop clip plays (default 10)"},
        QuietOption(),
    });
    if (const auto done = ReadFileCommandLine(invocation, table)) return *done;
    if (!output.empty()) {
        const Format* format = FormatOf(output);
        if (format == nullptr) return UsageError("-o " + output + ": export writes a name ending in " + Listed(endings, " or "));
        std::string& target = options.outputs[format - kFormats];
        if (!target.empty()) {
            return UsageError("-o " + output + " and " + std::string(format->option) + " " + target + " name one output twice");
        }
        target = output;
    }
    bool any = false;
    for (const std::string& o : options.outputs) any = any || !o.empty();
    if (!any) return UsageError("export needs the file to write: -o " + Listed(outNames, " or "));
    FileBytes bytes;
    if (const int failed = ReadSubject(invocation, bytes)) return failed;
    return Write(invocation.subject, bytes, options);
}

}  // namespace floxa::tool
