// Painting the troupe: one StretchDIBits a figure straight from the locked store, no off-screen
// buffer and no erase, so a blanked figure's black rectangle is what removes it from its place.
#include "saver/saver.h"

namespace floxa::saver {

void PaintFigures(const SaverWindow& window, HDC dc) {
    RealizeAnimationPalette(window.display, dc);
    const std::uint8_t* store = LockFrameStore(window.display);
    if (store == nullptr) return;  // no frames: the figures step unseen
    const Troupe& t = window.troupe;
    for (std::int32_t i = 0; i < t.count; ++i) {
        // A blanked figure's black covers it at the size it was shown at.
        PaintFrame(window.display, dc, store, t.x[i], t.y[i], t.frameOffset[i],
                   t.state[i] == kBlanked ? BLACKNESS : SRCCOPY, t.scale[i]);
    }
    UnlockFrameStore(window.display);
}

}  // namespace floxa::saver
