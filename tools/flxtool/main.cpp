// flxtool: inspects, checks, makes and exports animation files. The table below is every command
// there is; each command's file reads its options and holds its usage lines.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "tools/flxtool/command.h"
#include "tools/io/progress.h"

namespace floxa::tool {

namespace {

// Picks a command by its first argument and turns whatever comes of it into an exit code. main
// looks the name up in this table and passes the row to Run, which answers a request for help
// itself or calls the row's function with an Invocation. Commands report back through UsageError
// for a wrong command line and Fail for a file that cannot be handled. Run sets `running` before
// anything else, since UsageError words its hint from it.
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

constexpr std::string_view kToolLines =
    "flxtool --help | -h          this text\n"
    "flxtool help COMMAND         that command's usage and options, as COMMAND --help\n"
    "flxtool --version            the version\n";

const Command* running = nullptr;

bool Built(const Command& command) { return !command.usage.empty(); }

// Lines under "usage: ", every line but the first indented under it.
void AddLines(std::string& text, std::string_view lines) {
    // Each text has to end in a newline: with none left, npos + 1 wraps to 0, and the loop would
    // take nothing and never end.
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n') + 1;
        // Seven spaces, the width of the "usage: " that Lines puts in front at the end.
        if (!text.empty()) text += "       ";
        text += lines.substr(0, end);
        lines = lines.substr(end);
    }
}

std::string Lines(const Command* only) {
    std::string text;
    std::vector<std::string_view> missing;
    for (const Command& command : kCommands) {
        // Rows are compared by address, so `only` has to point into kCommands, not at a copy.
        if (only && only != &command) continue;
        if (!Built(command)) {
            missing.push_back(command.name);
            continue;
        }
        AddLines(text, command.usage);
    }
    if (!only) AddLines(text, kToolLines);
    for (std::size_t i = 0; i < missing.size(); ++i) {
        // Three missing names read "pack, export and play"; two are joined by " and " alone.
        text += i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ";
        text += missing[i];
    }
    if (!missing.empty()) text += std::string(missing.size() == 1 ? " is" : " are") + " in the Linux build of flxtool only.\n";
    return "usage: " + text;
}

bool AsksForHelp(std::string_view word) { return word == "--help" || word == "-h"; }

const Command* Find(std::string_view name) {
    for (const Command& command : kCommands) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

// The command's words are read by the option reader, which holds its help: every command answers
// -h and --help from its own table of options.
int Run(const Command& command, std::span<char* const> words) {
    running = &command;
    if (!Built(command)) {
        std::fprintf(stderr, "flxtool: %s is in the Linux build of flxtool only\n", command.name.data());
        return kUsage;
    }
    Invocation invocation{words, !words.empty() ? words[0] : ""};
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

}  // namespace

// The same text as --help, but on standard error and with the usage exit code, as nobody asked for
// it.
int Usage() {
    std::fputs(Lines(nullptr).c_str(), stderr);
    return kUsage;
}

int UsageError(const std::string& what) {
    const std::string help = running ? "flxtool " + std::string(running->name) + " --help" : "flxtool --help";
    std::fprintf(stderr, "flxtool: %s\nTry '%s' for the usage.\n", what.c_str(), help.c_str());
    return kUsage;
}

std::string_view RunningCommand() { return running ? running->name : std::string_view{}; }

std::string CommandUsage() { return Lines(running); }

void Wrote(const std::string& path, const std::string& what) {
    if (Quiet()) return;
    std::error_code code;
    const auto bytes = std::filesystem::file_size(path, code);
    std::printf("%s: %s, %llu bytes\n", path.c_str(), what.c_str(), code ? 0ull : static_cast<unsigned long long>(bytes));
}

int Fail(const std::string& name, const std::string& reason) {
    std::fprintf(stderr, "flxtool: %s: %s\n", name.c_str(), reason.c_str());
    return kFailed;
}

// Callers return any nonzero result at once, so this relies on kOk being zero.
int ReadSubject(const Invocation& invocation, FileBytes& bytes) {
    std::string error;
    return ReadWholeFile(invocation.subject, bytes, error) ? kOk : Fail(invocation.subject, error);
}

}  // namespace floxa::tool

int main(int argc, char** argv) {
    using namespace floxa::tool;
    if (argc < 2) return Usage();
    const std::string_view name = argv[1];
    const Command* command = Find(name == "help" && argc > 2 ? argv[2] : name);
    if (AsksForHelp(name) || (name == "help" && argc == 2)) {
        std::fputs(Lines(nullptr).c_str(), stdout);
        return kOk;
    }
    if (name == "--version") {
        std::puts("flxtool " FLOXA_VERSION);
        return kOk;
    }
    if (name == "help") {
        // `flxtool help CMD` is `flxtool CMD --help`, word for word.
        static char help[] = "--help";
        static char* const helpWords[] = {help};
        if (command == nullptr) return UsageError(std::string(argv[2]) + ": no such command");
        if (argc > 3) return UsageError(std::string(argv[3]) + ": help tells of one command at a time");
        return Run(*command, helpWords);
    }
    if (command) return Run(*command, {argv + 2, argv + argc});
    return UsageError(name.substr(0, 1) == "-" ? std::string(name) + ": unknown option"
                                               : std::string(name) + ": no such command");
}
