#include "sdl/sdlsound.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "sound/waveout.h"

namespace floxa::sdl {

namespace {

// Buffers of about 46 ms: short enough that a copy's return is heard soon, long enough that two
// busy cores keep them filled.
constexpr Uint16 kBufferSamples = 2048;
// What the sound server may still hold after SDL took the last of a clip, beyond SDL's own buffers.
constexpr std::uint32_t kServerLatencyMs = 150;
// How long an opening or a closing of the device is waited for: a server that answers at all
// answers in a fraction of this, even on a busy machine.
constexpr auto kServerAnswer = std::chrono::seconds(3);
// SDL asks for a buffer every 46 ms: a stream that has asked for nothing this long is stuck.
constexpr std::uint32_t kStalledMs = 1500;

// Set once a device was left to a server that did not answer: SDL's audio then waits on that
// server wherever it is touched, so nothing opens it again and nothing quits it.
std::atomic<bool> audioHeld{false};

// Runs `call` on a thread of its own; true once it came back, false when it has not within
// `limit`, and then it is left to come back or not (it must own whatever it uses). `onTime` runs
// on that thread right after `call`, only while the caller still waits for it.
template <class Call, class OnTime>
bool RunWithin(std::chrono::milliseconds limit, Call call, OnTime onTime) {
    struct Pending {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false, givenUp = false;
    };
    auto pending = std::make_shared<Pending>();
    try {
        std::thread([pending, call = std::move(call), onTime = std::move(onTime)]() mutable {
            call();
            std::lock_guard lock(pending->mutex);
            if (!pending->givenUp) onTime();
            pending->done = true;
            pending->cv.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    std::unique_lock lock(pending->mutex);
    if (pending->cv.wait_for(lock, limit, [&] { return pending->done; })) return true;
    pending->givenUp = true;
    return false;
}

// Holds SDL's device lock for one scope.
class DeviceLock {
public:
    // Device 0 means none is open; the lock then does nothing, so the voice methods work before
    // the first open and after Close.
    explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) {
        if (device_) SDL_LockAudioDevice(device_);
    }
    ~DeviceLock() {
        if (device_) SDL_UnlockAudioDevice(device_);
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

}  // namespace

// Keeps the address of `state`, which must outlive its use here. `wake` is set without the lock,
// so bind before a device is open.
void SdlSoundDevice::Bind(AdpcmState& state, std::function<void()> wake) {
    state_ = &state;
    wake_ = std::move(wake);
}

void SdlSoundDevice::Release() {
    if (device_) {
        const SDL_AudioDeviceID device = device_;
        const bool stalled = Stalled();
        SDL_PauseAudioDevice(device, 1);  // under the device's lock: Fill has returned and runs no more
        // SDL's close waits for its audio thread, which a stuck server holds.
        if (stalled || !RunWithin(kServerAnswer, [device] {
                SDL_CloseAudioDevice(device);
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }, [] {})) {
            audioHeld = true;
        }
    }
    device_ = 0;
    started_ = false;
    voice_ = nullptr;
    queue_.clear();
    for (auto& pcm : pcm_) std::vector<std::uint8_t>().swap(pcm);
}

std::uint32_t SdlSoundDevice::NegotiateDeviceRate(std::uint32_t clipRate) {
    return floxa::NegotiateDeviceRate(clipRate, [](std::uint32_t rate) { return rate == kDeviceRate; });
}

bool SdlSoundDevice::DecodeClip(Clip clip, std::span<const std::uint8_t> data, std::uint32_t clipRate,
                                std::uint32_t deviceRate, std::uint32_t& pcmLength) {
    // The size is checked before it is narrowed to 32 bits below.
    if (state_ == nullptr || data.size() > UINT32_MAX) return false;
    const std::optional<std::uint32_t> length =
        DecodedLength(static_cast<std::uint32_t>(data.size()), clipRate, deviceRate);
    if (!length) return false;
    std::vector<std::uint8_t> pcm(*length);
    if (!DecodeClipSamples(*state_, data, clipRate, deviceRate, pcm)) return false;
    // Replaced only after a full decode, so a failure leaves the earlier clip as it was. No lock
    // is held, so the clip must not be the one playing.
    pcm_[clip] = std::move(pcm);
    pcmLength = *length;
    return true;
}

bool SdlSoundDevice::OpenDevice() {
    if (device_) return true;
    if (audioHeld || failed_) return false;
    struct Opening {
        SDL_AudioSpec want{}, have{};
        SDL_AudioDeviceID device = 0;
        std::string error;
    };
    auto opening = std::make_shared<Opening>();
    SDL_AudioSpec& want = opening->want;
    want.freq = static_cast<int>(kDeviceRate);
    want.format = AUDIO_U8;
    want.channels = 1;
    want.samples = kBufferSamples;
    want.callback = Fill;
    want.userdata = this;
    // No changes allowed: whatever the sound server wants, SDL converts to it from this format. The
    // device opens paused, so that a late opening never calls Fill, and starts on the opening's
    // thread at once where it was opened in time, with the first clip queued: SDL plays silence
    // while paused, and the window's thread takes a while to wake.
    const bool answered = RunWithin(kServerAnswer, [opening] {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            opening->error = SDL_GetError();
            return;
        }
        opening->device = SDL_OpenAudioDevice(nullptr, 0, &opening->want, &opening->have, 0);
        if (opening->device == 0) {
            opening->error = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }, [this, opening] {
        if (opening->device == 0) return;
        started_ = true;
        lastFill_ = SDL_GetTicks();
        SDL_PauseAudioDevice(opening->device, 0);
    });
    if (!answered) {
        audioHeld = true;
        std::fputs("floxa: the sound server does not answer; playing without sound\n", stderr);
        return false;
    }
    if (opening->device == 0) {
        failed_ = true;  // asked once: a server that is not there is not there for the end clip either
        std::fprintf(stderr, "floxa: no sound device: %s\n", opening->error.c_str());
        return false;
    }
    device_ = opening->device;
    bufferMs_ = static_cast<std::uint32_t>(opening->have.samples) * 1000 / kDeviceRate + 1;
    return true;
}

bool SdlSoundDevice::Stalled() const { return started_ && SDL_GetTicks() - lastFill_ > kStalledMs; }

bool SdlSoundDevice::OpenVoice(Clip clip, std::uint32_t pcmLength, std::uint32_t deviceRate, std::int32_t) {
    if (deviceRate != kDeviceRate || pcm_[clip].size() != pcmLength || pcmLength == 0 || audioHeld || failed_) {
        return false;
    }
    // The device itself opens at the first write, with the clip queued.
    DeviceLock lock(device_);
    voice_ = &pcm_[clip];
    queue_.clear();
    position_ = 0;
    done_.fill(false);
    return true;
}

bool SdlSoundDevice::WriteVoice(int copy) {
    if (copy < 0 || copy >= kLoopCopies) return false;
    {
        DeviceLock lock(device_);
        if (voice_ == nullptr) return false;
        done_[copy] = false;
        queue_.push_back(copy);
    }
    if (OpenDevice()) return true;
    voice_ = nullptr;  // no device, so no audio thread to share these with
    queue_.clear();
    return false;
}

bool SdlSoundDevice::WriteSilence() {
    DeviceLock lock(device_);
    if (voice_ == nullptr) return false;
    // Fill stops at this entry and never removes it, so copies queued behind it stay silent until
    // the queue is cleared.
    queue_.push_back(kSilence);
    return true;
}

bool SdlSoundDevice::CopyDone(int copy) {
    if (copy < 0 || copy >= kLoopCopies) return false;
    DeviceLock lock(device_);
    return voice_ != nullptr && done_[copy];
}

bool SdlSoundDevice::FinishVoiceIfDone() {
    DeviceLock lock(device_);
    if (voice_ == nullptr) return true;
    // A server that takes nothing will not play the clip out: let it go now rather than after the
    // program's grace.
    if (Stalled()) {
        voice_ = nullptr;
        queue_.clear();
        return true;
    }
    if (!done_[0]) return false;
    // Taken by SDL is not yet heard: its buffers and the server's still hold the clip's end.
    if (SDL_GetTicks() - doneAt_[0] < 2 * bufferMs_ + kServerLatencyMs) return false;
    voice_ = nullptr;
    queue_.clear();
    return true;
}

void SdlSoundDevice::StopVoice() {
    DeviceLock lock(device_);
    voice_ = nullptr;
    queue_.clear();
    position_ = 0;
}

// The callback never waits on anything, so the lock is always had: stopping is all it takes.
void SdlSoundDevice::AbandonVoice(Clip) { StopVoice(); }

void SdlSoundDevice::Fill(void* self, Uint8* stream, int length) {
    auto& d = *static_cast<SdlSoundDevice*>(self);
    d.lastFill_ = SDL_GetTicks();
    bool copyBack = false;
    std::size_t at = 0;
    const auto size = static_cast<std::size_t>(length);
    while (at < size && d.voice_ != nullptr && !d.queue_.empty() && d.queue_.front() != kSilence) {
        const std::vector<std::uint8_t>& pcm = *d.voice_;
        const std::size_t part = std::min(size - at, pcm.size() - d.position_);
        std::memcpy(stream + at, pcm.data() + d.position_, part);
        at += part;
        d.position_ += part;
        if (d.position_ == pcm.size()) {
            const int copy = d.queue_.front();
            d.queue_.pop_front();
            d.position_ = 0;
            d.done_[copy] = true;
            d.doneAt_[copy] = SDL_GetTicks();
            copyBack = true;
        }
    }
    std::memset(stream + at, 128, size - at);  // 8-bit silence is the middle level, not 0
    if (copyBack && d.wake_) d.wake_();
}

}  // namespace floxa::sdl
