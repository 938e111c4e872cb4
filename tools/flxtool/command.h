// flxtool's commands: the row each has in the command table, what each is given, and how each
// ends. Every command has a file of its own with its usage lines and the table of its options,
// which the one option reader (args.h) reads.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "tools/io/readfile.h"

namespace floxa::tool {

inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;

// The names of the three clips, in the order the programs play them, as files and texts name them.
inline constexpr const char* kClipNames[3] = {"start", "loop", "end"};

// What a command is given: the words after its name, and what the one-line error of a failure it
// did not foresee (memory running out) names: the file it reads unless it says otherwise.
struct Invocation {
    std::span<char* const> words;
    std::string subject;
};

using CommandFunction = int (*)(Invocation& invocation);

struct Command {
    std::string_view name;
    CommandFunction run;
    // Its synopsis lines, each beginning "flxtool NAME", then what it does indented under them;
    // its options' lines come from its table of options. Empty for an authoring command in a
    // build without the libraries it needs.
    std::string_view usage;
    bool authoring;  // needs the Linux-only libraries: Debian's image, sound and GIF ones, ffmpeg, SDL
};

// Prints "flxtool: NAME: REASON" on stderr and gives kFailed, for the one-line errors.
int Fail(const std::string& name, const std::string& reason);

// The file a command is about, whole, and kOk; or the one-line error printed, and kFailed.
int ReadSubject(const Invocation& invocation, FileBytes& bytes);

// The whole usage on stderr, for a command line that names no command; gives kUsage.
int Usage();

// "flxtool: WHAT" and a line pointing at the running command's --help, on stderr; gives kUsage.
// The one form of every usage error, the option reader's among them.
int UsageError(const std::string& what);

// The name of the command that runs, for the texts that name it.
std::string_view RunningCommand();

// "usage: " and the running command's lines, for its help.
std::string CommandUsage();

// "PATH: WHAT, N bytes" on stdout, unless -q: what every writing command says of what it wrote.
void Wrote(const std::string& path, const std::string& what);

// The commands, each in its file with its usage lines beside it.
int Info(Invocation& invocation);
int Check(Invocation& invocation);
int Frames(Invocation& invocation);
int Sheet(Invocation& invocation);
int Sound(Invocation& invocation);
int Pack(Invocation& invocation);
int Export(Invocation& invocation);
int Play(Invocation& invocation);
extern const std::string_view kInfoUsage, kCheckUsage, kFramesUsage, kSheetUsage, kSoundUsage, kPackUsage,
    kExportUsage, kPlayUsage;

}  // namespace floxa::tool
