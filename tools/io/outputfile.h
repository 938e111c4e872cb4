// Output that appears under its own name only once it is whole: written under a temporary name
// in the same directory (so that the rename stays on one file system), then renamed over the
// target, which keeps the permissions an earlier file of that name had. A failure removes the
// temporary file and leaves any earlier file of that name alone.
//
// Limits: the temporary is made as mkstemp makes one (exclusively, a name no one can guess in
// advance, never through a link), so nothing planted beside the output is written through; the
// rename replaces a link at the output's name, never its target. At most 32 temporaries at once,
// each name under 4096 bytes. An interrupt, hang-up or termination removes every temporary still
// open and stops the child named by StopChildOnSignal before the signal ends the process.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace floxa::tool {

// Whether `name` ends in `ending` (given in lower case), letters in either case: the kind of file
// an output's name asks for.
bool EndsWithIgnoringCase(std::string_view name, std::string_view ending);

class OutputFile {
public:
    explicit OutputFile(std::string path) : path_(std::move(path)) {}
    // Closes and removes the temporary unless it was committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes the temporary beside the output, open for writing; false with the reason, worded for
    // the one-line error.
    bool Open(std::string& error);
    // The open temporary's descriptor, for a writer that closes it itself; the name stays ours.
    int ReleaseDescriptor();
    int Descriptor() const { return fd_; }
    // Writes the whole of `bytes`; false with the reason.
    bool Write(std::span<const std::uint8_t> bytes, std::string& error);
    // Closes the temporary (unless released) and renames it over the output; false with the
    // reason, the temporary removed.
    bool Commit(std::string& error);
    void Discard();
    const std::string& TemporaryPath() const { return temporary_; }

private:
    std::string path_, temporary_;
    int fd_ = -1;
    int slot_ = -1;
};

// A folder of our own beside `path`, made as mkdtemp makes one, for a child program's outputs:
// what the child writes there no one else could have put a link in the way of. Removed with what
// it holds unless its file was moved out. POSIX only.
class TemporaryFolder {
public:
    explicit TemporaryFolder(std::string path) : path_(std::move(path)) {}
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    bool Make(std::string& error);
    // A name inside the folder, removed with it (and on a signal).
    std::string Name(const std::string& leaf);
    // Renames the folder's file `leaf` over the output; false with the reason.
    bool Commit(const std::string& leaf, std::string& error);

private:
    std::string path_, folder_;
    int slot_ = -1;
    std::vector<std::pair<std::string, int>> names_;
};

// A folder a command writes its outputs in, made with the folders above it that were missing; a
// run that fails removes those of them that it left empty, so that a failure on a full disk leaves
// no empty folder behind. What was written whole stays, as a command that stops part of the way
// leaves the outputs it finished.
class OutputFolder {
public:
    explicit OutputFolder(std::string path) : path_(std::move(path)) {}
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // false with the reason, worded for the one-line error.
    bool Make(std::string& error);
    void Keep() { kept_ = true; }

private:
    std::string path_;
    std::vector<std::string> made_;  // the folders made, the deepest last
    bool kept_ = false;
};

// A child process to end (SIGKILL, then reaped) before the temporaries are removed on a signal;
// 0 for none.
void StopChildOnSignal(long pid);

// The whole of `bytes` to `path` through a temporary name; false with the reason.
bool WriteOutputFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace floxa::tool
