// The saver's window in-process under Wine, on the real FLOXA.INI, driven by the messages the
// system would send: creation, timer ticks, keys, the mouse, activation and the system menu.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "saver/saver.h"
#include "saver/screens_win32.h"
#include "sound/waveout.h"
#include "tests/support/fixtures.h"
#include "tests/windows/dialogcatcher.h"
#include "tests/windows/cutshort.h"
#include "tests/windows/refuseddevice.h"
#include "tests/windows/saverini.h"
#include "tests/windows/usage.h"
#include "winui/texts.h"

namespace floxa::saver {
namespace {

std::string TempPath(const std::string& leaf) {
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    return std::string(dir) + "floxa_saver_" + std::to_string(GetCurrentProcessId()) + "_" + leaf;
}

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);  // WM_QUIT goes too
}

AnimationSource WithClips() {
    AdpcmState state;
    AnimationSource s = floxa::test::PatternAnimation(0, 16, 8, 3);
    s.startClip = {EncodeAdpcm(state, floxa::test::Tone(440, 0.02, 7800)), 2};
    s.loopClip = {EncodeAdpcm(state, floxa::test::Tone(660, 0.02, 7800)), 2};
    s.endClip = {EncodeAdpcm(state, floxa::test::Tone(330, 0.4, 7800)), 2};
    return s;
}

class SaverWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        TheSaver() = Saver{};
        ASSERT_TRUE(RegisterSaverClass(GetModuleHandleA(nullptr)) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS);
        AnimationSource s = floxa::test::PatternAnimation(0, 20, 10, 4);
        s.sequence = {1, 2, 3};
        s.frameWait = 6;
        plain_ = Make("plain.flx", EncodeAnimation(s));
    }

    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        Pump();
        CloseAnimationFile(TheSaver().file);
        UnregisterClassA(kSaverClass, GetModuleHandleA(nullptr));
        for (const auto& p : paths_) DeleteFileA(p.c_str());
    }

    std::string Make(const std::string& leaf, const std::vector<std::uint8_t>& bytes) {
        paths_.push_back(TempPath(leaf));
        EXPECT_TRUE(WriteFileBytes(paths_.back(), bytes));
        return paths_.back();
    }

    static std::string Settings(const std::string& file, const std::string& rest = "") {
        return "[ScreenSaver]\r\nFILENAME=" + file + "\r\n" + rest;
    }

    // Creates and shows the window as the program does, on the given settings. The tests tick it
    // themselves.
    HWND Open(const std::string& settings, HWND previewParent = nullptr) {
        ini_.Write(settings);
        window_ = CreateSaverWindow(GetModuleHandleA(nullptr), VirtualScreen(), previewParent);
        if (window_ == nullptr) return nullptr;
        timerStarted_ = KillTimer(window_, 1) != FALSE;
        ShowWindow(window_, SW_SHOWNORMAL);
        UpdateWindow(window_);
        return window_;
    }
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) SendMessageA(window_, WM_TIMER, 1, 0);
    }
    // The warm-up runs by the clock too; these tests decide when it ends.
    void HoldWarmUp() { TheSaver().window.guard.createdAt = GetTickCount(); }
    void Arm() {
        HoldWarmUp();
        Tick(10);
        ASSERT_EQ(TheSaver().window.guard.armed, 1);
    }
    bool Closed() const { return !IsWindow(window_); }

    saver::test::SettingsFileGuard ini_;
    bool timerStarted_ = false;
    HWND window_ = nullptr;
    std::string plain_;
    std::vector<std::string> paths_;
};

