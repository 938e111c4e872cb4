/*
 * Makes patterned animations and test tones, and computes the frame store that decoding such an
 * animation must give. PatternAnimation fills its frames through PatternPixel, so a test can ask
 * PatternPixel for the value expected at a place instead of keeping the frames. ExpectedStore lays
 * the same source out as padded, bottom-up rows, one frame after another.
 */
#include "tests/support/fixtures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace floxa::test {

std::uint8_t PatternPixel(std::uint32_t x, std::uint32_t y, std::uint32_t n) {
    return static_cast<std::uint8_t>((x + 3 * y + 5 * n) % 16);
}

AnimationSource PatternAnimation(std::uint16_t pixelFormat, std::uint16_t width, std::uint16_t height,
                                 std::uint32_t frameCount) {
    AnimationSource s;
    s.pixelFormat = pixelFormat;
    s.width = width;
    s.height = height;
    for (std::uint32_t n = 0; n < frameCount; ++n) {
        std::vector<std::uint8_t> frame(std::size_t{width} * height);
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) frame[y * width + x] = PatternPixel(x, y, n);
        }
        s.frames.push_back(std::move(frame));
        s.sequence.push_back(static_cast<std::uint8_t>(n));
    }
    // Each step adds 0x1113; word 15 comes to 0x1001D and is cut to 0x001D, still unlike the
    // others.
    for (std::uint16_t i = 0; i < 16; ++i) s.palette[i] = static_cast<std::uint16_t>(0x1111 * i + 2 * i);
    return s;
}

std::vector<std::uint8_t> Tone(double hz, double seconds, std::uint32_t rate, int amplitude) {
    std::vector<std::uint8_t> pcm(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        // Silence is 128, so amplitude 80 spans 48 to 208; above 127 the peaks could wrap.
        pcm[i] = static_cast<std::uint8_t>(128 + std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate)));
    }
    return pcm;
}

std::vector<std::uint8_t> ExpectedStore(const AnimationSource& s) {
    const std::size_t stride = (s.width + 3u) / 4 * 4;
    const std::size_t frameSize = stride * s.height;
    // Starting at 1 leaves room for two frames even when the sequence names just frame 0.
    std::uint32_t largest = 1;
    for (auto e : s.sequence) largest = std::max<std::uint32_t>(largest, e);
    std::vector<std::uint8_t> store(frameSize * (largest + 1), 0);
    for (std::size_t n = 0; n <= largest && n < s.frames.size(); ++n) {
        for (std::size_t y = 0; y < s.height; ++y) {
            for (std::size_t x = 0; x < s.width; ++x) {
                std::uint8_t pixel = s.frames[n][y * s.width + x];
                // Seven pixels left over after the last whole group of a packed row carry no bytes.
                if (s.pixelFormat == 1 && s.width % 8 == 7 && x >= s.width / 8u * 8) pixel = 0;
                // Rows are stored bottom first: of 5 rows, y = 0 lands in row 4.
                store[n * frameSize + (s.height - 1 - y) * stride + x] = pixel;
            }
        }
    }
    return store;
}

}  // namespace floxa::test
