// floxa-troupe: the screen saver's troupe as an XScreenSaver hack. Up to 64 figures of one
// animation, placed and stepped by the Windows saver's own troupe code over the window's monitors,
// never touching, on the saver's timer, with the saver's sound program on SDL audio when asked.
// XScreenSaver ends it with SIGTERM; the end clip then plays whole before it leaves, as the
// Windows saver plays it when it closes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "anim/clock.h"
#include "anim/decoded.h"
#include "anim/readfile.h"
#include "saver/random.h"
#include "saver/settings.h"
#include "saver/troupe.h"
#include "sdl/sdlsound.h"
#include "xhack/options.h"
#include "xhack/xscreen.h"

#ifndef FLOXA_DEMO_FROM_BIN
#define FLOXA_DEMO_FROM_BIN "../share/floxa/demo.flx"
#endif

namespace floxa::xhack {

namespace {

// One pipe wakes the loop: a signal asking it to end writes 'q', a sound copy coming back 'w'.
int wakeWrite = -1;

void OnSignal(int) {
    const char q = 'q';
    [[maybe_unused]] const ssize_t n = write(wakeWrite, &q, 1);
}

// The demo installed beside the program, found from where the program is, so that an install
// under any prefix (cmake --install --prefix) finds its own.
std::string InstalledDemo() {
    std::string self(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n <= 0) return "demo.flx";
    self.resize(static_cast<std::size_t>(n));
    return self.substr(0, self.rfind('/') + 1) + FLOXA_DEMO_FROM_BIN;
}

std::uint64_t NowMs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

struct Hack {
    DecodedAnimation animation;
    AnimationClock clock;  // counts the ticks and tells the hand-over one; the figures keep their own places
    HackWindow window;
    saver::Troupe troupe;
    saver::ScreenLayout screens;
    saver::RandomSource random;
    sdl::SdlSound sound;
    AdpcmState adpcm;
};

saver::TroupeAnimation Shape(const Hack& hack) {
    const AnimationHeader& h = hack.animation.header;
    return {h.width, h.height, hack.animation.geometry.frameSize, hack.animation.sequence, h.loopStart};
}

void Repaint(Hack& hack) { PaintTroupe(hack.window, hack.animation, hack.troupe); }

void Tick(Hack& hack) {
    // The hand-over tick: every figure stands still.
    if (hack.clock.Tick(ClaimSoundTick(hack.sound)) != TickResult::Stepped) return;
    saver::StepFigures(hack.troupe, hack.random, hack.screens, Shape(hack));
    Repaint(hack);
}

// True when the event ends the hack.
bool Handle(Hack& hack, const XEvent& e) {
    switch (e.type) {
        case Expose:
            if (e.xexpose.count == 0) {
                ClearHackWindow(hack.window);
                Repaint(hack);
            }
            return false;
        case ConfigureNotify:
            // Figures take the new screens from their next move, as the Windows saver's do.
            hack.screens = ReadHackScreens(hack.window);
            return false;
        case DestroyNotify: return e.xdestroywindow.window == hack.window.window;
        case KeyPress: return hack.window.own;
        case ClientMessage:
            return hack.window.own && static_cast<Atom>(e.xclient.data.l[0]) == hack.window.deleteWindow;
    }
    return false;
}

void Run(Hack& hack, std::uint32_t periodMs, int wakeRead) {
    Display* d = hack.window.display;
    std::uint64_t nextTick = NowMs() + periodMs;
    for (;;) {
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            if (Handle(hack, e)) return;
        }
        const std::uint64_t now = NowMs();
        if (now >= nextTick) {
            Tick(hack);
            nextTick = std::max(nextTick + periodMs, now + 1);  // missed ticks are not made up
            continue;
        }
        pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {wakeRead, POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(std::min<std::uint64_t>(nextTick - now, 1000))) <= 0) continue;
        if (fds[1].revents & POLLIN) {
            char buffer[64];
            const ssize_t n = read(wakeRead, buffer, sizeof buffer);
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] == 'q') return;
            }
            HandleWindowWaveDone(hack.sound);
        }
    }
}

int Main(int argc, char** argv) {
    const auto options = ReadHackOptions(argc, argv, std::getenv("XSCREENSAVER_WINDOW"));
    if (!options) {
        std::fputs(kHackUsage, stderr);
        return 2;
    }
    const std::string file = options->file.empty() ? InstalledDemo() : options->file;
    FileBytes bytes;
    std::string error;
    auto hack = std::make_unique<Hack>();
    auto loaded = ReadWholeFile(file, bytes, error) ? DecodeAnimation(bytes, error) : std::nullopt;
    if (!loaded) {
        std::fprintf(stderr, "floxa-troupe: %s: %s\n", file.c_str(), error.c_str());
        return 1;
    }
    hack->animation = std::move(*loaded);
    hack->clock = hack->animation.Clock();
    if (!OpenHackWindow(hack->window, *options, hack->animation, error)) {
        std::fprintf(stderr, "floxa-troupe: %s\n", error.c_str());
        CloseHackWindow(hack->window);
        return 1;
    }

    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
    wakeWrite = wake[1];
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);

    // Seeded from the clock, as the Windows saver seeds from the system time.
    hack->random = saver::SeedRandom(static_cast<std::uint32_t>(NowMs() ^ static_cast<std::uint64_t>(getpid()) << 16));
    hack->screens = ReadHackScreens(hack->window);
    saver::SaverSettings settings;
    settings.waitUse = options->wait > 0 ? 1 : 0;
    settings.wait = options->wait;
    // The saver's period, on the clock's floor: a file of wait 0 steps every 10 ms, not every
    // millisecond.
    const std::uint32_t period = saver::TroupeTickPeriod(settings, hack->animation.header.frameWait);
    if (options->sound) {
        const int wakeFd = wake[1];
        sdl::StartSdlSound(hack->sound, hack->adpcm, [wakeFd] {
            const char w = 'w';
            [[maybe_unused]] const ssize_t n = write(wakeFd, &w, 1);
        }, hack->animation.header, bytes);
    } else {
        SilenceWindowSound(hack->sound);  // every tick steps
    }
    saver::InitFigures(hack->troupe, saver::ClampFigureCount(options->count), hack->random, hack->screens,
                       Shape(*hack));
    ClearHackWindow(hack->window);
    Repaint(*hack);
    Run(*hack, period, wake[0]);

    EndWindowSound(hack->sound);
    CloseHackWindow(hack->window);
    return 0;
}

}  // namespace
}  // namespace floxa::xhack

int main(int argc, char** argv) {
    // A file whose frames do not fit in memory is one line and exit 1, not an abort.
    try {
        return floxa::xhack::Main(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "floxa-troupe: %s\n", e.what());
        return 1;
    }
}
