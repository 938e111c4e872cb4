// How far long work is, said on one line of stderr that is redrawn in place and wiped when the
// work ends, and the one switch (-q) that keeps flxtool to its errors.
//
// Limits: shown only when stderr is a terminal (a log or a pipe gets no carriage returns) and
// flxtool is not quiet; redrawn only when the whole percentage changes, so a million steps cost a
// hundred writes.
#pragma once

#include <cstdint>
#include <string>

namespace floxa::tool {

// -q: no notes on stdout and no progress, only errors.
void SetQuiet(bool quiet);
bool Quiet();

class Progress {
public:
    // "exporting a.mp4", out of `total` steps.
    Progress(std::string label, std::uint64_t total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // `done` of the total steps are done.
    void Show(std::uint64_t done);

private:
    std::string label_;
    std::uint64_t total_;
    int shown_ = -1;  // the percentage on the line; -1 before the first
    bool live_;
};

}  // namespace floxa::tool
