// The player's controller and animation window in-process, for the tests that drive them with
// the messages the system would send: creation, system-menu commands, drops and timer ticks.
#pragma once

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/player.h"
#include "tests/support/fixtures.h"

namespace floxa::player {

inline std::string TempPath(const std::string& leaf) {
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    return std::string(dir) + "floxa_player_" + std::to_string(GetCurrentProcessId()) + "_" + leaf;
}

inline void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// A real HDROP block, as the shell hands to a window that files are dropped on.
inline HDROP MakeDrop(const std::vector<std::string>& files) {
    std::size_t size = sizeof(DROPFILES) + 1;
    for (const auto& f : files) size += f.size() + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
    drop->pFiles = sizeof(DROPFILES);
    char* names = reinterpret_cast<char*>(drop + 1);
    for (const auto& f : files) {
        std::copy(f.begin(), f.end(), names);
        names += f.size() + 1;
    }
    GlobalUnlock(block);
    return static_cast<HDROP>(block);
}

class PlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Another suite of this program may have registered it already.
        ASSERT_TRUE(RegisterControllerClass(GetModuleHandleA(nullptr)) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS);
    }

    void SetUp() override {
        ThePlayer() = Player{};
        ThePlayer().instance = GetModuleHandleA(nullptr);
        AnimationSource s = test::PatternAnimation(0, 30, 12, 4);
        s.sequence = {3, 1, 2};
        s.loopStart = 1;
        good_ = Make("good.flx", WriteAnimation(s));
        auto bad = WriteAnimation(s);
        bad[0] = 'X';
        refused_ = Make("refused.flx", bad);
        empty_ = Make("empty.flx", {});
        other_ = Make("other.flx", WriteAnimation(test::PatternAnimation(1, 16, 8, 2)));
    }

    void TearDown() override {
        Finish();
        for (const auto& p : paths_) DeleteFileA(p.c_str());
    }

    // Ends the player as the system would, so that a test can Start it again.
    void Finish() {
        if (controller_) DestroyWindow(controller_);
        controller_ = nullptr;
        Pump();
        UnregisterClassA(kAnimationClass, GetModuleHandleA(nullptr));
        CloseAnimationFile(ThePlayer().file);
    }

    std::string Make(const std::string& leaf, const std::vector<std::uint8_t>& bytes) {
        paths_.push_back(TempPath(leaf));
        EXPECT_TRUE(WriteFileBytes(paths_.back(), bytes));
        return paths_.back();
    }

    void Start(const std::string& commandLine) {
        SetCurrentFileName(ThePlayer(), commandLine.c_str());
        controller_ = CreateControllerWindow(GetModuleHandleA(nullptr));
        ASSERT_NE(controller_, nullptr);
        // The tests tick the animation themselves; its own timer would add ticks of its own
        // whenever messages are handled.
        if (HWND animation = Animation()) KillTimer(animation, 1);
        ShowWindow(controller_, SW_SHOWMINIMIZED);
        Pump();
    }

    HMENU Menu() const { return GetSystemMenu(controller_, FALSE); }
    UINT DanceState() const { return GetMenuState(Menu(), kDanceCommand, MF_BYCOMMAND); }
    LRESULT Command(UINT id) { return SendMessageA(controller_, WM_SYSCOMMAND, id, 0); }
    HWND Animation() const { return FindWindowA(kAnimationClass, "FLOXA"); }
    void Tick() { SendMessageA(Animation(), WM_TIMER, 1, 0); }
    std::uint32_t ShownFrame() const {
        const PlayerAnimation& a = ThePlayer().animation;
        return a.paintOffset / a.display.frameSize;
    }

    // The other file (16 pixels wide) plays, with item 201 checked.
    void ExpectOtherFilePlaying() {
        EXPECT_EQ(std::string(ThePlayer().currentFileName), other_);
        ASSERT_NE(Animation(), nullptr);
        RECT r;
        GetWindowRect(Animation(), &r);
        EXPECT_EQ(r.right - r.left, 16);
        EXPECT_EQ(DanceState() & (MF_CHECKED | MF_GRAYED), static_cast<UINT>(MF_CHECKED));
    }

    HWND controller_ = nullptr;
    std::string good_, refused_, empty_, other_;
    std::vector<std::string> paths_;
};

}  // namespace floxa::player
