// The least a program can do to show what the saver shows: a black full-screen window that paints
// 64 frames of 40 x 40 with StretchDIBits every 17 ms, spread over the whole screen as the saver's
// figures are (the system copies what changed to the screen, and how much that is counts), and
// nothing else. The saver's processor time is measured beside it.
//   barepaint MILLISECONDS [FIGURES]
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kSize = 40;
int figures = 64;

struct Picture {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
} picture;
std::vector<std::uint8_t> pixels(kSize * kSize);
DWORD until = 0;
RECT screen;

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    switch (message) {
        case WM_TIMER:
            if (GetTickCount() >= until) {
                DestroyWindow(window);
                return 0;
            }
            InvalidateRect(window, nullptr, FALSE);
            UpdateWindow(window);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            for (int i = 0; i < figures; ++i) {
                // An 8 x 8 grid from corner to corner.
                const int x = (i % 8) * (screen.right - kSize - 1) / 7;
                const int y = (i / 8) * (screen.bottom - kSize - 1) / 7;
                StretchDIBits(dc, x, y, kSize, kSize, 0, 0, kSize, kSize,
                              pixels.data(), reinterpret_cast<const BITMAPINFO*>(&picture), DIB_RGB_COLORS, SRCCOPY);
            }
            EndPaint(window, &ps);
            return 0;
        }
        case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcA(window, message, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) return 2;
    until = GetTickCount() + static_cast<DWORD>(std::atoi(argv[1]));
    if (argc == 3) figures = std::atoi(argv[2]);
    picture.header = {sizeof(BITMAPINFOHEADER), kSize, kSize, 1, 8, BI_RGB, 0, 0, 0, 16, 0};
    for (int i = 0; i < 16; ++i) picture.colours[i] = {static_cast<BYTE>(i * 16), static_cast<BYTE>(255 - i * 16), 128, 0};
    for (int i = 0; i < kSize * kSize; ++i) pixels[i] = static_cast<std::uint8_t>(i % 16);
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "FloxaBarePaint";
    RegisterClassA(&wc);
    GetWindowRect(GetDesktopWindow(), &screen);
    HWND window = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "bare", WS_POPUP | WS_VISIBLE, 0, 0, screen.right,
                                  screen.bottom, nullptr, nullptr, wc.hInstance, nullptr);
    if (window == nullptr) return 1;
    SetTimer(window, 1, 17, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}
