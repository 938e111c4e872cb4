#include "sound/waveout_win32.h"

#include <cstring>
#include <memory>

#include "sound/devicecall_win32.h"
#include "winui/boxes_win32.h"

namespace floxa {

namespace {

constexpr UINT kWaveHeaderSize = sizeof(WAVEHDR);
static_assert(kWaveHeaderSize == 32);

// Silence after a clip lasts this long, far longer than a window takes to answer the clip's
// completion. It cannot loop instead: Wine then gives back none of the headers queued before it.
constexpr DWORD kSilenceMs = 1000;

// The device plays 16-bit samples where it takes them, each clip's 8-bit PCM widened when its voice
// opens. Whatever fills a gap with zero bytes then fills it with silence: Wine's PulseAudio driver
// does so after an underflow, which a starved sound thread on a busy machine can bring about
// mid-clip however much is queued, and in 8-bit PCM a zero is the lowest level, a loud burst. The
// rates are still asked for, and a device that takes only 8-bit PCM still opened with, the clips'
// own 8-bit format, so that such a device plays every clip as before.
constexpr WORD kWideSampleBytes = 2;
constexpr WORD kClipSampleBytes = 1;
constexpr std::uint8_t kClipSilence = 128;  // the middle level of unsigned 8-bit PCM

// The block's layout: the headers, the clip's samples, then the silence (zero samples).
struct VoiceHeaders {
    WAVEHDR copy[kLoopCopies];  // over the clip's samples
    WAVEHDR silence;
};

std::uint64_t SilenceSamples(std::uint32_t rate) { return std::uint64_t{rate} * kSilenceMs / 1000; }

PCMWAVEFORMAT Format(std::uint32_t rate, WORD sampleBytes) {
    PCMWAVEFORMAT format{};
    format.wf.wFormatTag = WAVE_FORMAT_PCM;
    format.wf.nChannels = 1;
    format.wf.nSamplesPerSec = rate;
    format.wf.nAvgBytesPerSec = rate * sampleBytes;
    format.wf.nBlockAlign = sampleBytes;
    format.wBitsPerSample = 8 * sampleBytes;
    return format;
}

bool DeviceAccepts(std::uint32_t rate, WORD sampleBytes) {
    const PCMWAVEFORMAT format = Format(rate, sampleBytes);
    return AnsweredCall([format] {
               return waveOutOpen(nullptr, WAVE_MAPPER, reinterpret_cast<const WAVEFORMATEX*>(&format), 0, 0,
                                  WAVE_FORMAT_QUERY);
           }) == MMSYSERR_NOERROR;
}

MMRESULT Prepare(HWAVEOUT device, WAVEHDR& header) {
    return AnsweredCall([device, h = &header] { return waveOutPrepareHeader(device, h, kWaveHeaderSize); });
}

MMRESULT Unprepare(HWAVEOUT device, WAVEHDR& header) {
    return AnsweredCall([device, h = &header] { return waveOutUnprepareHeader(device, h, kWaveHeaderSize); });
}

MMRESULT Write(HWAVEOUT device, WAVEHDR& header) {
    return AnsweredCall([device, h = &header] { return waveOutWrite(device, h, kWaveHeaderSize); });
}

MMRESULT Close(HWAVEOUT device) {
    return AnsweredCall([device] { return waveOutClose(device); });
}

// The headers in their locked block, without adding to the lock count.
VoiceHeaders* HeadersOf(HGLOBAL headerBlock) {
    auto* headers = static_cast<VoiceHeaders*>(GlobalLock(headerBlock));
    GlobalUnlock(headerBlock);
    return headers;
}

template <class Each>
void ForEachHeader(VoiceHeaders& headers, Each&& each) {
    for (WAVEHDR& h : headers.copy) each(h);
    each(headers.silence);
}

void UnprepareAll(HWAVEOUT device, VoiceHeaders* headers) {
    if (headers == nullptr) return;
    ForEachHeader(*headers, [&](WAVEHDR& h) { Unprepare(device, h); });
}

void FreeHeaderBlock(HGLOBAL headerBlock) {
    if (headerBlock == nullptr) return;
    GlobalUnlock(headerBlock);
    GlobalFree(headerBlock);
}

}  // namespace

std::uint32_t NegotiateDeviceRate(std::uint32_t rate) {
    return NegotiateDeviceRate(rate, [](std::uint32_t r) { return DeviceAccepts(r, kClipSampleBytes); });
}

HGLOBAL OpenVoice(HWAVEOUT& device, HWND window, const void* data, std::uint32_t byteCount, std::uint32_t rate,
                  std::int32_t loopCount) {
    const WORD sampleBytes = DeviceAccepts(rate, kWideSampleBytes) ? kWideSampleBytes : kClipSampleBytes;
    const std::uint64_t clipBytes = std::uint64_t{byteCount} * sampleBytes;
    const std::uint64_t silenceBytes = SilenceSamples(rate) * sampleBytes;
    const std::uint64_t blockBytes = sizeof(VoiceHeaders) + clipBytes + silenceBytes;
    if (blockBytes > 0x7FFFFFFF) return nullptr;  // more than a 32-bit process can hold
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(blockBytes));
    if (block == nullptr) return nullptr;
    auto* headers = static_cast<VoiceHeaders*>(GlobalLock(block));
    if (headers == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    auto* samples = reinterpret_cast<std::uint8_t*>(headers + 1);
    const auto* pcm = static_cast<const std::uint8_t*>(data);
    if (sampleBytes == kWideSampleBytes) {
        auto* wide = reinterpret_cast<std::int16_t*>(samples);
        for (std::uint32_t i = 0; i < byteCount; ++i) wide[i] = static_cast<std::int16_t>((pcm[i] - 128) * 256);
    } else {
        std::memcpy(samples, pcm, byteCount);
        std::memset(samples + clipBytes, kClipSilence, static_cast<std::size_t>(silenceBytes));
    }
    for (WAVEHDR& h : headers->copy) {
        h.lpData = reinterpret_cast<LPSTR>(samples);
        h.dwBufferLength = static_cast<DWORD>(clipBytes);
        h.dwFlags = 0;  // no WHDR_BEGINLOOP: every write plays the buffer once, whatever dwLoops says
        h.dwLoops = static_cast<DWORD>(loopCount);
    }
    headers->silence.lpData = reinterpret_cast<LPSTR>(samples + clipBytes);  // 16-bit: zeroed by the allocation
    headers->silence.dwBufferLength = static_cast<DWORD>(silenceBytes);

    const PCMWAVEFORMAT format = Format(rate, sampleBytes);
    // The handle lands in a place of the call's own, which outlives a call that is left.
    auto opened = std::make_shared<HWAVEOUT>(nullptr);
    const MMRESULT result = AnsweredCall([format, window, opened] {
        return waveOutOpen(opened.get(), WAVE_MAPPER, reinterpret_cast<const WAVEFORMATEX*>(&format),
                           reinterpret_cast<DWORD_PTR>(window), 0, CALLBACK_WINDOW);
    });
    if (result != MMSYSERR_NOERROR) {
        device = nullptr;
        FreeHeaderBlock(block);
        // A device that does not answer gets no box: it would hold the window's teardown until
        // someone dismissed it, and the program goes on silent all the same.
        if (result != kNoAnswer) ui::ShowDeviceError();
        return nullptr;
    }
    device = *opened;
    MMRESULT prepared = MMSYSERR_NOERROR;
    ForEachHeader(*headers, [&](WAVEHDR& h) {
        if (prepared == MMSYSERR_NOERROR) prepared = Prepare(device, h);
    });
    if (prepared != MMSYSERR_NOERROR) {
        if (prepared != kNoAnswer) ui::ShowDeviceError();
        UnprepareAll(device, headers);
        Close(device);
        device = nullptr;
        if (prepared != kNoAnswer) FreeHeaderBlock(block);  // else the device may hold a header yet
        return nullptr;
    }
    return block;
}

WAVEHDR* WriteVoice(HWAVEOUT device, HGLOBAL headerBlock, int copy) {
    VoiceHeaders* headers = HeadersOf(headerBlock);
    if (headers == nullptr || copy < 0 || copy >= kLoopCopies) return nullptr;
    WAVEHDR* header = &headers->copy[copy];
    return Write(device, *header) == MMSYSERR_NOERROR ? header : nullptr;
}

bool WriteSilence(HWAVEOUT device, HGLOBAL headerBlock) {
    VoiceHeaders* headers = HeadersOf(headerBlock);
    return headers != nullptr && Write(device, headers->silence) == MMSYSERR_NOERROR;
}

bool CopyDone(HGLOBAL headerBlock, int copy) {
    const VoiceHeaders* headers = HeadersOf(headerBlock);
    if (headers == nullptr || copy < 0 || copy >= kLoopCopies) return false;
    // The device sets WHDR_DONE and clears WHDR_INQUEUE before it posts the completion.
    const DWORD flags = headers->copy[copy].dwFlags;
    return (flags & WHDR_DONE) && !(flags & WHDR_INQUEUE);
}

int FinishVoiceIfDone(HWAVEOUT device, HGLOBAL headerBlock) {
    if (!CopyDone(headerBlock, 0)) return 0;  // still playing, or never queued
    StopVoice(device, headerBlock);
    return 1;
}

MMRESULT StopVoice(HWAVEOUT device, HGLOBAL headerBlock) {
    // A device that does not give its headers back may read them yet: their block stays, the one
    // thing lost to a server that stopped answering.
    if (AnsweredCall([device] { return waveOutReset(device); }) == kNoAnswer) return kNoAnswer;
    UnprepareAll(device, HeadersOf(headerBlock));
    FreeHeaderBlock(headerBlock);
    return Close(device);
}

}  // namespace floxa
