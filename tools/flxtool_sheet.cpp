// flxtool sheet: the contact sheet of an animation as one PNG, for looking at rather than reading.
#include <string_view>

#include "tools/contactsheet.h"
#include "tools/flxtool.h"
#include "tools/outputfile.h"
#include "tools/pixelscale.h"

namespace floxa::tool {

namespace {

// The length test asks for at least one character before the extension, so ".png" alone is
// refused. The loop folds only ASCII capitals, so "A.PNG" passes.
bool EndsWithPng(std::string_view name) {
    if (name.size() < 5) return false;
    std::string end(name.substr(name.size() - 4));
    for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".png";
}

// A failed BuildStore ends with kFailed and no message from here, while the later steps report
// their errors through Fail.
int Sheet(const std::string& name, std::span<const std::uint8_t> file, const std::string& out, std::uint32_t scale) {
    AnimationHeader header;
    FrameGeometry geometry;
    std::vector<std::uint8_t> store;
    if (!BuildStore(name, file, header, geometry, store)) return kFailed;
    const std::vector<Rgb> colours = PictureColours(header, file, store);
    SheetSource source;
    source.width = header.width;
    source.height = header.height;
    source.frameCount = geometry.frameCount;
    // The lambda holds store, header and geometry by reference, so source may be used only while
    // these locals live. DrawContactSheet calls it once for each frame, before this function
    // returns.
    source.picture = [&](std::uint32_t n) { return FramePixels(store, header, geometry, n); };
    source.colours = colours;
    // subspan checks no bounds, so the header's offset and length must lie within file by now.
    source.sequence = file.subspan(header.sequenceOffset, header.sequenceLength);
    source.loopStart = header.loopStart;
    std::string error;
    const auto sheet = DrawContactSheet(source, scale, error);
    if (!sheet) return Fail(name, error);
    const auto png = EncodeIndexedPng(sheet->layout.width, sheet->layout.height, sheet->colours, sheet->pixels);
    if (png.empty()) return Fail(out, "does not fit in memory");
    return WriteOutputFile(out, png, error) ? kOk : Fail(out, error);
}

}  // namespace

int SheetCommand(int argc, char** argv) {
    std::uint32_t scale = 1;
    if (argc != 4 && argc != 6) return Usage();
    // Zero is refused because drawing divides by scale; without the option scale stays 1.
    if (argc == 6 && (std::string_view(argv[4]) != "--scale" || !ParseNumber(argv[5], kMaxScale, scale) || scale == 0)) {
        return Usage();
    }
    const std::string name = argv[2], out = argv[3];
    // A slip of the arguments must not write a picture over the animation or anything else.
    if (!EndsWithPng(out)) return Fail(out, "names no .png file; the contact sheet is a PNG");
    FileBytes bytes;
    std::string error;
    if (!ReadWholeFile(name, bytes, error)) return Fail(name, error);
    return Sheet(name, bytes, out, scale);
}

}  // namespace floxa::tool
