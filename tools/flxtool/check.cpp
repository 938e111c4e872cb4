// flxtool check: every limit the programs rely on, one line per problem.
#include <cstdio>

#include "anim/animfile.h"
#include "tools/flxtool/args.h"
#include "tools/flxtool/command.h"

namespace floxa::tool {

// No option lines are needed here, as Help adds them from the table.
extern const std::string_view kCheckUsage =
    "flxtool check FILE           check the file against every limit the programs rely on\n";

int Check(Invocation& invocation) {
    // The empty table leaves only -h, --help and one FILE; any other option, -q included, is a
    // usage error.
    if (const auto done = ReadFileCommandLine(invocation, {})) return *done;
    const std::string& name = invocation.subject;
    FileBytes bytes;
    // Non-zero is the exit code, its error already printed.
    if (const int failed = ReadSubject(invocation, bytes)) return failed;
    const auto problems = CheckAnimationFile(bytes);
    if (problems.empty()) {
        std::puts("ok");
        return kOk;
    }
    // The effect is not looked at: any problem fails the check.
    for (const FileProblem& p : problems) {
        std::fprintf(stderr, "%s: %s %s %s\n", name.c_str(), p.field.c_str(), p.value.c_str(),
                     p.reason.c_str());
    }
    return kFailed;
}

}  // namespace floxa::tool
