// The player's animation window at the screen's DPI, in-process. CTest runs it once in each DPI
// prefix (tools/scripts/dpiprefix.sh), with FLOXA_DPI naming the prefix's DPI: the window takes
// the primary monitor's factor at creation and a new one when the system says the DPI changed,
// and every frame pixel is painted as a factor x factor block, read back from the window's DC.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "anim/scale.h"
#include "player/player.h"
#include "tests/support/fixtures.h"
#include "winui/dpi_win32.h"

namespace floxa::player {
namespace {

constexpr int kWidth = 30;  // not a multiple of 4: the store's rows are padded
constexpr int kHeight = 12;

UINT PrefixDpi() {
    const char* dpi = std::getenv("FLOXA_DPI");
    return dpi != nullptr ? static_cast<UINT>(std::atoi(dpi)) : 96;
}

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

class PlayerDpi : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[MAX_PATH];
        GetTempPathA(MAX_PATH, dir);
        path_ = std::string(dir) + "floxa_dpi_" + std::to_string(GetCurrentProcessId()) + ".flx";
        AnimationSource s = test::PatternAnimation(0, kWidth, kHeight, 4);
        s.sequence = {3, 1, 2};
        ASSERT_TRUE(WriteFileBytes(path_, EncodeAnimation(s)));

        const HINSTANCE instance = GetModuleHandleA(nullptr);
        ThePlayer() = Player{};
        ThePlayer().instance = instance;
        ThePlayer().playState = MF_CHECKED;
        ASSERT_NE(OpenAnimationFile(ThePlayer().file, path_.c_str()), nullptr);
        ASSERT_TRUE(RegisterAnimationClass(instance) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS);
        window_ = CreateAnimationWindow(instance);
        ASSERT_NE(window_, nullptr);
        KillTimer(window_, 1);  // the tests tick it themselves
        Pump();
    }

    void TearDown() override {
        if (window_ != nullptr) DestroyWindow(window_);
        Pump();
        CloseAnimationFile(ThePlayer().file);
        UnregisterClassA(kAnimationClass, GetModuleHandleA(nullptr));
        DeleteFileA(path_.c_str());
    }

    RECT WindowRect() const {
        RECT r{};
        GetWindowRect(window_, &r);
        return r;
    }

    // Each failure names the first pixel that is not its source pixel's colour in a block of
    // `scale`; an empty string when the whole window is right.
    std::string CheckBlocks(std::uint32_t frame, int scale) const {
        const int w = kWidth * scale;
        const int h = kHeight * scale;
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;  // top-down, as the screen is read
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HDC dc = GetDC(window_);
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, w, h, dc, 0, 0, SRCCOPY);
        GdiFlush();
        std::string failure;
        const auto* pixels = static_cast<const std::uint32_t*>(bits);
        const BitmapDescription& colours = ThePlayer().animation.display.bitmapInfo;
        for (int y = 0; y < h && failure.empty(); ++y) {
            for (int x = 0; x < w; ++x) {
                const DibColour c = colours.bmiColors[test::PatternPixel(x / scale, y / scale, frame)];
                const std::uint32_t wanted = std::uint32_t{c.rgbRed} << 16 | std::uint32_t{c.rgbGreen} << 8 | c.rgbBlue;
                if ((pixels[y * w + x] & 0xFFFFFF) != wanted) {
                    failure = "pixel " + std::to_string(x) + ", " + std::to_string(y);
                    break;
                }
            }
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(window_, dc);
        return failure;
    }

    std::string path_;
    HWND window_ = nullptr;
};

TEST_F(PlayerDpi, ThePrefixShowsItsDpiAndTheWindowGrowsByItsFactorAtTheTopLeft) {
    const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    ASSERT_EQ(ui::MonitorDpi(primary), PrefixDpi()) << "the prefix's LogPixels";
    const int f = ScaleForDpi(PrefixDpi());
    EXPECT_EQ(ThePlayer().animation.scale, f);
    const RECT r = WindowRect();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right - r.left, kWidth * f);
    EXPECT_EQ(r.bottom - r.top, kHeight * f);
    RECT client{};
    GetClientRect(window_, &client);
    EXPECT_EQ(client.right, kWidth * f) << "no border: the client area is the frame";
}

TEST_F(PlayerDpi, EveryFramePixelIsABlockOfItsColour) {
    const int f = ScaleForDpi(PrefixDpi());
    EXPECT_EQ(CheckBlocks(0, f), "") << "frame 0, at creation";
    SendMessageA(window_, WM_TIMER, 1, 0);  // no start clip: the sound's tick
    SendMessageA(window_, WM_TIMER, 1, 0);  // the first step shows the first entry
    EXPECT_EQ(CheckBlocks(3, f), "") << "frame 3, after a step";
}

// The system sends WM_DPICHANGED to a per-monitor-aware window when its monitor's DPI changes,
// with a rectangle it suggests; the window takes the new factor's size but stays at the corner.
TEST_F(PlayerDpi, ADpiChangeResizesAndRepaintsAtTheNewFactor) {
    SendMessageA(window_, WM_TIMER, 1, 0);
    SendMessageA(window_, WM_TIMER, 1, 0);  // frame 3 on show
    const UINT changes[] = {192, 288, 144, 96, 240, PrefixDpi()};
    for (const UINT dpi : changes) {
        RECT suggested = {200, 100, 200 + kWidth * 5, 100 + kHeight * 5};
        SendMessageA(window_, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        Pump();
        const int f = ScaleForDpi(dpi);
        const RECT r = WindowRect();
        EXPECT_EQ(r.left, 0) << dpi;
        EXPECT_EQ(r.top, 0) << dpi;
        EXPECT_EQ(r.right - r.left, kWidth * f) << dpi;
        EXPECT_EQ(r.bottom - r.top, kHeight * f) << dpi;
        EXPECT_EQ(CheckBlocks(3, f), "") << dpi << " DPI";
    }
    // Stepping goes on at the new size, from where it was.
    SendMessageA(window_, WM_TIMER, 1, 0);
    EXPECT_EQ(CheckBlocks(1, ScaleForDpi(PrefixDpi())), "") << "frame 1 after the changes";
}

}  // namespace
}  // namespace floxa::player
