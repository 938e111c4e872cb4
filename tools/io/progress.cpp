#include "tools/io/progress.h"

#include <cstdio>
#include <utility>

#ifdef _WIN32
#include <io.h>
#define FLOXA_ISATTY _isatty
#else
#include <unistd.h>
#define FLOXA_ISATTY isatty
#endif

namespace floxa::tool {

namespace {
bool quiet = false;
}

void SetQuiet(bool q) { quiet = q; }
bool Quiet() { return quiet; }

Progress::Progress(std::string label, std::uint64_t total)
    : label_(std::move(label)), total_(total), live_(!quiet && total > 0 && FLOXA_ISATTY(2)) {
    Show(0);
}

Progress::~Progress() {
    // The line is wiped, so that what is said after the work (a note, an error) starts clean.
    if (live_ && shown_ >= 0) std::fputs("\r\033[K", stderr);
}

void Progress::Show(std::uint64_t done) {
    if (!live_) return;
    const int percent = static_cast<int>((done >= total_ ? total_ : done) * 100 / total_);
    if (percent == shown_) return;
    shown_ = percent;
    std::fprintf(stderr, "\r%s: %d%%", label_.c_str(), percent);
    std::fflush(stderr);
}

}  // namespace floxa::tool
