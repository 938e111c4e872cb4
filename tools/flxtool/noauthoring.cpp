// flxtool.exe: the Windows build has none of the libraries that pack and export stand on, so this
// file stands in for theirs. Their rows stay in the command table with no usage lines, which the
// usage names as Linux-only and main never runs.
#include "tools/flxtool/command.h"

namespace floxa::tool {

extern const std::string_view kPackUsage{}, kExportUsage{};

int Pack(Invocation&) { return Usage(); }
int Export(Invocation&) { return Usage(); }

}  // namespace floxa::tool
