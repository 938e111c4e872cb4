// The pictures an animated GIF shows, composed from what giflib reads as a viewer composes them:
// each frame's rectangle over what the frames before left, its transparent pixels letting that
// show through, then disposed of as the frame says. Written apart from flxtool's own reader so
// that the tests of its writer do not lean on it.
#pragma once

#include <gif_lib.h>

#include <vector>

namespace floxa::test {

// For each frame, SWidth x SHeight indices, top row first; -1 where nothing was drawn yet (or
// was cleared to the background). Needs DGifSlurp's result.
inline std::vector<std::vector<int>> ComposeGif(const GifFileType* gif) {
    const int width = gif->SWidth, height = gif->SHeight;
    std::vector<int> canvas(static_cast<std::size_t>(width) * height, -1);
    std::vector<std::vector<int>> shown;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        GraphicsControlBlock control{};
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(const_cast<GifFileType*>(gif), i, &control);
        const std::vector<int> before = canvas;
        const GifImageDesc& d = image.ImageDesc;
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const int value = image.RasterBits[y * d.Width + x];
                if (value == control.TransparentColor || d.Left + x >= width || d.Top + y >= height) continue;
                canvas[static_cast<std::size_t>(d.Top + y) * width + d.Left + x] = value;
            }
        }
        shown.push_back(canvas);
        if (control.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = d.Top; y < d.Top + d.Height && y < height; ++y) {
                for (int x = d.Left; x < d.Left + d.Width && x < width; ++x) canvas[static_cast<std::size_t>(y) * width + x] = -1;
            }
        } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
            canvas = before;
        }
    }
    return shown;
}

}  // namespace floxa::test
