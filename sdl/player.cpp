#include "sdl/player.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "anim/clock.h"
#include "anim/decoded.h"
#include "anim/framepixels.h"
#include "anim/readfile.h"
#include "anim/scale.h"
#include "sdl/sdlsound.h"

namespace floxa::sdl {

namespace {

int Fail(const std::string& name, const std::string& reason) {
    std::fprintf(stderr, "flxtool: %s: %s\n", name.c_str(), reason.c_str());
    return 1;
}

// Everything the player holds while it plays, as the Windows player's animation record.
struct Playing {
    DecodedAnimation animation;
    AnimationClock clock;  // over animation's sequence, which stays put with it
    SDL_Window* window = nullptr;
    PixelTable table{};
    int scale = 1;
    bool playing = true;        // Space pauses and resumes
    bool dragging = false;      // the left button holds the window
    int grabX = 0, grabY = 0;   // where in the window it was taken
    SdlSound sound;
    AdpcmState adpcm;
    Uint32 waveDone = 0;  // the event the audio thread sends when a copy comes back
};

// SDL falls back on a driver that shows nothing when no display answers; a player that nobody
// can see is a failure, unless that driver was asked for by name (the tests' offscreen runs).
bool OnADisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    const std::string_view current = driver;
    if (current != "offscreen" && current != "dummy" && current != "evdev") return true;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return asked != nullptr && current == asked;
}

int ScaleOfDisplay() {
    float horizontal = 0;
    if (SDL_GetDisplayDPI(0, nullptr, &horizontal, nullptr) != 0 || horizontal <= 0) return 1;
    return ScaleForDpi(static_cast<std::uint32_t>(horizontal));
}

void Paint(Playing& p) {
    SDL_Surface* surface = SDL_GetWindowSurface(p.window);
    if (surface == nullptr || surface->format->BytesPerPixel != 4) return;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const PixelTarget target{static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h,
                             static_cast<std::size_t>(surface->pitch) / 4};
    DrawFrame(p.animation, p.table, p.clock.Frame() * p.animation.geometry.frameSize, p.scale, 0, 0, target);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(p.window);
}

void MakeTable(Playing& p) {
    SDL_Surface* surface = SDL_GetWindowSurface(p.window);
    if (surface == nullptr) return;
    const SDL_PixelFormat& f = *surface->format;
    p.table = MakePixelTable(p.animation, f.Rshift, f.Gshift, f.Bshift);
}

void Tick(Playing& p) {
    // The tick that hands over to the loop clip steps no frame.
    if (p.clock.Tick(ClaimSoundTick(p.sound), p.playing) == TickResult::Stepped) Paint(p);
}

// A borderless window moves with the pointer while the left button holds it, as the Windows
// player's does: the point taken stays under the pointer, whose place is asked of the screen, so
// that the window's own moves do not feed back into it.
void FollowPointer(const Playing& p) {
    int pointerX = 0, pointerY = 0;
    SDL_GetGlobalMouseState(&pointerX, &pointerY);
    SDL_SetWindowPosition(p.window, pointerX - p.grabX, pointerY - p.grabY);
}

void Drag(Playing& p, const SDL_Event& e) {
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
        p.dragging = true;
        p.grabX = e.button.x;
        p.grabY = e.button.y;
    } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && p.dragging) {
        // SDL drops a motion that lands on the same point of the window as the one before, as
        // each does once the window has caught up with a step of the pointer; so the window is
        // put down where the pointer lets go, not where the last motion that came through was.
        FollowPointer(p);
        p.dragging = false;
    } else if (e.type == SDL_MOUSEMOTION && p.dragging) {
        FollowPointer(p);
    }
}

// The file's name without its folders, for the window's title.
std::string TitleOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// True when the event closes the window.
bool Handle(Playing& p, const SDL_Event& e) {
    if (e.type == p.waveDone) {
        HandleWindowWaveDone(p.sound);
        return false;
    }
    switch (e.type) {
        case SDL_QUIT: return true;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_SPACE && !e.key.repeat) p.playing = !p.playing;
            return e.key.keysym.sym == SDLK_ESCAPE;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION: Drag(p, e); return false;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return true;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                MakeTable(p);
                Paint(p);
            }
            return false;
    }
    return false;
}

