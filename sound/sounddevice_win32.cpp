#include "sound/sounddevice_win32.h"

#include <new>

#include "sound/adpcm_win32.h"

namespace floxa {

void WinmmSoundDevice::FreeClips() {
    for (HGLOBAL& block : pcm_) {
        if (block) GlobalFree(block);
        block = nullptr;
    }
}

std::uint32_t WinmmSoundDevice::NegotiateDeviceRate(std::uint32_t clipRate) {
    return floxa::NegotiateDeviceRate(clipRate);
}

bool WinmmSoundDevice::DecodeClip(Clip clip, std::span<const std::uint8_t> data, std::uint32_t clipRate,
                                  std::uint32_t deviceRate, std::uint32_t& pcmLength) {
    if (state_ == nullptr) return false;
    pcm_[clip] = floxa::DecodeClip(*state_, data.data(), static_cast<std::uint32_t>(data.size()), clipRate,
                                   deviceRate, pcmLength);
    return pcm_[clip] != nullptr;
}

bool WinmmSoundDevice::OpenVoice(Clip clip, std::uint32_t pcmLength, std::uint32_t deviceRate,
                                 std::int32_t loopCount) {
    // The buffer stays locked while the device reads it; the program unlocks it once stopped.
    const void* data = GlobalLock(pcm_[clip]);
    if (data == nullptr) return false;
    voice_.headerBlock = floxa::OpenVoice(voice_.device, window_, data, pcmLength, deviceRate, loopCount);
    return voice_.headerBlock != nullptr;
}

bool WinmmSoundDevice::WriteVoice(int copy) {
    return floxa::WriteVoice(voice_.device, voice_.headerBlock, copy) != nullptr;
}

bool WinmmSoundDevice::WriteSilence() { return floxa::WriteSilence(voice_.device, voice_.headerBlock); }

bool WinmmSoundDevice::CopyDone(int copy) { return floxa::CopyDone(voice_.headerBlock, copy); }

bool WinmmSoundDevice::FinishVoiceIfDone() {
    if (!floxa::FinishVoiceIfDone(voice_.device, voice_.headerBlock)) return false;
    voice_ = {};
    return true;
}

void WinmmSoundDevice::StopVoice() {
    floxa::StopVoice(voice_.device, voice_.headerBlock);
    voice_ = {};
}

namespace {

struct Abandoned {
    WaveVoice voice;
    HGLOBAL pcm;
};

DWORD WINAPI StopAbandoned(void* parameter) {
    auto* abandoned = static_cast<Abandoned*>(parameter);
    floxa::StopVoice(abandoned->voice.device, abandoned->voice.headerBlock);
    if (abandoned->pcm) {
        GlobalUnlock(abandoned->pcm);
        GlobalFree(abandoned->pcm);
    }
    delete abandoned;
    return 0;
}

}  // namespace

void WinmmSoundDevice::AbandonVoice(Clip clip) {
    auto* abandoned = new (std::nothrow) Abandoned{voice_, pcm_[clip]};
    // The buffer is the stopping thread's now; without one it stays where it is, open and
    // locked, as that is all that can be done without waiting on the device.
    pcm_[clip] = nullptr;
    voice_ = {};
    if (abandoned == nullptr) return;
    HANDLE thread = CreateThread(nullptr, 0, StopAbandoned, abandoned, 0, nullptr);
    if (thread) {
        CloseHandle(thread);
    } else {
        delete abandoned;
    }
}

void WinmmSoundDevice::UnlockPcm(Clip clip) {
    if (pcm_[clip]) GlobalUnlock(pcm_[clip]);
}

}  // namespace floxa
