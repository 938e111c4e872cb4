// The module's face to the page: one animation file at a time, read and checked by the programs'
// reader, its frames as pictures, the programs' sound program over the page's audio and the one
// clock that says what is on show. The page steps through the ticks a little ahead of time, so
// that each voice is started at its tick's very moment on the audio clock; every call below runs
// at the moment the page says it stands at.
//
// Limits: one file, held in the module's memory as the page gave it; a file the programs refuse
// is refused here with their first reason. Pictures are RGBA, top row first, one at a time in a
// buffer that the next call overwrites.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "anim/clock.h"
#include "anim/decoded.h"
#include "sound/soundprogram.h"
#include "web/floxacore.h"
#include "web/webdevice.h"

namespace floxa::web {
namespace {

struct Session {
    std::vector<std::uint8_t> file;
    std::optional<DecodedAnimation> animation;
    std::array<Rgb, 16> colours{};  // at full range, as every export shows them
    std::string reason;
    std::vector<std::uint8_t> picture;
    // One window's life: set up by Start, ended by Stop.
    std::optional<WebAudioDevice> device;
    SoundProgram program;
    AnimationClock clock;
};

Session& Current() {
    static Session session;
    return session;
}

// Whether `bytes` can be had now, without the allocator aborting on failure.
bool Available(std::uint64_t bytes) {
    if (bytes > SIZE_MAX) return false;
    void* probe = std::malloc(static_cast<std::size_t>(bytes));
    std::free(probe);
    return probe != nullptr || bytes == 0;
}

// The tick that hands over, from the program as its start left it: the first after the start
// clip's end, the first of all when nothing plays first, none when the start clip never ends.
std::uint64_t HandOverOf(const SoundProgram& program, std::uint32_t period) {
    if (program.phase != kStartPlaying) return 1;
    if (!program.voiceQueued) return kNoHandOver;
    return HandOverTick(program.pcmLength[kStartClip], program.deviceRate[kStartClip], period);
}

}  // namespace
}  // namespace floxa::web

using floxa::web::Current;

extern "C" {

// Room for a file of `size` bytes, which the page fills before calling flx_open; null when there
// is none.
std::uint8_t* FlxFile(std::uint32_t size) {
    auto& s = Current();
    s = {};
    if (!floxa::web::Available(std::uint64_t{size} * 2)) return nullptr;
    s.file.resize(size);
    return s.file.data();
}

// 1 when the programs take the file; 0 with the reason (flx_reason) otherwise.
int FlxOpen() {
    auto& s = Current();
    const auto header = floxa::ParseAnimationHeader(s.file);
    if (header && !floxa::web::Available(floxa::MeasureFrames(*header, s.file).storeSize)) {
        s.reason = "does not fit in the page's memory";
        return 0;
    }
    std::string reason;
    s.animation = floxa::DecodeAnimation(s.file, reason);
    if (!s.animation) {
        // "refused: FIELD VALUE REASON", which flxtool check words as "FIELD VALUE REASON".
        const std::string prefix = "refused: ";
        s.reason = reason.rfind(prefix, 0) == 0 ? reason.substr(prefix.size()) : reason;
        return 0;
    }
    s.colours = floxa::ReadPalette(s.animation->header, s.file, floxa::ColourRange::Full);
    s.clock = s.animation->Clock();
    return 1;
}

const char* FlxReason() { return Current().reason.c_str(); }
std::uint32_t FlxWidth() { return Current().animation->header.width; }
std::uint32_t FlxHeight() { return Current().animation->header.height; }
std::uint32_t FlxFrames() { return Current().animation->geometry.frameCount; }
std::uint32_t FlxPeriod() { return Current().clock.Period(); }
// Whether a window of this file would open a sound device at all: only a start clip starts the
// sound, so a page asks the browser for audio only then.
int FlxSounds() { return Current().animation->header.startClip.length != 0; }

// Stored frame `frame` in RGBA, indices without a colour of the animation's black; null when
// there is no room for it.
const std::uint8_t* FlxPicture(std::uint32_t frame) {
    auto& s = Current();
    const auto& h = s.animation->header;
    const std::uint64_t pixels = std::uint64_t{h.width} * h.height;
    if (!floxa::web::Available(pixels * 5)) return nullptr;
    const auto indices = floxa::FramePicture(*s.animation, frame);
    // Never empty, so that a picture without pixels (a width or height of 0) is not taken for
    // one without room.
    s.picture.assign(std::max<std::size_t>(static_cast<std::size_t>(pixels) * 4, 4), 0);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        std::uint8_t* out = &s.picture[i * 4];
        if (indices[i] < 16) {
            const floxa::Rgb c = s.colours[indices[i]];
            out[0] = c.red, out[1] = c.green, out[2] = c.blue;
        }
        out[3] = 255;
    }
    return s.picture.data();
}

// The window opens: the sound program starts (the start clip at this moment), and the clock is
// set for this window. Gives the hand-over tick, or 0 when none comes.
double FlxStart(int audio) {
    auto& s = Current();
    s.device.emplace(audio != 0);
    floxa::ResetSoundProgram(s.program);
    floxa::StartSoundProgram(s.program, *s.device, s.animation->header, s.file);
    const std::uint64_t handOver = floxa::web::HandOverOf(s.program, s.clock.Period());
    s.clock = s.animation->Clock(handOver);
    return handOver == floxa::kNoHandOver ? 0 : static_cast<double>(handOver);
}

// The next tick, at its moment: the start clip's completion comes before the tick that finds it,
// and that tick only starts the loop clip. Gives the frame on show after it.
std::uint32_t FlxTick() {
    auto& s = Current();
    if (s.clock.HandsOver(s.clock.Ticks() + 1)) floxa::HandleWaveDone(s.program, *s.device);
    const bool handOver = s.program.phase == floxa::kStartFinished;
    if (handOver) floxa::StartLoopClip(s.program, *s.device);
    s.clock.Tick(handOver);
    return s.clock.Frame();
}

// The frame on show once `ticks` ticks of this window have passed.
std::uint32_t FlxFrameAfter(double ticks) {
    return Current().clock.FrameAfter(ticks <= 0 ? 0 : static_cast<std::uint64_t>(ticks));
}

// The window closes: what sounds is cut off and the end clip is started, which the page plays out.
void FlxStop() {
    auto& s = Current();
    if (!s.device) return;
    floxa::EndSoundProgram(s.program, *s.device);
    s.device.reset();
}

}  // extern "C"
