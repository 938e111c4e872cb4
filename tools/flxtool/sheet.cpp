// flxtool sheet: the contact sheet of an animation as one PNG, for looking at rather than reading.
#include <string_view>
#include <vector>

#include "tools/flxtool/args.h"
#include "tools/flxtool/command.h"
#include "tools/io/contactsheet.h"
#include "tools/io/framestore.h"
#include "tools/io/outputfile.h"
#include "tools/io/pixelscale.h"
#include "tools/io/readfile.h"

namespace floxa::tool {

// Turns an animation into one picture showing its stored frames and its sequence together. Sheet
// settles the input and output names from options and operands and loads the file; Write then
// decodes the frame store, describes it to DrawContactSheet through a SheetSource, encodes the
// result as an indexed PNG and writes it. The output name is judged before the input is read, so a
// slip in the arguments costs no decoding.
extern const std::string_view kSheetUsage =
    "flxtool sheet FILE -o OUT.png [--scale N] [-q]\n"
    "flxtool sheet FILE OUT.png [--scale N] [-q]\n"
    "                             a contact sheet: every stored frame with its number, and the\n"
    "                             sequence under them with its loop point marked\n";

namespace {

// BuildStore has to come first, as it fills the header and geometry that the rest reads. Failures
// to decode or draw are reported under the input's name, failures to encode or write under the
// output's.
int Write(const std::string& name, std::span<const std::uint8_t> file, const std::string& out, std::uint32_t scale) {
    AnimationHeader header;
    FrameGeometry geometry;
    std::vector<std::uint8_t> store;
    std::string error;
    if (!BuildStore(file, header, geometry, store, error)) return Fail(name, error);
    const std::vector<Rgb> colours = PictureColours(header, file, store);
    SheetSource source;
    source.width = header.width;
    source.height = header.height;
    source.frameCount = geometry.frameCount;
    // Builds one frame's pixels per call and holds store, header and geometry by reference, so
    // those locals must outlive the drawing.
    source.picture = [&](std::uint32_t n) { return FramePixels(store, header, geometry, n); };
    source.colours = colours;
    source.sequence = file.subspan(header.sequenceOffset, header.sequenceLength);
    source.loopStart = header.loopStart;
    const auto sheet = DrawContactSheet(source, scale, error);
    if (!sheet) return Fail(name, error);
    const auto png = EncodeIndexedPng(sheet->layout.width, sheet->layout.height, sheet->colours, sheet->pixels);
    if (png.empty()) return Fail(out, "does not fit in memory");
    if (!WriteOutputFile(out, png, error)) return Fail(out, error);
    Wrote(out, "contact sheet of " + std::to_string(sheet->layout.width) + " x " + std::to_string(sheet->layout.height));
    return kOk;
}

}  // namespace

int Sheet(Invocation& invocation) {
    std::uint32_t scale = 1;
    std::string out;
    // Testing out before assigning it refuses a second -o; testing it afterwards refuses an empty
    // name.
    const Option table[] = {
        {"-o, --output", true, [&](std::string_view name) { return out.empty() && !(out = name).empty(); },
         "the output is named once, and not empty", "OUT.png", "write the contact sheet to OUT.png"},
        {"--scale", true, [&](std::string_view n) { return ParseNumber(n, kMaxScale, scale) && scale > 0; },
         "the scale is a whole number from 1 to 64", "N", "each pixel as N x N (1 to 64; default 1)"},
        QuietOption(),
    };
    // The output may follow the file without -o, as it always could.
    std::vector<std::string> operands;
    if (const auto done = ReadCommandLine(invocation, table, operands)) return *done;
    if (operands.empty()) return UsageError("sheet needs the animation FILE");
    // Two operands are expected only when -o gave no name. For "a.flx b.png -o c.png" this is 1,
    // so b.png is reported as one too many and does not replace c.png.
    const std::size_t words = out.empty() && operands.size() > 1 ? 2 : 1;
    if (words == 2) out = operands[1];
    if (out.empty()) return UsageError("sheet needs the PNG to write: -o OUT.png");
    if (operands.size() > words) return UsageError(operands[words] + ": sheet reads one FILE and writes one PNG");
    invocation.subject = operands[0];
    // A slip of the arguments must not write a picture over the animation or anything else.
    if (!EndsWithIgnoringCase(out, ".png")) return Fail(out, "names no .png file; the contact sheet is a PNG");
    FileBytes bytes;
    if (const int failed = ReadSubject(invocation, bytes)) return failed;
    return Write(invocation.subject, bytes, out, scale);
}

}  // namespace floxa::tool
