// flxtool.exe: the Windows build has no player module (SDL), so this file stands in for play's.
// Its row stays in the command table with no usage lines, as pack's and export's do.
#include "tools/flxtool/command.h"

namespace floxa::tool {

extern const std::string_view kPlayUsage{};

int Play(Invocation&) { return Usage(); }

}  // namespace floxa::tool
