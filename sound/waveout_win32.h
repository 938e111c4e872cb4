// The programs' whole contact with the wave-out device: one device opening per clip, one
// prepared buffer header, completion reported to a window as MM_WOM_DONE.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

#include "sound/waveout.h"

namespace floxa {

struct WaveVoice {
    HWAVEOUT device = nullptr;
    HGLOBAL headerBlock = nullptr;  // a movable block holding the one WAVEHDR, locked while open
    WAVEHDR* header = nullptr;      // as the last write gave it; null before the first and after a failed one
};

// The first rate of the negotiation series that WAVE_MAPPER accepts for 8-bit mono PCM, or 0.
std::uint32_t NegotiateDeviceRate(std::uint32_t rate);

// Opens WAVE_MAPPER for the byteCount bytes at data (kept locked by the caller until the voice is
// stopped), with `window` told of completions. Returns the header block, or nothing; a device that
// cannot be opened or prepared is reported in a message box.
HGLOBAL OpenVoice(HWAVEOUT& device, HWND window, const void* data, std::uint32_t byteCount, std::uint32_t rate,
                  std::int32_t loopCount);
// Queues the prepared buffer; the header's address, or null when the device refuses it.
WAVEHDR* WriteVoice(HWAVEOUT device, HGLOBAL headerBlock);
// 0, changing nothing, while the device still holds the buffer; otherwise closes the voice, 1.
int FinishVoiceIfDone(HWAVEOUT device, HGLOBAL headerBlock, WAVEHDR* header);
// Cuts the buffer off and closes the voice.
MMRESULT StopVoice(HWAVEOUT device, HGLOBAL headerBlock, WAVEHDR* header);

}  // namespace floxa
