// The least a program can do to show what the player shows first: a 40 x 40 popup at the screen's
// top-left corner that paints one picture with StretchDIBits and waits to be closed. The player's
// time to its first frame is measured beside this program's time to its picture.
//   barepopup        (ends on WM_CLOSE, as the player's icon does)
//   barepopupsound   the same, built with FLOXA_BARE_SOUND: at its window's creation, before the
//                    popup shows, it opens the wave device the player opens for its start clip
//                    and queues half a second, as the player does; so the system's sound start-up
//                    falls where it falls for the player
#include <windows.h>

#include <cstdint>

#if FLOXA_BARE_SOUND
#include <mmsystem.h>

#include "sound/waveout.h"
#endif

namespace {

constexpr int kSize = 40;

struct Picture {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
} picture;
std::uint8_t pixels[kSize * kSize];

#if FLOXA_BARE_SOUND
// The player's test animation starts with a clip of 7800 Hz; the device rate is chosen as the player
// chooses it, and the format is the player's: 8-bit mono PCM through the wave mapper.
constexpr std::uint32_t kClipRate = 7800;

HWAVEOUT device;
WAVEHDR header;
std::uint8_t clip[floxa::kHighestDeviceRate / 2];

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

void QueueClip(HWND window) {
    const std::uint32_t rate = floxa::NegotiateDeviceRate(kClipRate, [](std::uint32_t r) {
        const PCMWAVEFORMAT format = Format(r);
        return waveOutOpen(nullptr, WAVE_MAPPER, reinterpret_cast<const WAVEFORMATEX*>(&format), 0, 0,
                           WAVE_FORMAT_QUERY) == MMSYSERR_NOERROR;
    });
    const PCMWAVEFORMAT format = Format(rate);
    if (rate == 0 || waveOutOpen(&device, WAVE_MAPPER, reinterpret_cast<const WAVEFORMATEX*>(&format),
                                 reinterpret_cast<DWORD_PTR>(window), 0, CALLBACK_WINDOW) != MMSYSERR_NOERROR) {
        device = nullptr;
        return;
    }
    for (auto& sample : clip) sample = 128;
    header.lpData = reinterpret_cast<LPSTR>(clip);
    header.dwBufferLength = rate / 2;
    if (waveOutPrepareHeader(device, &header, sizeof header) == MMSYSERR_NOERROR) {
        waveOutWrite(device, &header, sizeof header);
    }
}

void CloseClip() {
    if (device == nullptr) return;
    waveOutReset(device);
    waveOutUnprepareHeader(device, &header, sizeof header);
    waveOutClose(device);
}
#endif

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    switch (message) {
#if FLOXA_BARE_SOUND
        case WM_CREATE: QueueClip(window); return 0;
#endif
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            StretchDIBits(dc, 0, 0, kSize, kSize, 0, 0, kSize, kSize, pixels,
                          reinterpret_cast<const BITMAPINFO*>(&picture), DIB_RGB_COLORS, SRCCOPY);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_DESTROY:
#if FLOXA_BARE_SOUND
            CloseClip();
#endif
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcA(window, message, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // One colour that the measure looks for: (64, 128, 192).
    picture.header = {sizeof(BITMAPINFOHEADER), kSize, kSize, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
    picture.colours[1] = {192, 128, 64, 0};
    for (auto& p : pixels) p = 1;
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "FloxaBarePopup";
    if (!RegisterClassA(&wc)) return 1;
    HWND window = CreateWindowExA(0, wc.lpszClassName, "barepopup", WS_POPUP, 0, 0, kSize, kSize, nullptr, nullptr,
                                  instance, nullptr);
    if (window == nullptr) return 1;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}
