// The hack's X side: the window it draws in, the monitors over it, and the troupe painted into it.
// One record holds all of it, made by OpenHackWindow and handed to every call, as an XScreenSaver
// hack's state is.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "saver/layout.h"
#include "saver/troupe.h"
#include "anim/framepixels.h"
#include "xhack/options.h"

namespace floxa::xhack {

struct HackWindow {
    Display* display = nullptr;
    Window window = 0;
    bool own = false;       // made here: it takes keys and the close box
    Atom deleteWindow = 0;  // WM_DELETE_WINDOW, for a window of our own
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    int width = 0, height = 0;
    PixelTable table{};
    std::vector<std::uint32_t> pixels;  // one figure's pixels at a time, for XPutImage
};

// Connects and takes the window that `options` name (an own one is mapped); false with a reason.
bool OpenHackWindow(HackWindow& w, const HackOptions& options, const DecodedAnimation& animation,
                    std::string& error);
void CloseHackWindow(HackWindow& w);

// The window's rectangle and the monitors that Xinerama reports over it, in its coordinates, each
// at the screen's DPI factor; the window itself when Xinerama reports none.
saver::ScreenLayout ReadHackScreens(HackWindow& w);

// Black over the whole window.
void ClearHackWindow(HackWindow& w);
// Every figure: the frame on show, or black where it is blanked, at its own scale.
void PaintTroupe(HackWindow& w, const DecodedAnimation& animation, const saver::Troupe& troupe);

}  // namespace floxa::xhack
