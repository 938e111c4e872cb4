/*
 * Builds a self-contained HTML page by filling a template with the script, the style, the
 * WebAssembly module and, for an exported animation, its file. The binary parts are deflated and
 * then written in base64, so they can stand in the page as text. PageText serves both kinds of
 * page: an empty file makes it the viewer, with its controls and no animation. WritePage checks
 * the path and the module before it builds anything, then hands the finished text to
 * WriteOutputFile.
 */
#include "tools/authoring/exportpage.h"

#include <zlib.h>

#include <filesystem>
#include <map>
#include <vector>

#include "tools/authoring/pagetemplate.h"
#include "tools/authoring/sha256.h"
#include "tools/io/outputfile.h"

namespace floxa::tool {

namespace {

// Each three bytes become four digits of six bits, and a short last group is filled up with '='.
// The single byte 0x4D gives v = 0x4D0000, the digits 19 and 16, and so "TQ==". Empty input gives
// empty text.
std::string Base64(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = std::uint32_t{bytes[i]} << 16;
        if (n > 1) v |= std::uint32_t{bytes[i + 1]} << 8;
        if (n > 2) v |= bytes[i + 2];
        for (std::size_t k = 0; k < 4; ++k) text += k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

// zlib's format, which the browsers' DecompressionStream("deflate") reads; empty when zlib
// cannot have the memory.
std::vector<std::uint8_t> Deflate(std::span<const std::uint8_t> bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> packed;
    // Input longer than UINT32_MAX bytes also comes back empty, before any memory is taken for it.
    if (bytes.size() > UINT32_MAX) return packed;
    packed.resize(size);
    if (compress2(packed.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    // compress2 has replaced the bound in size with the length it really wrote.
    packed.resize(size);
    return packed;
}

// A source expression for the content security policy, quotes included. Browsers hash the exact
// text between the tags, so the script and style must reach the page unchanged, without escaping
// or added white space, or they are blocked.
std::string Hash(const char* text) {
    const std::string_view view(text);
    return "'sha256-" + Base64(Sha256({reinterpret_cast<const std::uint8_t*>(view.data()), view.size()})) + "'";
}

// Every @MARK@ of the template by its text, in one pass: what goes in is never read for marks.
std::string Fill(std::string_view page, const std::map<std::string, std::string>& marks) {
    std::string text;
    for (std::size_t at = 0; at < page.size();) {
        const std::size_t mark = page.find('@', at);
        const std::size_t end = mark == std::string_view::npos ? mark : page.find('@', mark + 1);
        const auto found = end == std::string_view::npos ? marks.end()
                                                         : marks.find(std::string(page.substr(mark + 1, end - mark - 1)));
        // No known mark starts here, so only the text through this '@' is copied and the search
        // resumes right after it. The next '@' may still open a mark: in "a@b@TITLE@", "b" is
        // unknown, "a@" is copied, and TITLE is then found. With no '@' left, the rest is copied
        // and the loop ends.
        if (found == marks.end()) {
            const std::size_t next = mark == std::string_view::npos ? page.size() : mark + 1;
            text.append(page.substr(at, next - at));
            at = next;
            continue;
        }
        text.append(page.substr(at, mark - at)).append(found->second);
        at = end + 1;
    }
    return text;
}

}  // namespace

std::string EscapeHtml(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            // Control characters, line breaks and tabs among them, become spaces. The cast keeps
            // bytes from 0x80 up, and with them UTF-8 text, out of that test where char is signed.
            default: out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
    return out;
}

std::string PageText(const PageParts& parts) {
    // The script and the style by their hashes, and WebAssembly compiled from the page's own bytes
    // (which Chromium and Firefox allow only under 'wasm-unsafe-eval' once script-src is given);
    // nothing else, from anywhere.
    const std::string policy = "default-src 'none'; script-src " + Hash(kPageScript) +
                               " 'wasm-unsafe-eval'; style-src " + Hash(kPageStyle) +
                               "; base-uri 'none'; form-action 'none'";
    // Decided on the raw file, because deflating nothing still yields a few bytes; the viewer's
    // ANIMATION has to be left out explicitly to be empty.
    const bool viewer = parts.file.empty();
    return Fill(kPageTemplate, {
                                   {"POLICY", policy},
                                   {"TITLE", EscapeHtml(parts.title)},
                                   {"STYLE", kPageStyle},
                                   {"SCRIPT", kPageScript},
                                   {"SCALE", parts.scale == 0 ? "" : std::to_string(parts.scale)},
                                   {"CORE", Base64(Deflate(parts.module))},
                                   {"NAME", EscapeHtml(parts.name)},
                                   {"ANIMATION", viewer ? "" : Base64(Deflate(parts.file))},
                                   {"OPEN", viewer ? kViewerControls : ""},
                               });
}

std::string ViewerText() { return PageText({CoreModule(), {}, "", "FLOXA viewer", 0}); }

// Of show only the scale is used here; the animation itself travels as the bytes in file.
bool WritePage(const Show& show, std::span<const std::uint8_t> file, const std::string& name,
               const std::string& path, std::string& error) {
    if (!EndsWithIgnoringCase(path, ".html") && !EndsWithIgnoringCase(path, ".htm")) {
        return error = "names no .html file", false;
    }
    if (CoreModule().empty()) {
        return error = "pages are unavailable: this flxtool was built without its WebAssembly module", false;
    }
    // The animation's own name, not the folders it came from: the page is made to be passed on.
    const std::filesystem::path own = std::filesystem::path(name).filename();
    // For "art/walk.bin" the page is given the name "walk.bin" and the title "walk".
    const std::string text = PageText({CoreModule(), file, own.string(), own.stem().string(), show.scale});
    return WriteOutputFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

}  // namespace floxa::tool
