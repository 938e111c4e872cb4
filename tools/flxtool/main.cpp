// flxtool: inspects, checks, makes and exports animation files. The table below is every command
// there is; each command's file reads its options and holds its usage lines.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "tools/flxtool/command.h"

namespace floxa::tool {

namespace {

const Command kCommands[] = {
    {"info", Info, kInfoUsage, false},
    {"check", Check, kCheckUsage, false},
    {"frames", Frames, kFramesUsage, false},
    {"sheet", Sheet, kSheetUsage, false},
    {"sound", Sound, kSoundUsage, false},
    {"pack", Pack, kPackUsage, true},
    {"export", Export, kExportUsage, true},
    {"play", Play, kPlayUsage, true},
};

// A command that needs the authoring libraries is in this build when its own file is: the one that
// stands in for it has no usage lines.
bool Built(const Command& command) { return !command.authoring || !command.usage.empty(); }

}  // namespace

int Usage() {
    // Every line but the first is indented under "usage: ".
    std::string text = "usage: ";
    std::vector<std::string_view> missing;
    for (const Command& command : kCommands) {
        if (!Built(command)) {
            missing.push_back(command.name);
            continue;
        }
        for (std::string_view lines = command.usage; !lines.empty();) {
            const std::size_t end = lines.find('\n') + 1;
            if (text.size() > 7) text += "       ";
            text += lines.substr(0, end);
            lines = lines.substr(end);
        }
    }
    for (std::size_t i = 0; i < missing.size(); ++i) {
        text += i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ";
        text += missing[i];
    }
    if (!missing.empty()) text += std::string(missing.size() == 1 ? " is" : " are") + " in the Linux build of flxtool only.\n";
    std::fputs(text.c_str(), stderr);
    return kUsage;
}

int Fail(const std::string& name, const std::string& reason) {
    std::fprintf(stderr, "flxtool: %s: %s\n", name.c_str(), reason.c_str());
    return kFailed;
}

int ReadSubject(const Invocation& invocation, FileBytes& bytes) {
    std::string error;
    return ReadWholeFile(invocation.subject, bytes, error) ? kOk : Fail(invocation.subject, error);
}

}  // namespace floxa::tool

int main(int argc, char** argv) {
    using namespace floxa::tool;
    if (argc < 3) return Usage();
    const std::string_view name = argv[1];
    for (const Command& command : kCommands) {
        if (command.name != name) continue;
        if (!Built(command)) return Usage();
        Invocation invocation{{argv + 2, argv + argc}, argv[2]};
        // Whatever a command did not foresee still ends in one line and exit 1, never in an abort;
        // the unwinding removes every temporary file on the way out.
        try {
            return command.run(invocation);
        } catch (const std::bad_alloc&) {
            return Fail(invocation.subject, "does not fit in memory");
        } catch (const std::exception& e) {
            return Fail(invocation.subject, std::string("failed: ") + e.what());
        } catch (...) {
            return Fail(invocation.subject, "failed");
        }
    }
    return Usage();
}
