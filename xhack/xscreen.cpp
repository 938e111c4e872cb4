/*
 * Draws the troupe through Xlib, with one record carrying the connection, window, size and pixel
 * table from call to call. Opening settles which window is used and checks its visual before
 * building the graphics context and table that painting needs, so the drawing calls require an
 * open that succeeded. Reading the screens also refreshes the stored width and height, which
 * clearing fills and painting clips against. Closing also suits an open that failed halfway.
 */
#include "xhack/xscreen.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xinerama.h>

#include <algorithm>
#include <bit>

#include "anim/scale.h"

namespace floxa::xhack {

namespace {

// A window that another client owns may go at any moment, XScreenSaver's as it ends the hack, and
// an id may name none: what fails then is answered where it is asked, never by ending the program.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The lowest set bit is the channel's place in a pixel: 0xff0000 gives 16, 0xff gives 0. An empty
// mask would count the full width of the type, so it gives 0.
int Shift(unsigned long mask) { return mask ? std::countr_zero(mask) : 0; }

// The screen's DPI from its size in millimetres, as X reports it; 96 when it reports none.
int ScreenScale(Display* display) {
    const int screen = DefaultScreen(display);
    const int millimetres = DisplayWidthMM(display, screen);
    if (millimetres <= 0) return 1;
    // Pixels times 25.4 over millimetres, kept in integers: 1920 pixels across 508 mm is 487680 /
    // 5080 = 96.
    return ScaleForDpi(static_cast<std::uint32_t>(DisplayWidth(display, screen) * 254 / (millimetres * 10)));
}

bool ReadAttributes(HackWindow& w, std::string& error) {
    XWindowAttributes a{};
    // Returns zero for a bad id only because IgnoreXError is already installed; Xlib's default
    // handler would exit.
    if (!XGetWindowAttributes(w.display, w.window, &a)) {
        error = "no such window";
        return false;
    }
    w.visual = a.visual;
    w.depth = a.depth;
    w.width = a.width;
    w.height = a.height;
    // True colour keeps fixed channel masks in the visual, which the shifts for the pixel table
    // are read from.
    if (a.visual->c_class != TrueColor || a.depth < 24) {
        error = "the window's visual is not true colour of 24 bits or more";
        return false;
    }
    return true;
}

}  // namespace

// On false the display, and an own window, may still be held; CloseHackWindow releases them.
bool OpenHackWindow(HackWindow& w, const HackOptions& options, const DecodedAnimation& animation,
                    std::string& error) {
    w.display = XOpenDisplay(nullptr);
    if (w.display == nullptr) {
        error = "cannot open the display";
        return false;
    }
    XSetErrorHandler(IgnoreXError);
    const int screen = DefaultScreen(w.display);
    if (options.target == Target::Window) {
        w.window = options.window;
    } else if (options.target == Target::Root) {
        w.window = RootWindow(w.display, screen);
    } else {
        w.own = true;
        w.window = XCreateSimpleWindow(w.display, RootWindow(w.display, screen), 0, 0, 800, 600, 0,
                                       BlackPixel(w.display, screen), BlackPixel(w.display, screen));
        XStoreName(w.display, w.window, "FLOXA troupe");
        w.deleteWindow = XInternAtom(w.display, "WM_DELETE_WINDOW", False);
        // With this protocol set, the window manager's close box arrives as a ClientMessage
        // instead of cutting the connection.
        XSetWMProtocols(w.display, w.window, &w.deleteWindow, 1);
    }
    // Asked now, so that a window id naming nothing is one line and not an X error later.
    if (!ReadAttributes(w, error)) return false;
    // Another client's window: only its size and exposures are asked for; input is its owner's.
    XSelectInput(w.display, w.window,
                 ExposureMask | StructureNotifyMask | (w.own ? KeyPressMask : NoEventMask));
    // Mapped after XSelectInput, so that the first Expose is not missed.
    if (w.own) XMapRaised(w.display, w.window);
    w.gc = XCreateGC(w.display, w.window, 0, nullptr);
    w.table = MakePixelTable(animation, Shift(w.visual->red_mask), Shift(w.visual->green_mask),
                                  Shift(w.visual->blue_mask));
    return true;
}

// The context and window go before the connection they belong to, and another client's window is
// left alone. The reset makes a second call return at once.
void CloseHackWindow(HackWindow& w) {
    if (w.display == nullptr) return;
    if (w.gc) XFreeGC(w.display, w.gc);
    if (w.own && w.window) XDestroyWindow(w.display, w.window);
    XCloseDisplay(w.display);
    w = HackWindow{};
}

saver::ScreenLayout ReadHackScreens(HackWindow& w) {
    XWindowAttributes a{};
    // When the window is already gone, the last known size stays in use.
    if (XGetWindowAttributes(w.display, w.window, &a)) {
        w.width = a.width;
        w.height = a.height;
    }
    const saver::PlacementArea own{0, 0, w.width, w.height};
    const int scale = ScreenScale(w.display);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(w.display, w.window, DefaultRootWindow(w.display), 0, 0, &x, &y, &child);
    saver::ScreenLayout layout;
    layout.window = own;
    int count = 0;
    if (XineramaIsActive(w.display)) {
        if (XineramaScreenInfo* screens = XineramaQueryScreens(w.display, &count)) {
            for (int i = 0; i < count; ++i) {
                const XineramaScreenInfo& s = screens[i];
                // Root coordinates become the window's: with the window at x 1920, a monitor from
                // 0 to 1920 spans -1920 to 0. Right and bottom are one past the last pixel.
                const saver::PlacementArea r{s.x_org - x, s.y_org - y, s.x_org - x + s.width, s.y_org - y + s.height};
                if (!saver::AppendMonitor(layout, r, scale)) break;  // 16 are plenty
            }
            XFree(screens);
        }
    }
    return layout.count == 0 ? saver::OneMonitor(own, scale) : layout;
}

void ClearHackWindow(HackWindow& w) {
    XSetForeground(w.display, w.gc, 0);
    XFillRectangle(w.display, w.window, w.gc, 0, 0, static_cast<unsigned>(w.width), static_cast<unsigned>(w.height));
}

void PaintTroupe(HackWindow& w, const DecodedAnimation& animation, const saver::Troupe& troupe) {
    const AnimationHeader& h = animation.header;
    XSetForeground(w.display, w.gc, 0);
    for (std::int32_t i = 0; i < troupe.count; ++i) {
        const int scale = saver::ClampScale(troupe.scale[i]);
        const int width = ScaledLength(h.width, scale), height = ScaledLength(h.height, scale);
        // Off the window (a figure that waits for a place): nothing to paint.
        if (width == 0 || height == 0 || troupe.x[i] >= w.width || troupe.y[i] >= w.height ||
            troupe.x[i] + width <= 0 || troupe.y[i] + height <= 0) {
            // A figure 100 wide at x -100 is skipped; at -99 one column still shows, so it is
            // painted and X clips the rest.
            continue;
        }
        if (troupe.state[i] == saver::kBlanked) {
            XFillRectangle(w.display, w.window, w.gc, troupe.x[i], troupe.y[i], static_cast<unsigned>(width),
                           static_cast<unsigned>(height));
            continue;
        }
        // Zeroed for each figure, since the buffer still holds the one before, perhaps of another
        // size.
        w.pixels.assign(static_cast<std::size_t>(width) * height, 0);
        DrawFrame(animation, w.table, troupe.frameOffset[i], scale, 0, 0,
                       {w.pixels.data(), width, height, static_cast<std::size_t>(width)});
        XImage* image = XCreateImage(w.display, w.visual, static_cast<unsigned>(w.depth), ZPixmap, 0,
                                     reinterpret_cast<char*>(w.pixels.data()), static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 32, width * 4);
        if (image == nullptr) continue;
        // The buffer has four bytes a pixel, while a server may store depth 24 in three; such an
        // image is not sent.
        if (image->bits_per_pixel == 32) {
            XPutImage(w.display, w.window, w.gc, image, 0, 0, troupe.x[i], troupe.y[i], static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
        }
        image->data = nullptr;  // the pixels are ours, not XDestroyImage's
        XDestroyImage(image);
    }
    // Sends the whole troupe's requests together, without waiting for the server to carry them
    // out.
    XFlush(w.display);
}

}  // namespace floxa::xhack
