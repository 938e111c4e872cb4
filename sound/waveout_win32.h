// The programs' whole contact with the wave-out device: one device opening per clip, completion
// reported to a window as MM_WOM_DONE. A voice's headers live in one movable block with the clip's
// samples, widened to 16 bits where the device takes them (else the clip's own 8-bit PCM):
// kLoopCopies headers over the samples, and one over a second of silence to queue behind a clip
// played once, so that the device has something queued until the voice is stopped. Left without,
// Wine's PulseAudio driver fills the gap with zero bytes, and in the clips' own 8-bit PCM those are
// not silence but the lowest level: a loud burst.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

#include "sound/soundprogram.h"
#include "sound/waveout.h"

namespace floxa {

struct WaveVoice {
    HWAVEOUT device = nullptr;
    HGLOBAL headerBlock = nullptr;  // a movable block holding the voice's headers, locked while open
};

// The first rate of the negotiation series that WAVE_MAPPER accepts for 8-bit mono PCM, the clips'
// own format, or 0.
std::uint32_t NegotiateDeviceRate(std::uint32_t rate);

// Opens WAVE_MAPPER for the byteCount 8-bit samples at data, which the voice keeps as 16-bit ones
// of its own where the device takes 16-bit PCM at `rate` (as 8-bit ones where it does not), with
// `window` told of completions. Returns the header block, or nothing; a device that
// cannot be opened or prepared is reported in a message box.
HGLOBAL OpenVoice(HWAVEOUT& device, HWND window, const void* data, std::uint32_t byteCount, std::uint32_t rate,
                  std::int32_t loopCount);
// Queues copy `copy` of the prepared buffer; its header's address, or null when the device refuses it.
WAVEHDR* WriteVoice(HWAVEOUT device, HGLOBAL headerBlock, int copy);
// Queues the voice's second of silence; false when refused.
bool WriteSilence(HWAVEOUT device, HGLOBAL headerBlock);
// True when the device has given copy `copy` back and holds it no more.
bool CopyDone(HGLOBAL headerBlock, int copy);
// 0, changing nothing, while copy 0 has not played out; otherwise closes the voice, 1.
int FinishVoiceIfDone(HWAVEOUT device, HGLOBAL headerBlock);
// Cuts off whatever is queued and closes the voice.
MMRESULT StopVoice(HWAVEOUT device, HGLOBAL headerBlock);

}  // namespace floxa
