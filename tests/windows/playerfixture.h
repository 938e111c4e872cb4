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

inline std::wstring TempPath(const std::wstring& leaf) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return std::wstring(dir) + L"floxa_player_" + std::to_wstring(GetCurrentProcessId()) + L"_" + leaf;
}

// Writes a file by its wide name, which may be in any script.
inline bool WriteWideFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

inline void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// A real HDROP block, as the shell hands to a window that files are dropped on: wide names, as
// today's shell gives them, or ANSI ones (`wide` false), as older programs do.
inline HDROP MakeDrop(const std::vector<std::wstring>& files, bool wide = true) {
    std::vector<std::string> ansi;
    std::size_t size = sizeof(DROPFILES) + (wide ? sizeof(wchar_t) : 1);
    for (const auto& f : files) {
        if (wide) {
            size += (f.size() + 1) * sizeof(wchar_t);
        } else {
            char name[MAX_PATH * 2] = {};
            WideCharToMultiByte(CP_ACP, 0, f.c_str(), -1, name, sizeof name, nullptr, nullptr);
            ansi.emplace_back(name);
            size += ansi.back().size() + 1;
        }
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = wide;
    auto* at = reinterpret_cast<std::uint8_t*>(drop + 1);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (wide) {
            std::copy(files[i].begin(), files[i].end(), reinterpret_cast<wchar_t*>(at));
            at += (files[i].size() + 1) * sizeof(wchar_t);
        } else {
            std::copy(ansi[i].begin(), ansi[i].end(), at);
            at += ansi[i].size() + 1;
        }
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
        good_ = Make(L"good.flx", EncodeAnimation(s));
        auto bad = EncodeAnimation(s);
        bad[0] = 'X';
        refused_ = Make(L"refused.flx", bad);
        empty_ = Make(L"empty.flx", {});
        other_ = Make(L"other.flx", EncodeAnimation(test::PatternAnimation(1, 16, 8, 2)));
    }

    void TearDown() override {
        Finish();
        for (const auto& p : paths_) DeleteFileW(p.c_str());
    }

    // Ends the player as the system would, so that a test can Start it again.
    void Finish() {
        if (controller_) DestroyWindow(controller_);
        controller_ = nullptr;
        Pump();
        UnregisterClassA(kAnimationClass, GetModuleHandleA(nullptr));
        CloseAnimationFile(ThePlayer().file);
    }

    std::wstring Make(const std::wstring& leaf, const std::vector<std::uint8_t>& bytes) {
        paths_.push_back(TempPath(leaf));
        EXPECT_TRUE(WriteWideFile(paths_.back(), bytes));
        return paths_.back();
    }

    void Start(const std::wstring& commandLine) {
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
    std::uint32_t ShownFrame() const { return ThePlayer().animation.clock.Frame(); }

    // `path`, a file 16 pixels wide, plays, with item 201 checked.
    void ExpectPlaying(const std::wstring& path) {
        EXPECT_EQ(std::wstring(ThePlayer().currentFileName), path);
        ASSERT_NE(Animation(), nullptr);
        RECT r;
        GetWindowRect(Animation(), &r);
        EXPECT_EQ(r.right - r.left, 16);
        EXPECT_EQ(DanceState() & (MF_CHECKED | MF_GRAYED), static_cast<UINT>(MF_CHECKED));
    }

    HWND controller_ = nullptr;
    std::wstring good_, refused_, empty_, other_;
    std::vector<std::wstring> paths_;
};

}  // namespace floxa::player