// The window covers every monitor: the virtual screen, which the desktop window's rectangle is
// only where there is one monitor.
TEST_F(SaverWindowTest, ATopmostBlackWindowCoversTheDesktopWithTheFigures) {
    ASSERT_NE(Open(Settings(plain_, "FLOXING=8\r\n")), nullptr);
    RECT r;
    GetWindowRect(window_, &r);
    const RECT desktop{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                       GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                       GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    EXPECT_TRUE(EqualRect(&r, &desktop));
    EXPECT_TRUE(GetWindowLongA(window_, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(GetWindowLongA(window_, GWL_STYLE) & (WS_POPUP | WS_CAPTION | WS_BORDER | WS_CHILD), WS_POPUP);
    char title[64] = {};
    GetWindowTextA(window_, title, sizeof title);
    EXPECT_STREQ(title, "FLOXA for Win32 ScreenSaver");
    EXPECT_TRUE(IsWindowVisible(window_));
    const Troupe& t = TheSaver().window.troupe;
    ASSERT_EQ(t.count, 8);
    for (int i = 0; i < t.count; ++i) {
        // In the window's coordinates, which start at the virtual screen's corner.
        EXPECT_GE(t.x[i], 0);
        EXPECT_LT(t.x[i] + 20, desktop.right - desktop.left);
        EXPECT_GE(t.y[i], 0);
        EXPECT_LT(t.y[i] + 10, desktop.bottom - desktop.top);
        EXPECT_EQ(t.scale[i], 1) << "the test display is at 96 DPI";
        EXPECT_EQ(t.frameOffset[i], 0u);  // frame 0 until the first step
    }
    // The cursor is hidden over the window.
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(SendMessageA(window_, WM_SETCURSOR, reinterpret_cast<WPARAM>(window_), HTCLIENT), 0);
    EXPECT_EQ(GetCursor(), nullptr);
}

TEST_F(SaverWindowTest, TheTimerPeriodComesFromTheSettingsOrTheHeader) {
    // A file of wait 0 ticks at a Windows timer's shortest period, as every other program does.
    AnimationSource s = floxa::test::PatternAnimation(0, 20, 10, 4);
    s.sequence = {1, 2, 3};
    s.frameWait = 0;
    const std::string eager = Make("wait0.flx", EncodeAnimation(s));
    const struct {
        std::string file, settings;
        std::uint32_t period;
    } rows[] = {
        {plain_, "WAITUSE=CUSTOM\r\nWAIT=10\r\n", 170},
        {plain_, "WAITUSE=DEFAULT\r\nWAIT=10\r\n", 102},  // the header's frameWait of 6
        {plain_, "WAITUSE=custom\r\nWAIT=10\r\n", 102},   // only the exact word chooses
        {plain_, "WAITUSE=CUSTOM\r\nWAIT=0\r\n", 17},     // below 1 counts as 1: the saver must arm
        {plain_, "WAITUSE=CUSTOM\r\nWAIT=-5\r\n", 17},
        {eager, "WAITUSE=DEFAULT\r\n", 10},
        {eager, "WAITUSE=CUSTOM\r\nWAIT=2\r\n", 34},
    };
    for (const auto& row : rows) {
        ASSERT_NE(Open(Settings(row.file, row.settings)), nullptr);
        EXPECT_TRUE(timerStarted_);
        EXPECT_EQ(TheSaver().window.timerPeriodMs, row.period) << row.file << ": " << row.settings;
        DestroyWindow(window_);
        Pump();
        CloseAnimationFile(TheSaver().file);
    }
}

struct InputRow {
    const char* name;
    UINT message;
    WPARAM wParam;
    bool closes;  // once armed
};

const InputRow kInputs[] = {
    {"KeyDown", WM_KEYDOWN, 'A', true},
    {"KeyUp", WM_KEYUP, 'A', true},
    {"MouseMove", WM_MOUSEMOVE, 0, true},
    {"LeftButton", WM_LBUTTONDOWN, MK_LBUTTON, true},
    {"RightButton", WM_RBUTTONDOWN, MK_RBUTTON, true},
    {"MiddleButton", WM_MBUTTONDOWN, MK_MBUTTON, true},
    {"Deactivate", WM_ACTIVATE, WA_INACTIVE, true},
    {"DeactivateApp", WM_ACTIVATEAPP, FALSE, true},
    {"NcDeactivate", WM_NCACTIVATE, FALSE, true},
    {"Activate", WM_ACTIVATE, WA_ACTIVE, false},
    {"ActivateApp", WM_ACTIVATEAPP, TRUE, false},
    {"LeftButtonUp", WM_LBUTTONUP, 0, false},
    {"DoubleClick", WM_LBUTTONDBLCLK, MK_LBUTTON, false},
    {"SysKeyDown", WM_SYSKEYDOWN, VK_MENU, false},
    {"SysKeyUp", WM_SYSKEYUP, VK_MENU, false},
};

class SaverInputTest : public SaverWindowTest, public ::testing::WithParamInterface<InputRow> {};

TEST_P(SaverInputTest, ClosesTheWindowOnlyOnceArmed) {
    const InputRow& row = GetParam();
    ASSERT_NE(Open(Settings(plain_)), nullptr);
    HoldWarmUp();
    Tick(9);
    EXPECT_EQ(SendMessageA(window_, row.message, row.wParam, 0), 0);
    EXPECT_FALSE(Closed()) << "before the tenth tick";
    Tick();
    EXPECT_EQ(TheSaver().window.guard.armed, 1);
    SendMessageA(window_, row.message, row.wParam, 0);
    EXPECT_EQ(Closed(), row.closes);
}

INSTANTIATE_TEST_SUITE_P(EachMessage, SaverInputTest, ::testing::ValuesIn(kInputs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaverWindowTest, TheSystemsCloseCommandIsSwallowedOnlyOnceArmed) {
    for (const WPARAM command : {WPARAM{SC_CLOSE}, WPARAM{SC_SCREENSAVE}}) {
        ASSERT_NE(Open(Settings(plain_)), nullptr);
        Arm();
        EXPECT_EQ(SendMessageA(window_, WM_SYSCOMMAND, command, 0), 0);
        EXPECT_FALSE(Closed());
        DestroyWindow(window_);
        Pump();
        CloseAnimationFile(TheSaver().file);
    }
    ASSERT_NE(Open(Settings(plain_)), nullptr);
    HoldWarmUp();
    SendMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0);  // as Alt+F4 during the warm-up
    EXPECT_TRUE(Closed());
}

// The close command goes by the same clock as input: with a long custom wait even the first tick
// is far off, and a window that failed has no timer at all, yet 1.7 s on both are armed.
TEST_F(SaverWindowTest, TheCloseCommandIsSwallowedOnceTheClockHasArmedTheWindow) {
    const struct {
        const char* what;
        std::string settings;
    } cases[] = {
        {"a custom wait of 300", Settings(plain_, "WAITUSE=CUSTOM\r\nWAIT=300\r\n")},
        {"the failed state", Settings(TempPath("missing.flx"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DialogCatcher catcher;  // answers the missing file's box
        ASSERT_NE(Open(c.settings), nullptr);
        // 1.7 s on, before any tick: the first of a wait of 300 comes after 5.1 s.
        TheSaver().window.guard.createdAt = GetTickCount() - 1700;
        EXPECT_EQ(SendMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
        EXPECT_FALSE(Closed()) << "Alt+F4 after the warm-up";
        SendMessageA(window_, WM_MOUSEMOVE, 0, 0);
        EXPECT_TRUE(Closed()) << "input, by the same clock";
        Pump();
        CloseAnimationFile(TheSaver().file);
    }
}

// A box up during creation, for longer than the warm-up, leaves the whole warm-up still to run
// once the window shows: the mouse move the system sends as it appears does not close it.
TEST_F(SaverWindowTest, ABoxDuringCreationLeavesTheWarmUpToRunAfterIt) {
    const std::string clips = Make("clips.flx", EncodeAnimation(WithClips()));
    const struct {
        const char* what;
        std::string settings;
        std::set<DWORD> refusedRates;
        const wchar_t* box;
    } cases[] = {
        {"the missing file", Settings(TempPath("missing.flx")), {}, ui::kFileMissing},
        {"the device for the start clip", Settings(clips, "SOUND=ON\r\n"), {NegotiateDeviceRate(7800)},
         ui::kDeviceFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RefusedDevice device(c.refusedRates);
        ASSERT_TRUE(device.Installed());
        DialogCatcher catcher;
        catcher.whileUp = [](const CaughtBox&) { Sleep(1800); };
        ASSERT_NE(Open(c.settings), nullptr);
        ASSERT_EQ(catcher.boxes.size(), 1u);
        EXPECT_EQ(catcher.boxes[0].text, c.box);
        ASSERT_TRUE(IsWindowVisible(window_));
        SendMessageA(window_, WM_MOUSEMOVE, 0, 0);
        EXPECT_FALSE(Closed()) << "closed by the mouse move of its own appearance";
        EXPECT_EQ(SendMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
        EXPECT_TRUE(Closed()) << "Alt+F4 during the warm-up";
        Pump();
        CloseAnimationFile(TheSaver().file);
    }
}

// A file cut short while creation is held up by a box (as a file on a network share can be):
// creation reads what it had copied, and the figures show as the file was.
TEST_F(SaverWindowTest, AFileCutShortDuringCreationIsNotReadWhereItHasGone) {
    // Frames over several pages, so that the cut leaves whole pages of the view without a file.
    AnimationSource s = floxa::test::PatternAnimation(0, 200, 100, 4);
    const AnimationSource clips = WithClips();
    s.startClip = clips.startClip;
    s.loopClip = clips.loopClip;
    s.endClip = clips.endClip;
    static std::string cut;
    cut = Make("cut.flx", EncodeAnimation(s));
    RefusedDevice device({NegotiateDeviceRate(7800)});  // the start clip's device box holds creation up
    ASSERT_TRUE(device.Installed());
    DialogCatcher catcher;
    static bool wasCut = false;
    wasCut = false;
    catcher.whileUp = [](const CaughtBox&) { wasCut = floxa::test::CutFileShort(cut, 200); };
    ASSERT_NE(Open(Settings(cut, "SOUND=ON\r\nFLOXING=2\r\n")), nullptr);
    ASSERT_TRUE(wasCut);
    EXPECT_TRUE(timerStarted_) << "creation was abandoned";
    EXPECT_NE(TheSaver().window.display.frameStore, nullptr);
    EXPECT_GE(TheSaver().window.sound.program.phase, 0);
}

// With a long custom wait the tenth tick is far off; 1.7 s after creation arms the window all
// the same.
TEST_F(SaverWindowTest, TheWarmUpAlsoEndsByTheClock) {
    ASSERT_NE(Open(Settings(plain_, "WAITUSE=CUSTOM\r\nWAIT=100\r\n")), nullptr);
    HoldWarmUp();
    SendMessageA(window_, WM_MOUSEMOVE, 0, 0);
    EXPECT_FALSE(Closed());
    TheSaver().window.guard.createdAt = GetTickCount() - 1700;
    SendMessageA(window_, WM_MOUSEMOVE, 0, 0);
    EXPECT_TRUE(Closed());
}

TEST_F(SaverWindowTest, AMissingFileSaysSoAndLeavesABlackWindowThatInputClosesLater) {
    DialogCatcher catcher;
    ASSERT_NE(Open(Settings(TempPath("missing.flx"), "FLOXING=5\r\n")), nullptr);
    ASSERT_EQ(catcher.boxes.size(), 1u);
    EXPECT_EQ(catcher.boxes[0].text, ui::kFileMissing);
    EXPECT_EQ(catcher.boxes[0].caption, L"Error!");
    EXPECT_EQ(catcher.boxes[0].owner, window_);
    EXPECT_EQ(catcher.boxes[0].buttons, std::vector<std::wstring>{L"OK"});
    EXPECT_EQ(TheSaver().window.sound.program.phase, kSoundFailed);
    EXPECT_FALSE(timerStarted_);
    EXPECT_EQ(TheSaver().window.troupe.count, 0);
    EXPECT_TRUE(IsWindowVisible(window_));
    HoldWarmUp();
    SendMessageA(window_, WM_KEYDOWN, 'A', 0);
    EXPECT_FALSE(Closed());
    TheSaver().window.guard.createdAt = GetTickCount() - 1700;  // no timer runs here; the clock arms it
    SendMessageA(window_, WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(Closed());
}

TEST_F(SaverWindowTest, AWrongMagicFailsWithoutABox) {
    auto bytes = EncodeAnimation(floxa::test::PatternAnimation(0, 8, 8, 2));
    bytes[1] = 'X';
    DialogCatcher catcher;
    ASSERT_NE(Open(Settings(Make("wrong.flx", bytes))), nullptr);
    EXPECT_TRUE(catcher.boxes.empty());
    EXPECT_EQ(TheSaver().window.sound.program.phase, kSoundFailed);
    EXPECT_EQ(TheSaver().file.view, nullptr);  // closed again
}

TEST_F(SaverWindowTest, WithSoundOffNothingIsDecodedPlayedOrWaitedFor) {
    ASSERT_NE(Open(Settings(Make("clips.flx", EncodeAnimation(WithClips())), "SOUND=OFF\r\n")), nullptr);
    const SaverWindow& saver = TheSaver().window;
    EXPECT_EQ(saver.sound.program.phase, kStartPlaying);
    for (const Clip clip : {kStartClip, kLoopClip, kEndClip}) EXPECT_EQ(saver.sound.device.Pcm(clip), nullptr);
    const DWORD before = GetTickCount();
    DestroyWindow(window_);
    EXPECT_LT(GetTickCount() - before, 300u);
}

TEST_F(SaverWindowTest, WithSoundOnTheEndClipPlaysOutBeforeTheWindowIsGone) {
    ASSERT_NE(Open(Settings(Make("clips.flx", EncodeAnimation(WithClips())), "SOUND=ON\r\n")), nullptr);
    EXPECT_NE(TheSaver().window.sound.device.Pcm(kEndClip), nullptr);
    const DWORD before = GetTickCount();
    DestroyWindow(window_);
    EXPECT_GE(GetTickCount() - before, 350u);  // the 0.4 s end clip
}

// The tick that hands the sound over to the loop clip moves nothing.
TEST_F(SaverWindowTest, TheHandOverTickLeavesEveryFigureWhereItIs) {
    ASSERT_NE(Open(Settings(Make("clips.flx", EncodeAnimation(WithClips())), "FLOXING=6\r\n")), nullptr);
    const DWORD started = GetTickCount();
    while (TheSaver().window.sound.program.phase != kStartFinished && GetTickCount() - started < 3000) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(1);
    }
    ASSERT_EQ(TheSaver().window.sound.program.phase, kStartFinished);
    const Troupe before = TheSaver().window.troupe;
    Tick();
    EXPECT_EQ(TheSaver().window.sound.program.phase, kLoopPlaying);
    const Troupe& after = TheSaver().window.troupe;
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.cursor, before.cursor);
    EXPECT_EQ(after.state, before.state);
    Tick();
    EXPECT_NE(TheSaver().window.troupe.cursor, before.cursor);  // the next tick steps
}

// In the control panel's preview the troupe plays inside the given window: silent, and deaf to
// input, ending with the window it sits in.
TEST_F(SaverWindowTest, APreviewPlaysInsideItsParentSilentlyAndEndsWithIt) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "FloxaPreviewHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, wc.lpszClassName, "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 240, 200,
                                nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(host, nullptr);
    ASSERT_NE(Open(Settings(Make("clips.flx", EncodeAnimation(WithClips())), "SOUND=ON\r\nFLOXING=4\r\n"), host),
              nullptr);
    EXPECT_EQ(GetParent(window_), host);
    EXPECT_TRUE(GetWindowLongA(window_, GWL_STYLE) & WS_CHILD);
    EXPECT_FALSE(GetWindowLongA(window_, GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT client, own;
    GetClientRect(host, &client);
    GetClientRect(window_, &own);
    EXPECT_TRUE(EqualRect(&client, &own));
    const Troupe& t = TheSaver().window.troupe;
    for (int i = 0; i < t.count; ++i) {
        if (t.x[i] == kUnplacedPosition) continue;
        EXPECT_LT(t.x[i] + 16, client.right);
        EXPECT_LT(t.y[i] + 8, client.bottom);
    }
    for (const Clip clip : {kStartClip, kLoopClip, kEndClip}) EXPECT_EQ(TheSaver().window.sound.device.Pcm(clip), nullptr);
    // The figures reach the screen inside the host, read back from the display: a host in the
    // saver's own process, as Wine shows no drawing of a child whose parent is another process's.
    Tick(3);
    UpdateWindow(window_);
    GdiFlush();
    POINT origin{0, 0};
    ClientToScreen(host, &origin);
    HDC screen = GetDC(nullptr);
    int figurePixels = 0, blackPixels = 0;
    for (int y = 0; y < client.bottom; y += 2) {
        for (int x = 0; x < client.right; x += 2) {
            const COLORREF c = GetPixel(screen, origin.x + x, origin.y + y);
            if (c == RGB(0, 0, 0)) {
                ++blackPixels;
            } else if (c != RGB(255, 255, 255) && c != CLR_INVALID) {
                ++figurePixels;
            }
        }
    }
    ReleaseDC(nullptr, screen);
    EXPECT_GT(blackPixels, 0) << "no black ground inside the host";
    EXPECT_GT(figurePixels, 0) << "no figure inside the host";
    Arm();
    for (const InputRow& row : kInputs) SendMessageA(window_, row.message, row.wParam, 0);
    EXPECT_FALSE(Closed());
    DestroyWindow(host);
    EXPECT_TRUE(Closed());
    MSG quit;
    EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    UnregisterClassA(wc.lpszClassName, wc.hInstance);
}

TEST_F(SaverWindowTest, ThreeHundredStartsAndClosesLeakNothing) {
    const std::string clips = Make("clips.flx", EncodeAnimation(WithClips()));
    ini_.Write(Settings(clips, "SOUND=OFF\r\nFLOXING=64\r\n"));
    std::vector<HGDIOBJ> palettes;
    auto cycle = [&] {
        window_ = CreateSaverWindow(GetModuleHandleA(nullptr), VirtualScreen(), nullptr);
        ASSERT_NE(window_, nullptr);
        palettes.push_back(TheSaver().window.display.palette);
        Tick(3);
        Arm();
        SendMessageA(window_, WM_MOUSEMOVE, 0, 0);
        ASSERT_TRUE(Closed());
        Pump();
        CloseAnimationFile(TheSaver().file);
    };
    for (int i = 0; i < 20; ++i) cycle();
    const floxa::test::Usage before = floxa::test::Measure();
    for (int i = 0; i < 300; ++i) cycle();
    const floxa::test::Usage after = floxa::test::Measure();
    std::printf("handles %lu -> %lu, committed memory %lu -> %lu KiB\n", before.handles, after.handles,
                static_cast<unsigned long>(before.pagefileBytes / 1024),
                static_cast<unsigned long>(after.pagefileBytes / 1024));
    EXPECT_LE(after.handles, before.handles + 2);
    EXPECT_LE(after.pagefileBytes, before.pagefileBytes + 2 * 1024 * 1024);
    std::size_t alive = 0;
    for (HGDIOBJ palette : palettes) alive += GetObjectType(palette) != 0;
    EXPECT_EQ(alive, 0u) << "palettes of closed windows";
}

}  // namespace
}  // namespace floxa::saver
