"""Makes the X display named by DISPLAY show two monitors side by side, of different sizes: a
1024 x 768 main monitor and an 800 x 600 one right of it, top-aligned, which leaves a gap below
the second. Xvfb has one output per screen, but RandR 1.5 lets a client declare monitors; the
server's Xinerama answers with them, and Wine lists Xinerama's heads as its monitors. Safe to run
again: a display that already shows the two changes nothing.

Exits 0 when the display shows the two monitors, 1 otherwise (and says why)."""

import sys

from Xlib import X, display
from Xlib.ext import randr
from Xlib.protocol import rq

MONITORS = (("FLOXA-MAIN", 0, 0, 1024, 768), ("FLOXA-SIDE", 1024, 0, 800, 600))


class SetMonitor(rq.Request):
    # python-xlib's own SetMonitor cannot pack its monitor record; this sends the same request
    # with the record packed beforehand.
    _request = rq.Struct(rq.Card8("opcode"), rq.Opcode(43), rq.RequestLength(), rq.Window("window"),
                         rq.String8("info"))


def heads(d):
    return [(s["x"], s["y"], s["width"], s["height"]) for s in d.xinerama_query_screens().screens]


def main():
    d = display.Display()
    wanted = [m[1:] for m in MONITORS]
    if heads(d) == wanted:
        return 0
    root = d.screen().root
    size = root.get_geometry()
    if size.width < 1824 or size.height < 768:
        print(f"dualmonitors: the screen is {size.width} x {size.height}; it needs 1824 x 768", file=sys.stderr)
        return 1
    output = root.xrandr_get_screen_resources().outputs[0]
    for i, (name, x, y, w, h) in enumerate(MONITORS):
        info = randr.MonitorInfo.to_binary(
            name=d.intern_atom(name), primary=i == 0, automatic=0, x=x, y=y, width_in_pixels=w,
            height_in_pixels=h, width_in_millimeters=w * 254 // 960, height_in_millimeters=h * 254 // 960,
            # The main monitor takes over the screen's one output, whose own monitor then goes.
            crtcs=[output] if i == 0 else [])
        SetMonitor(display=d.display, opcode=d.display.get_extension_major(randr.extname), window=root, info=info)
    # The monitors are kept when this client leaves, and the display started with -noreset keeps
    # them when the last client leaves.
    d.set_close_down_mode(X.RetainPermanent)
    d.sync()
    if heads(d) != wanted:
        print(f"dualmonitors: the display shows {heads(d)}, not {wanted}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