void Run(Playing& p, const PlayOptions& options) {
    const std::uint32_t period = p.clock.Period();
    const Uint64 started = SDL_GetTicks64();
    Uint64 nextTick = started + period;
    const Uint64 end = options.seconds ? started + std::uint64_t{options.seconds} * 1000 : 0;
    for (;;) {
        const Uint64 now = SDL_GetTicks64();
        if (end != 0 && now >= end) return;
        if (now >= nextTick) {
            Tick(p);
            // Ticks that a busy machine missed are not made up in a burst, as a Windows timer's are not.
            nextTick = std::max(nextTick + period, now + 1);
            continue;
        }
        Uint64 until = nextTick;
        if (end != 0) until = std::min(until, end);
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(std::min<Uint64>(until - now, 1000)))) {
            do {
                if (Handle(p, e)) return;
            } while (SDL_PollEvent(&e));
        }
    }
}

}  // namespace

int PlayInWindow(const PlayOptions& options) {
    FileBytes bytes;
    std::string error;
    if (!ReadWholeFile(options.file, bytes, error)) return Fail(options.file, error);
    auto decoded = DecodeAnimation(bytes, error);
    if (!decoded) return Fail(options.file, error);

    // A small window that previews an animation keeps no screen awake, as the Windows player
    // keeps none, and leaves the desktop's compositor on.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // SDL's audio is the sound device's own, which opens it where a stuck server cannot hold the
    // window up; without a sound device the animation still shows, silent, as on Windows.
    constexpr Uint32 kSystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
    if (SDL_Init(kSystems) != 0) return Fail("SDL", SDL_GetError());
    if (!OnADisplay()) {
        SDL_QuitSubSystem(kSystems);
        return Fail("play", "cannot open the display (DISPLAY is unset or names none that answers)");
    }
    auto p = std::make_unique<Playing>();
    p->animation = std::move(*decoded);
    p->clock = p->animation.Clock();
    p->waveDone = SDL_RegisterEvents(1);
    p->scale = options.scale > 0 ? options.scale : SeenScale(p->animation.header.width, p->animation.header.height, ScaleOfDisplay());
    const AnimationHeader& h = p->animation.header;
    // A frame of 0 pixels still makes a window SDL can open.
    const int width = std::max(ScaledLength(h.width, p->scale), 1), height = std::max(ScaledLength(h.height, p->scale), 1);
    const Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN | (options.onTop ? SDL_WINDOW_ALWAYS_ON_TOP : 0);
    p->window = SDL_CreateWindow(TitleOf(options.file).c_str(), options.x, options.y, width, height, flags);
    if (p->window == nullptr) {
        const std::string reason = SDL_GetError();
        SDL_QuitSubSystem(kSystems);
        return Fail("SDL", reason);
    }
    // The window's surface and its first picture are made before the sound starts: SDL makes the
    // surface on first asking, and its first update, which a busy machine took 300 ms and more
    // over while the start clip played to a window not yet shown.
    MakeTable(*p);
    Paint(*p);
    if (!options.mute) {
        const Uint32 waveDone = p->waveDone;
        StartSdlSound(p->sound, p->adpcm, [waveDone] {
            SDL_Event e{};
            e.type = waveDone;
            SDL_PushEvent(&e);
        }, h, bytes);
    } else {
        SilenceWindowSound(p->sound);  // no device is opened at all
    }
    // The first picture is frame 0, whatever the sequence begins with.
    SDL_ShowWindow(p->window);
    Paint(*p);
    Run(*p, options);
    // Gone from the screen at once, as a destroyed window is, while the end clip plays out.
    SDL_HideWindow(p->window);
    EndWindowSound(p->sound);
    SDL_DestroyWindow(p->window);
    SDL_QuitSubSystem(kSystems);  // not SDL_Quit: it would wait on a sound device left to a stuck server
    return 0;
}

}  // namespace floxa::sdl

extern "C" int FloxaPlayAnimation(const floxa::sdl::PlayOptions* options) {
    return floxa::sdl::PlayInWindow(*options);
}
