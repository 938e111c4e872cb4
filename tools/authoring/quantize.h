// One 16-colour palette for frames held as codes, chosen from how often each colour shows, and
// each frame remapped to it on its own, read through a row callback rather than copied in full
// colour. Linux-only (libimagequant).
//
// Limits: at most 32768 colours (the file's 15 bits); frames of up to 65535 pixels a side. Under a
// limit on address space (ulimit -v) the quantizer runs on the calling thread alone.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct liq_attr;
struct liq_histogram;
struct liq_result;

namespace floxa::tool {

class Quantizer {
public:
    Quantizer() = default;
    ~Quantizer();
    Quantizer(const Quantizer&) = delete;
    Quantizer& operator=(const Quantizer&) = delete;

    // The palette for `colours` (palette words) shown `counts` times each; false with the reason.
    bool Choose(const std::vector<std::uint16_t>& colours, const std::vector<std::uint64_t>& counts, bool dither,
                std::string& error);
    // A frame of `bits`-bit codes into `colours` as palette indices, one a pixel.
    bool Remap(const std::vector<std::uint8_t>& codes, unsigned bits, std::uint32_t width, std::uint32_t height,
               std::vector<std::uint8_t>& indices, std::string& error);
    // The palette words, once every frame is remapped (remapping refines it).
    std::array<std::uint16_t, 16> Palette() const;

private:
    liq_attr* attr_ = nullptr;
    liq_histogram* histogram_ = nullptr;
    liq_result* result_ = nullptr;
    std::vector<std::array<std::uint8_t, 4>> colours_;
};

}  // namespace floxa::tool
