// The pages: one self-contained HTML file that plays one animation as the programs' window does,
// with its sound (`export --html`), and the viewer that plays any file opened or dropped on it.
// Both run the programs' own core, compiled to WebAssembly, from inside the page. Linux-only, like
// the exports.
//
// Limits: the file is carried whole (deflated, in base64), so a page is about its deflated size
// and the module's (some 60 KB) above the script's few; the page refuses nothing that the programs
// take. Without the module (a build without Emscripten) no page can be written.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tools/authoring/exportshow.h"

namespace floxa::tool {

// The WebAssembly module this flxtool carries; empty when it was built without one.
std::span<const std::uint8_t> CoreModule();

// What a page is made of: the module, the animation (empty in the viewer) and how it is shown.
struct PageParts {
    std::span<const std::uint8_t> module;
    std::span<const std::uint8_t> file;
    std::string name, title;  // the file's name as the page says it, and the page's title
    std::uint32_t scale = 0;  // 0: the largest factor that fits the window
};

// The page's text.
std::string PageText(const PageParts& parts);

// The viewer's text, with this flxtool's module.
std::string ViewerText();

// `text` for HTML text and attribute values.
std::string EscapeHtml(const std::string& text);

// The page for the animation file `name` (its title the name without folders or extension) to
// `path` (export's table has judged its ending).
bool WritePage(const Show& show, std::span<const std::uint8_t> file, const std::string& name,
               const std::string& path, std::string& error);

}  // namespace floxa::tool
