// The least a program can do to show what the player shows first: a 40 x 40 popup at the screen's
// top-left corner that paints one picture with StretchDIBits and waits to be closed. The player's
// time to its first frame is measured beside this program's time to its picture.
//   barepopup        (ends on WM_CLOSE, as the player's icon does)
#include <windows.h>

#include <cstdint>

namespace {

constexpr int kSize = 40;

struct Picture {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
} picture;
std::uint8_t pixels[kSize * kSize];

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            StretchDIBits(dc, 0, 0, kSize, kSize, 0, 0, kSize, kSize, pixels,
                          reinterpret_cast<const BITMAPINFO*>(&picture), DIB_RGB_COLORS, SRCCOPY);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_DESTROY: PostQuitMessage(0); return 0;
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
