// The player switching between files a few hundred times, by the messages that a drop and the
// menu send, must end holding what it held after the first few switches.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "player/player.h"
#include "sound/adpcm.h"
#include "tests/support/fixtures.h"
#include "tests/windows/usage.h"

namespace floxa::player {
namespace {

using test::Measure;
using test::Usage;

std::string Save(const std::string& leaf, const AnimationSource& s) {
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    const std::string path = std::string(dir) + "floxa_soak_" + std::to_string(GetCurrentProcessId()) + "_" + leaf;
    EXPECT_TRUE(WriteFileBytes(path, EncodeAnimation(s)));
    return path;
}

HDROP Drop(const std::string& file) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + file.size() + 2);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
    drop->pFiles = sizeof(DROPFILES);
    std::copy(file.begin(), file.end(), reinterpret_cast<char*>(drop + 1));
    GlobalUnlock(block);
    return static_cast<HDROP>(block);
}

TEST(PlayerSoak, SwitchingFilesHundredsOfTimesLeaksNothing) {
    // Two files with every kind of thing the window builds: frames in both formats, a palette,
    // and all three clips (short ones, so each switch waits only a moment for the end clip).
    AdpcmState state;
    AnimationSource a = test::PatternAnimation(0, 64, 48, 6);
    a.startClip = {EncodeAdpcm(state, test::Tone(440, 0.01, 7800)), 2};
    a.loopClip = {EncodeAdpcm(state, test::Tone(660, 0.01, 7800)), 2};
    a.endClip = {EncodeAdpcm(state, test::Tone(330, 0.01, 7800)), 2};
    AnimationSource b = test::PatternAnimation(1, 40, 40, 4);
    b.startClip = a.startClip;
    b.endClip = a.endClip;
    const std::string files[] = {Save("a.flx", a), Save("b.flx", b)};

    ASSERT_TRUE(RegisterControllerClass(GetModuleHandleA(nullptr)) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS);
    ThePlayer() = Player{};
    ThePlayer().instance = GetModuleHandleA(nullptr);
    SetCurrentFileName(ThePlayer(), std::wstring(files[0].begin(), files[0].end()).c_str());  // an ASCII path
    HWND controller = CreateControllerWindow(GetModuleHandleA(nullptr));
    ASSERT_NE(controller, nullptr);

    std::vector<HGDIOBJ> palettes;  // each window's own, which must be gone with the window
    auto cycle = [&](int i) {
        SendMessageA(controller, WM_DROPFILES, reinterpret_cast<WPARAM>(Drop(files[i % 2])), 0);
        HWND animation = ThePlayer().animationWindow;
        ASSERT_NE(animation, nullptr);
        palettes.push_back(ThePlayer().animation.display.palette);
        for (int t = 0; t < 3; ++t) SendMessageA(animation, WM_TIMER, 1, 0);  // hand over to the loop, step
        SendMessageA(animation, WM_PAINT, 0, 0);
        if (i % 5 == 0) SendMessageA(controller, WM_SYSCOMMAND, kStopCommand, 0);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    };
    for (int i = 0; i < 30; ++i) cycle(i);  // let the process reach its working size
    const Usage before = Measure();
    for (int i = 30; i < 330; ++i) cycle(i);
    const Usage after = Measure();

    SendMessageA(controller, WM_SYSCOMMAND, kStopCommand, 0);
    palettes.pop_back();  // the window still open at the last measurement
    std::printf("handles %lu -> %lu, committed memory %lu -> %lu KiB\n", before.handles, after.handles,
                static_cast<unsigned long>(before.pagefileBytes / 1024),
                static_cast<unsigned long>(after.pagefileBytes / 1024));
    ASSERT_GT(before.handles, 0u);
    ASSERT_GT(before.pagefileBytes, 0u);
    EXPECT_LE(after.handles, before.handles + 2) << "handles";
    // Each switch builds a frame store of 50-80 KB and decoded clips; 300 leaked ones would be
    // tens of megabytes.
    EXPECT_LE(after.pagefileBytes, before.pagefileBytes + 2 * 1024 * 1024) << "committed memory";
    std::size_t alive = 0;
    for (HGDIOBJ palette : palettes) alive += GetObjectType(palette) != 0;
    EXPECT_EQ(alive, 0u) << "palettes of closed windows";

    DestroyWindow(controller);
    UnregisterClassA(kAnimationClass, GetModuleHandleA(nullptr));
    // A stopped player keeps its file open until it opens another or its process ends; this process
    // goes on, so the file is let go here, or it could not be deleted.
    CloseAnimationFile(ThePlayer().file);
    for (const auto& f : files) EXPECT_TRUE(DeleteFileA(f.c_str())) << f;
}

}  // namespace
}  // namespace floxa::player
