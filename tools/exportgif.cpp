// The animated GIF: giflib writes it, one full frame a sequence step, with a delay from the wait.
#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tools/exportshow.h"
#include "tools/outputfile.h"

namespace floxa::tool {

namespace {

// A GIF loops only from its first frame. With a loop point above 0 it holds the whole sequence
// and then the loop part for about `loopSeconds`, so the part before the loop comes back only
// once a round.
std::uint64_t GifSteps(const Show& show, std::uint32_t loopSeconds) {
    const std::uint64_t length = show.sequence.size(), loopStart = show.header.loopStart;
    if (loopStart == 0) return length;
    const std::uint64_t loopLength = length - loopStart;
    const std::uint64_t loopMs = loopLength * FramePeriod(show);
    const std::uint64_t rounds = std::max<std::uint64_t>(1, (std::uint64_t{loopSeconds} * 1000 + loopMs - 1) / loopMs);
    return length + rounds * loopLength;
}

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
    // GIF delays are in 10 ms; the nearest one, and never 0, which viewers replace with their own.
    GraphicsControlBlock timing{};
    timing.DisposalMode = DISPOSE_DO_NOT;
    timing.DelayTime = static_cast<int>(std::clamp<std::uint32_t>((FramePeriod(show) + 5) / 10, 1, 65535));
    timing.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType control[4];
    EGifGCBToExtension(&timing, control);
    const std::uint64_t steps = GifSteps(show, loopSeconds);
    for (std::uint64_t step = 0; step < steps; ++step) {
        std::vector<std::uint8_t> pixels = ShownPixels(show, PositionAt(show, step));
        if (!Put(gif, EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control), error) ||
            !Put(gif, EGifPutImageDesc(gif, 0, 0, static_cast<int>(show.width), static_cast<int>(show.height), false,
                                       nullptr),
                 error)) {
            return false;
        }
        for (std::uint32_t y = 0; y < show.height; ++y) {
            if (!Put(gif, EGifPutLine(gif, &pixels[std::size_t{y} * show.width], static_cast<int>(show.width)), error)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

bool WriteGif(const Show& show, std::uint32_t loopSeconds, const std::string& path, std::string& error) {
    const std::string temporary = TemporaryName(path);
    // Opened here rather than by giflib, which would make the file readable by its owner alone.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return error = "cannot be written: " + std::string(std::strerror(errno)), false;
    int code = 0;
    GifFileType* gif = EGifOpenFileHandle(fd, &code);
    if (gif == nullptr) {
        close(fd);
        DiscardOutput(temporary);
        return error = std::string("cannot be written: ") + GifErrorString(code), false;
    }
    const bool written = WriteFrames(gif, show, loopSeconds, error);
    if (EGifCloseFile(gif, &code) != GIF_OK && written) error = std::string("cannot be written: ") + GifErrorString(code);
    if (!written || !error.empty()) {
        DiscardOutput(temporary);
        return false;
    }
    return CommitOutput(temporary, path, error);
}

}  // namespace floxa::tool
