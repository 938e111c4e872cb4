/*
 * Reduces a list of palette words, weighted by how often each shows, to at most 16 colours with
 * libimagequant, then turns frames of colour codes into indices of those colours. Choose has to
 * succeed before Remap or Palette is called, as it makes the result both read and the colour list
 * that codes point into. It is meant for one call on each object, since it appends to that list
 * and overwrites the library handles. The one result serves every frame remapped.
 */
#include "tools/authoring/quantize.h"

#include <dlfcn.h>
#include <libimagequant.h>
#include <sys/resource.h>

#include <algorithm>

#include "anim/palette.h"
#include "tools/authoring/framecodes.h"

namespace floxa::tool {

namespace {

// The quantizer's worker threads each take a stack and an allocation arena of address space: under
// a limit on it (ulimit -v) their creation fails and the OpenMP runtime ends the process, so there
// the quantizer runs on this thread alone.
void KeepQuantizerInLimits() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
    using SetThreads = void (*)(int);
    // Looked up by name while running, so nothing here links to OpenMP; where it is not loaded,
    // nothing is set.
    if (auto* set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) set(1);
}

std::string Reason(liq_error e) { return e == LIQ_OUT_OF_MEMORY ? "the quantizer ran out of memory" : "the quantizer failed"; }

// One held frame's rows in full colour, for the quantizer to read as it remaps.
struct RowSource {
    // Both pointers are borrowed, so the codes and colours must outlive the image that reads
    // through them.
    const std::vector<std::uint8_t>* frame;
    const std::vector<std::array<std::uint8_t, 4>>* colours;
    std::uint32_t width;
    unsigned bits;
};

void ColourRow(liq_color row[], int y, int width, void* user) {
    const auto* s = static_cast<const RowSource*>(user);
    // Codes run on from row to row without padding: at width 10, row 3 starts at code 30.
    const std::size_t first = std::size_t(y) * s->width;
    for (int x = 0; x < width; ++x) {
        const auto& c = (*s->colours)[GetCode(s->frame->data(), first + x, s->bits)];
        row[x] = {c[0], c[1], c[2], c[3]};
    }
}

}  // namespace

// Choose may have stopped partway, so each handle is tested; they go in the reverse order of their
// making.
Quantizer::~Quantizer() {
    if (result_ != nullptr) liq_result_destroy(result_);
    if (histogram_ != nullptr) liq_histogram_destroy(histogram_);
    if (attr_ != nullptr) liq_attr_destroy(attr_);
}

bool Quantizer::Choose(const std::vector<std::uint16_t>& colours, const std::vector<std::uint64_t>& counts, bool dither,
                       std::string& error) {
    KeepQuantizerInLimits();
    std::vector<liq_histogram_entry> entries;
    for (std::size_t c = 0; c < colours.size(); ++c) {
        const Rgb rgb = ExpandPaletteWord(colours[c]);
        // Appended in the order of `colours`, so that a frame's code finds its own colour here.
        colours_.push_back({rgb.red, rgb.green, rgb.blue, 255});
        // The library's count is narrower than ours, so it is capped: 5,000,000,000 becomes
        // 4,294,967,295, where a plain cast would wrap to 705,032,704 and make a common colour
        // look rarer.
        entries.push_back({{rgb.red, rgb.green, rgb.blue, 255}, static_cast<unsigned>(std::min<std::uint64_t>(counts[c], UINT32_MAX))});
    }
    attr_ = liq_attr_create();
    if (attr_ == nullptr || liq_set_max_colors(attr_, 16) != LIQ_OK) return error = "the quantizer cannot start", false;
    histogram_ = liq_histogram_create(attr_);
    if (histogram_ == nullptr) return error = "the quantizer cannot start", false;
    if (const liq_error e = liq_histogram_add_colors(histogram_, attr_, entries.data(), static_cast<int>(entries.size()), 0);
        e != LIQ_OK) {
        return error = Reason(e), false;
    }
    if (const liq_error e = liq_histogram_quantize(histogram_, attr_, &result_); e != LIQ_OK) return error = Reason(e), false;
    // Dithering takes effect when pixels are remapped, so the level is set on the result that
    // Remap uses.
    liq_set_dithering_level(result_, dither ? 1.0f : 0.0f);
    return true;
}

bool Quantizer::Remap(const std::vector<std::uint8_t>& codes, unsigned bits, std::uint32_t width, std::uint32_t height,
                      std::vector<std::uint8_t>& indices, std::string& error) {
    // Lives on the stack, which is enough because the image is destroyed before this function
    // returns.
    RowSource source{&codes, &colours_, width, bits};
    liq_image* image = liq_image_create_custom(attr_, ColourRow, &source, static_cast<int>(width), static_cast<int>(height), 0);
    if (image == nullptr) return error = "the quantizer cannot take a picture of this size", false;
    indices.resize(std::size_t{width} * height);
    const liq_error remapped = liq_write_remapped_image(result_, image, indices.data(), indices.size());
    // Destroyed before the error is looked at, so success and failure both release it.
    liq_image_destroy(image);
    if (remapped != LIQ_OK) return error = Reason(remapped), false;
    return true;
}

std::array<std::uint16_t, 16> Quantizer::Palette() const {
    // Starts at zero, so entries past the colours the quantizer chose stay 0.
    std::array<std::uint16_t, 16> words{};
    const liq_palette* palette = liq_get_palette(result_);
    for (unsigned i = 0; i < palette->count && i < 16; ++i) {
        words[i] = WordOf({palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
    }
    return words;
}

}  // namespace floxa::tool
