#include "sound/sounddevice_win32.h"

#include <new>

#include "sound/adpcm_win32.h"

namespace floxa {

void WinmmSoundDevice::Release() {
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
    // Locked from the voice's opening to its stop, as the program has it; the device itself plays
    // the voice's own widened copy.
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

DWORD WINAPI StopAbandoned(void* parameter) {
    auto* voice = static_cast<WaveVoice*>(parameter);
    floxa::StopVoice(voice->device, voice->headerBlock);
    delete voice;
    return 0;
}

}  // namespace

void WinmmSoundDevice::AbandonVoice(Clip) {
    // The voice plays from its own block, which the stop frees; the clip's buffer stays here.
    auto* abandoned = new (std::nothrow) WaveVoice(voice_);
    voice_ = {};
    if (abandoned == nullptr) return;  // left open: all that can be done without waiting on it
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
