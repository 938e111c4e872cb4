#include "sound/waveout_win32.h"

#include "winui/boxes_win32.h"

namespace floxa {

namespace {

constexpr UINT kHeaderSize = sizeof(WAVEHDR);
static_assert(kHeaderSize == 32);

PCMWAVEFORMAT Format(std::uint32_t rate) {
    PCMWAVEFORMAT format{};
    format.wf.wFormatTag = WAVE_FORMAT_PCM;
    format.wf.nChannels = 1;
    format.wf.nSamplesPerSec = rate;
    format.wf.nAvgBytesPerSec = rate;
    format.wf.nBlockAlign = 1;
    format.wBitsPerSample = 8;
    return format;
}

bool DeviceAccepts(std::uint32_t rate) {
    const PCMWAVEFORMAT format = Format(rate);
    return waveOutOpen(nullptr, WAVE_MAPPER, reinterpret_cast<const WAVEFORMATEX*>(&format), 0, 0,
                       WAVE_FORMAT_QUERY) == MMSYSERR_NOERROR;
}

// The header's address in its locked block, without adding to the lock count.
WAVEHDR* HeaderOf(HGLOBAL headerBlock) {
    auto* header = static_cast<WAVEHDR*>(GlobalLock(headerBlock));
    GlobalUnlock(headerBlock);
    return header;
}

void FreeHeaderBlock(HGLOBAL headerBlock) {
    if (headerBlock == nullptr) return;
    GlobalUnlock(headerBlock);
    GlobalFree(headerBlock);
}

}  // namespace

std::uint32_t NegotiateDeviceRate(std::uint32_t rate) { return NegotiateDeviceRate(rate, DeviceAccepts); }

HGLOBAL OpenVoice(HWAVEOUT& device, HWND window, const void* data, std::uint32_t byteCount, std::uint32_t rate,
                  std::int32_t loopCount) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, kHeaderSize);
    if (block == nullptr) return nullptr;
    auto* header = static_cast<WAVEHDR*>(GlobalLock(block));
    if (header == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    header->lpData = static_cast<LPSTR>(const_cast<void*>(data));
    header->dwBufferLength = byteCount;
    header->dwFlags = 0;  // no WHDR_BEGINLOOP: every write plays the buffer once, whatever dwLoops says
    header->dwLoops = static_cast<DWORD>(loopCount);

    const PCMWAVEFORMAT format = Format(rate);
    if (waveOutOpen(&device, WAVE_MAPPER, reinterpret_cast<const WAVEFORMATEX*>(&format),
                    reinterpret_cast<DWORD_PTR>(window), 0, CALLBACK_WINDOW) != MMSYSERR_NOERROR) {
        device = nullptr;
        FreeHeaderBlock(block);
        ui::ShowDeviceError();
        return nullptr;
    }
    if (waveOutPrepareHeader(device, header, kHeaderSize) != MMSYSERR_NOERROR) {
        ui::ShowDeviceError();
        waveOutUnprepareHeader(device, header, kHeaderSize);
        waveOutClose(device);
        device = nullptr;
        FreeHeaderBlock(block);
        return nullptr;
    }
    return block;
}

WAVEHDR* WriteVoice(HWAVEOUT device, HGLOBAL headerBlock) {
    WAVEHDR* header = HeaderOf(headerBlock);
    if (header == nullptr || waveOutWrite(device, header, kHeaderSize) != MMSYSERR_NOERROR) return nullptr;
    return header;
}

int FinishVoiceIfDone(HWAVEOUT device, HGLOBAL headerBlock, WAVEHDR* header) {
    if (waveOutUnprepareHeader(device, header, kHeaderSize) != MMSYSERR_NOERROR) return 0;  // still playing
    waveOutReset(device);
    waveOutUnprepareHeader(device, header, kHeaderSize);
    FreeHeaderBlock(headerBlock);
    waveOutClose(device);
    return 1;
}

MMRESULT StopVoice(HWAVEOUT device, HGLOBAL headerBlock, WAVEHDR* header) {
    waveOutReset(device);
    // After a refused write the voice has no header address of its own, but the header is still
    // prepared; unprepare it from its block so the device can be closed cleanly.
    if (header == nullptr && headerBlock != nullptr) header = HeaderOf(headerBlock);
    waveOutUnprepareHeader(device, header, kHeaderSize);
    FreeHeaderBlock(headerBlock);
    return waveOutClose(device);
}

}  // namespace floxa
