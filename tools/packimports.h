// Other ways into pack than PNG frames: one animated GIF, or one sprite sheet cut by --sheet.
// Linux-only, like pack.
#pragma once

#include <string>
#include <vector>

#include "tools/flxtool.h"
#include "tools/packframes.h"

namespace floxa::tool {

enum class Import { None, Read, Failed };

// None when the input is neither one GIF nor a sheet. Otherwise its pictures, with the sequence,
// loop start and wait that show them as a viewer does put in `options` where the command line
// gives none, and what pack is to say of them; Failed once the reason is reported.
Import ReadImport(PackOptions& options, std::vector<Picture>& pictures, std::vector<std::string>& notes);

}  // namespace floxa::tool
