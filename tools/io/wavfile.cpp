/*
 * Builds the header in memory, each field written at its fixed offset; the samples and any pad
 * byte are the caller's to add.
 */
#include "tools/io/wavfile.h"

#include <algorithm>

namespace floxa::tool {

std::vector<std::uint8_t> WavHeader(std::uint32_t rate, std::uint32_t bytes) {
    std::vector<std::uint8_t> h(kWavHeaderBytes, 0);
    auto tag = [&](std::size_t at, const char* t) { std::copy(t, t + 4, h.begin() + at); };
    auto le = [&](std::size_t at, std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i) h[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    tag(0, "RIFF");
    // The size leaves out the 8 bytes up to its own end: 5 samples give 36 + 5 + 1 = 42.
    le(4, 36 + bytes + (bytes & 1), 4);
    tag(8, "WAVE");
    tag(12, "fmt ");
    le(16, 16, 4);
    le(20, 1, 2);  // PCM
    le(22, 1, 2);  // mono
    le(24, rate, 4);
    le(28, rate, 4);
    le(32, 1, 2);
    le(34, 8, 2);
    tag(36, "data");
    le(40, bytes, 4);
    return h;
}

}  // namespace floxa::tool
