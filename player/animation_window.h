// What the animation window holds while it shows the player's file: made when the window is
// created and dropped when it is destroyed, so a new window starts from nothing.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "anim/animfile.h"
#include "anim/palette.h"
#include "sound/sounddevice_win32.h"
#include "sound/soundprogram.h"

namespace floxa::player {

struct AnimationWindowState {
    std::optional<AnimationHeader> header;
    std::unique_ptr<BitmapDescription> bitmapInfo;
    HPALETTE palette = nullptr;
    HGLOBAL frameStore = nullptr;
    std::uint32_t frameSize = 0;
    const std::uint8_t* sequence = nullptr;  // inside the controller's view, which outlives the window
    std::int32_t sequenceCursor = 0;         // the next entry to show
    std::uint32_t paintOffset = 0;           // where in the store the frame to paint starts
    SoundProgram sound;
    std::optional<WinmmSoundDevice> device;
};

// The state of the one animation window, or null while there is none.
AnimationWindowState* TheAnimation();

}  // namespace floxa::player
