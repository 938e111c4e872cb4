// The animated GIF: giflib writes it, a frame a sequence step (fewer at the shortest waits) at the
// programs' pace, each after the first only where it changed.
#include <gif_lib.h>

#include <algorithm>

#include "tools/authoring/exportshow.h"
#include "tools/authoring/gifdelta.h"
#include "tools/io/outputfile.h"
#include "tools/io/progress.h"

namespace floxa::tool {

namespace {

// A GIF loops only from its first picture, so it holds what the programs show once they have
// started and leaves out what they show once only: frame 0 before the first step and the
// hand-over tick's hold. It holds the frame steps from the sequence's first entry, the part before
// the loop point once and then the loop part, as many rounds of it as last about `loopSeconds`
// (at least one); a sequence that loops from 0 is its loop part, and one round of it is the GIF.
// Rounds are added only while the GIF's whole round, rounded to hundredths, would be more than
// 1 % off the programs' time, or under the shortest delay.
std::uint64_t GifSteps(const AnimationClock& clock, std::uint32_t loopSeconds) {
    const std::uint64_t loopStart = clock.LoopStart(), loopLength = clock.LoopLength();
    if (loopLength == 0) return 1;  // no sequence: frame 0 alone
    const std::uint64_t loopMs = loopLength * clock.Period();
    std::uint64_t rounds = 1;
    if (loopStart > 0) rounds = std::max<std::uint64_t>(1, (std::uint64_t{loopSeconds} * 1000 + loopMs - 1) / loopMs);
    for (;; ++rounds) {
        const std::uint64_t ms = (loopStart + rounds * loopLength) * clock.Period();
        const std::uint64_t hundredths = (ms + 5) / 10;
        const std::uint64_t off = std::max(ms, hundredths * 10) - std::min(ms, hundredths * 10);
        if (off * 100 <= ms && hundredths >= 2) return loopStart + rounds * loopLength;
    }
}

// GIF delays are in hundredths. Each GIF frame starts at its step's time rounded to 10 ms, the
// rounding carried rather than made afresh for every frame, so the GIF keeps the programs' pace
// within 5 ms however long it runs. Browsers, and most viewers, show a delay under 2 as 10: a step
// that would stay under 20 ms (at waits of 0 and 1) runs on into the next, which is left out.
constexpr std::uint32_t kShortestDelay = 2;
constexpr std::uint32_t kLongestDelay = 65535;

struct GifFrame {
    std::uint64_t step;
    std::uint64_t delay;  // hundredths; above kLongestDelay it is written as several frames
};

class GifClock {
public:
    GifClock(std::uint32_t period, std::uint64_t steps) : period_(period), steps_(steps) {}
    // The next frame, or false after the last.
    bool Next(GifFrame& frame) {
        if (step_ >= steps_) return false;
        const std::uint64_t start = Boundary(step_), last = Boundary(steps_);
        std::uint64_t next = step_ + 1;
        while (next < steps_ && Boundary(next) - start < kShortestDelay) ++next;
        // What is left after this frame is too short to stand as a frame of its own.
        if (next < steps_ && last - Boundary(next) < kShortestDelay) next = steps_;
        frame = {step_, std::max<std::uint64_t>(1, Boundary(next) - start)};
        step_ = next;
        return true;
    }

private:
    // When step n starts, rounded to hundredths.
    std::uint64_t Boundary(std::uint64_t n) const { return (n * period_ + 5) / 10; }
    std::uint64_t period_, steps_, step_ = 0;
};
bool Put(GifFileType* gif, int status, std::string& error) {
    if (status == GIF_OK) return true;
    error = std::string("cannot be written: ") + GifErrorString(gif->Error);
    return false;
}

bool WriteFrames(GifFileType* gif, const Show& show, std::uint32_t loopSeconds, std::string& error) {
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(show.colours.size()), nullptr);
    if (map == nullptr) return error = "does not fit in memory", false;
    for (std::size_t i = 0; i < show.colours.size(); ++i) {
        map->Colors[i] = {show.colours[i].red, show.colours[i].green, show.colours[i].blue};
    }
    const int bits = show.colours.size() > 16 ? 8 : 4;
    const bool described = Put(gif, EGifPutScreenDesc(gif, static_cast<int>(show.width), static_cast<int>(show.height),
                                                      bits, 0, map), error);
    GifFreeMapObject(map);
    if (!described) return false;
    // NETSCAPE2.0 with a count of 0: loop for ever.
    const GifByteType loop[3] = {1, 0, 0};
    if (!Put(gif, EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), error) ||
        !Put(gif, EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"), error) ||
        !Put(gif, EGifPutExtensionBlock(gif, 3, loop), error) || !Put(gif, EGifPutExtensionTrailer(gif), error)) {
        return false;
    }
    GraphicsControlBlock timing{};
    timing.DisposalMode = DISPOSE_DO_NOT;
    timing.TransparentColor = NO_TRANSPARENT_COLOR;
    const AnimationClock programs = ShowClock(show);
    const std::uint64_t steps = GifSteps(programs, loopSeconds);
    GifClock clock(programs.Period(), steps);
    Progress progress("writing the GIF", steps);
    GifFrame frame{};
    std::vector<std::uint8_t> shown;  // the picture the GIF shows before this frame; none at first
    while (clock.Next(frame)) {
        progress.Show(frame.step);
        const std::vector<std::uint8_t> picture = ShownPicture(show, programs.FrameOfStep(frame.step));
        std::vector<std::uint8_t> row(show.width);
        // A delay past the longest a frame holds is the same picture several times over, each
        // part long enough that no viewer shortens or lengthens it.
        for (std::uint64_t left = frame.delay; left > 0;) {
            const std::uint64_t part = left <= kLongestDelay                      ? left
                                       : left - kLongestDelay >= kShortestDelay ? kLongestDelay
                                                                                : kLongestDelay - kShortestDelay;
            left -= part;
            // Only what changed is written, where it is smaller with what stayed see-through.
            const GifFramePlan plan = PlanGifFrame(shown, picture, show.header.width, show.header.height, show.scale, bits);
            timing.DelayTime = static_cast<int>(part);
            timing.TransparentColor = plan.transparent < 0 ? NO_TRANSPARENT_COLOR : plan.transparent;
            GifByteType control[4];
            EGifGCBToExtension(&timing, control);
            const GifRect& r = plan.rect;
            if (!Put(gif, EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control), error) ||
                !Put(gif, EGifPutImageDesc(gif, static_cast<int>(r.left), static_cast<int>(r.top),
                                           static_cast<int>(r.width), static_cast<int>(r.height), false, nullptr),
                     error)) {
                return false;
            }
            GifFrameRows rows(plan, shown, picture, show.header.width, show.scale, bits);
            for (std::uint32_t y = 0; y < r.height; ++y) {
                rows.Next(row);
                if (!Put(gif, EGifPutLine(gif, row.data(), static_cast<int>(r.width)), error)) return false;
            }
            shown = picture;
        }
    }
    return true;
}

}  // namespace

bool WriteGif(const ExportInput& input, const std::string& path, std::string& error) {
    // Opened here rather than by giflib, which would follow a link at the name and make the file
    // readable by its owner alone.
    OutputFile out(path);
    if (!out.Open(error)) return false;
    int code = 0;
    GifFileType* gif = EGifOpenFileHandle(out.Descriptor(), &code);
    if (gif == nullptr) return error = std::string("cannot be written: ") + GifErrorString(code), false;
    out.ReleaseDescriptor();  // giflib closes it
    const bool written = WriteFrames(gif, input.show, input.loopSeconds, error);
    if (EGifCloseFile(gif, &code) != GIF_OK && written) error = std::string("cannot be written: ") + GifErrorString(code);
    if (!written || !error.empty()) return false;
    return out.Commit(error);
}

}  // namespace floxa::tool
