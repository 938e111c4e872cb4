// An Aseprite frame flattened: its cels drawn in order with normal blending, or, for an indexed
// sprite drawn without part opacity, its indices kept.
#include <zlib.h>

#include <algorithm>
#include <new>

#include "tools/authoring/aseprite.h"

namespace floxa::tool {

// Paints cels[n] in its stored order, later cels over earlier ones. n must be a valid index into
// file.cels, as it is not checked here. On false, error holds the reason and picture may be partly
// filled, so only a true result makes it usable.
bool ComposeAseprite(std::span<const std::uint8_t> bytes, const AsepriteFile& file, std::size_t n, Picture& picture,
                     std::string& error) {
    const std::uint32_t pixelBytes = file.depth / 8;
    const std::size_t count = std::size_t{file.width} * file.height;
    const auto& cels = file.cels[n];
    // Cel and layer opacity multiplied on the 0 to 255 scale, rounded down: 128 and 128 give 64.
    // The result is 255 only when both are 255.
    const auto opacity = [&](const AsepriteCel& cel) { return cel.opacity * file.layers[cel.layer].opacity / 255; };
    // A frame without cels counts as fully opaque, so an indexed one stays indexed and comes out
    // as the see-through entry throughout.
    const bool indices = file.depth == 8 && std::all_of(cels.begin(), cels.end(), [&](const AsepriteCel& c) { return opacity(c) == 255; });
    try {
        picture = {};
        picture.width = file.width, picture.height = file.height;
        // One index a pixel, or four bytes of RGBA that begin with alpha 0.
        std::vector<std::uint8_t> canvas(indices ? count : 4 * count, indices ? file.transparent : 0), pixels;
        for (const AsepriteCel& cel : cels) {
            const std::size_t size = std::size_t{cel.width} * cel.height * pixelBytes;
            const std::uint8_t* from = bytes.data() + cel.at;
            if (cel.compressed) {
                pixels.resize(size);
                uLongf made = size;
                // made goes in as the room available and comes out as the length written. A stream
                // that yields too little is caught by the second test, one that yields too much by
                // zlib's own result.
                if (uncompress(pixels.data(), &made, from, cel.bytes) != Z_OK || made != size) {
                    return error = "has a cel of frame " + std::to_string(n) + " whose pixels do not inflate", false;
                }
                from = pixels.data();
            }
            const bool background = file.layers[cel.layer].background;
            const std::uint32_t alpha = static_cast<std::uint32_t>(opacity(cel));
            for (std::uint32_t y = 0; y < cel.height; ++y) {
                // Cels may lie partly outside the canvas. The sum is signed and 64 bits wide, so
                // at y = -3 the first three rows are skipped instead of wrapping round.
                const std::int64_t cy = std::int64_t{cel.y} + y;
                if (cy < 0 || cy >= file.height) continue;
                for (std::uint32_t x = 0; x < cel.width; ++x) {
                    const std::int64_t cx = std::int64_t{cel.x} + x;
                    if (cx < 0 || cx >= file.width) continue;
                    const std::uint8_t* p = from + (std::size_t{y} * cel.width + x) * pixelBytes;
                    const std::size_t at = static_cast<std::size_t>(cy * file.width + cx);
                    if (indices) {
                        // On a background layer the see-through index is a colour like the others
                        // and covers what lies beneath.
                        if (p[0] != file.transparent || background) canvas[at] = p[0];
                        continue;
                    }
                    std::uint32_t r = p[0], g = p[0], b = p[0], a = 255;
                    if (file.depth == 32) g = p[1], b = p[2], a = p[3];
                    if (file.depth == 16) a = p[1];
                    if (file.depth == 8) {
                        // An index past the palette's end is drawn black.
                        const Rgb c = p[0] < file.palette.size() ? file.palette[p[0]] : Rgb{0, 0, 0};
                        r = c.red, g = c.green, b = c.blue, a = p[0] == file.transparent && !background ? 0 : 255;
                    }
                    // Normal blending: this colour at its alpha over what is beneath.
                    a = a * alpha / 255;
                    std::uint8_t* d = &canvas[4 * at];
                    // The canvas holds colours not multiplied by their alpha, hence the division
                    // by out. With a = 128 over an opaque pixel, under is 127 and out 255; red 200
                    // over red 100 becomes (200 * 128 + 100 * 127) / 255 = 150.
                    const std::uint32_t under = d[3] * (255 - a) / 255, out = a + under;
                    // Both are fully see-through: nothing to draw, and the divisions below would
                    // be by zero.
                    if (out == 0) continue;
                    d[0] = static_cast<std::uint8_t>((r * a + d[0] * under) / out);
                    d[1] = static_cast<std::uint8_t>((g * a + d[1] * under) / out);
                    d[2] = static_cast<std::uint8_t>((b * a + d[2] * under) / out);
                    d[3] = static_cast<std::uint8_t>(out);
                }
            }
        }
        if (indices) {
            // Checked on the finished canvas, so an entry that later cels cover completely does
            // not count, while the see-through entry does wherever it still shows.
            for (const std::uint8_t i : canvas) {
                if (i >= 16 || i >= file.palette.size()) {
                    return error = "draws frame " + std::to_string(n) + " with palette entry " + std::to_string(i) +
                                   "; pack keeps an indexed sprite's palette as it is, which holds 16 colours (give the "
                                   "sprite 16, or make it RGB to have them quantized)",
                           false;
                }
            }
            picture.colours = file.palette;
            picture.pixels = std::move(canvas);
            return true;
        }
        // What is see-through is laid on black, as pack lays a PNG's.
        picture.pixels.resize(3 * count);
        for (std::size_t i = 0; i < count; ++i) {
            // Over black only the colour's own share remains: 200 at alpha 128 becomes 100.
            for (int k = 0; k < 3; ++k) picture.pixels[3 * i + k] = static_cast<std::uint8_t>(canvas[4 * i + k] * canvas[4 * i + 3] / 255);
        }
    } catch (const std::bad_alloc&) {
        return error = "its frames do not fit in memory", false;
    }
    return true;
}

}  // namespace floxa::tool
