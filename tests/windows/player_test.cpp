// The player's controller and animation window in-process under Wine, driven by the messages the
// system would send: creation, system-menu commands, drops and timer ticks.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/animation_window.h"
#include "player/player.h"
#include "player/texts.h"
#include "tests/support/fixtures.h"
#include "tests/windows/dialog_catcher.h"

namespace floxa::player {
namespace {

std::string TempPath(const std::string& leaf) {
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    return std::string(dir) + "floxa_player_" + std::to_string(GetCurrentProcessId()) + "_" + leaf;
}

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// A real HDROP block, as the shell hands to a window that files are dropped on.
HDROP MakeDrop(const std::vector<std::string>& files) {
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
        if (controller_) DestroyWindow(controller_);
        Pump();
        UnregisterClassA(kAnimationClass, GetModuleHandleA(nullptr));
        CloseAnimationFile(ThePlayer().file);
        for (const auto& p : paths_) DeleteFileA(p.c_str());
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
    std::uint32_t ShownFrame() const { return TheAnimation()->paintOffset / TheAnimation()->frameSize; }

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

TEST_F(PlayerTest, WithoutACommandLineOnlyTheIconAppearsAndDanceIsGrayed) {
    DialogCatcher catcher;
    Start("");
    EXPECT_EQ(Animation(), nullptr);
    EXPECT_TRUE(DanceState() & MF_GRAYED);
    EXPECT_TRUE(catcher.boxes.empty());
    EXPECT_TRUE(IsIconic(controller_));
}

TEST_F(PlayerTest, SystemMenuGainsASeparatorAndFiveItemsInOrder) {
    Start(good_);
    const HMENU menu = Menu();
    const int count = GetMenuItemCount(menu);
    ASSERT_GE(count, 6);
    EXPECT_EQ(GetMenuState(menu, count - 6, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    const std::pair<UINT, const wchar_t*> items[] = {{kOpenCommand, kOpenItem},       {kDanceCommand, kDanceItem},
                                                     {kStopCommand, kStopItem},       {kSettingsCommand, kSettingsItem},
                                                     {kHelpCommand, kHelpItem}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(GetMenuItemID(menu, count - 5 + i), items[i].first);
        wchar_t text[64] = {};
        GetMenuStringW(menu, items[i].first, text, 64, MF_BYCOMMAND);
        EXPECT_EQ(std::wstring(text), items[i].second);
    }
    EXPECT_EQ(GetMenuState(menu, 202, MF_BYCOMMAND), static_cast<UINT>(-1));  // there is no item 202
    EXPECT_EQ(DanceState() & (MF_CHECKED | MF_GRAYED), static_cast<UINT>(MF_CHECKED));
}

TEST_F(PlayerTest, AnOpenedFilePlaysInAFrameSizedWindowAtTheTopLeft) {
    Start(good_);
    const HWND animation = Animation();
    ASSERT_NE(animation, nullptr);
    EXPECT_TRUE(IsWindowVisible(animation));
    RECT r;
    GetWindowRect(animation, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right - r.left, 30);
    EXPECT_EQ(r.bottom - r.top, 12);
    EXPECT_EQ(GetWindowLongA(animation, GWL_STYLE) & (WS_POPUP | WS_BORDER | WS_CAPTION), WS_POPUP);
}

TEST_F(PlayerTest, CommandLinesInOnePairOfQuotesOpenAndLongOnesAreCut) {
    SetCurrentFileName(ThePlayer(), ("\"" + good_ + "\"").c_str());
    EXPECT_EQ(std::string(ThePlayer().currentFileName), good_);
    SetCurrentFileName(ThePlayer(), "\"a\" \"b\"");  // only a pair around the whole line goes
    EXPECT_EQ(std::string(ThePlayer().currentFileName), "a\" \"b");
    SetCurrentFileName(ThePlayer(), " spaced.flx ");
    EXPECT_EQ(std::string(ThePlayer().currentFileName), " spaced.flx ");
    SetCurrentFileName(ThePlayer(), "\"");
    EXPECT_EQ(std::string(ThePlayer().currentFileName), "\"");
    const std::string longLine(2000, 'x');
    SetCurrentFileName(ThePlayer(), longLine.c_str());
    EXPECT_EQ(std::string(ThePlayer().currentFileName), longLine.substr(0, 1023));

    Start("\"" + good_ + "\"");
    EXPECT_NE(Animation(), nullptr);
}

TEST_F(PlayerTest, ARefusedHeaderLeavesNoWindowAndGraysDance) {
    DialogCatcher catcher;
    Start(refused_);
    EXPECT_EQ(Animation(), nullptr);
    EXPECT_EQ(ThePlayer().animationWindow, nullptr);
    EXPECT_EQ(ThePlayer().file.view, nullptr);  // the window closed the file
    EXPECT_TRUE(DanceState() & MF_GRAYED);
    EXPECT_FALSE(DanceState() & MF_CHECKED);
    EXPECT_TRUE(catcher.boxes.empty());
}

TEST_F(PlayerTest, TicksShowFrameZeroFirstThenTheSequenceWithItsLoop) {
    Start(good_);
    ASSERT_NE(TheAnimation(), nullptr);
    EXPECT_EQ(ShownFrame(), 0u);
    Tick();  // no start clip: the first tick belongs to the sound and steps nothing
    EXPECT_EQ(ShownFrame(), 0u);
    std::vector<std::uint32_t> shown;
    for (int i = 0; i < 7; ++i) {
        Tick();
        shown.push_back(ShownFrame());
    }
    EXPECT_EQ(shown, (std::vector<std::uint32_t>{3, 1, 2, 1, 2, 1, 2}));
}

TEST_F(PlayerTest, DancePausesAndResumesFromWhereItStopped) {
    Start(good_);
    Tick();
    Tick();  // shows 3
    EXPECT_EQ(Command(kDanceCommand), 0);
    EXPECT_EQ(ThePlayer().playState, static_cast<UINT>(MF_UNCHECKED));
    EXPECT_FALSE(DanceState() & MF_CHECKED);
    for (int i = 0; i < 3; ++i) Tick();
    EXPECT_EQ(ShownFrame(), 3u);  // held
    Command(kDanceCommand);
    EXPECT_TRUE(DanceState() & MF_CHECKED);
    Tick();
    EXPECT_EQ(ShownFrame(), 1u);  // the entry after the last one shown
}

TEST_F(PlayerTest, StopClosesTheAnimationAndGraysDanceButKeepsTheFile) {
    Start(good_);
    EXPECT_EQ(Command(kStopCommand), 0);
    EXPECT_EQ(Animation(), nullptr);
    EXPECT_EQ(TheAnimation(), nullptr);
    EXPECT_TRUE(DanceState() & MF_GRAYED);
    EXPECT_EQ(ThePlayer().playState, static_cast<UINT>(MF_GRAYED));
    EXPECT_NE(ThePlayer().file.view, nullptr);
}

TEST_F(PlayerTest, SettingsHelpAndRestoreDoNothing) {
    Start(good_);
    const HWND animation = Animation();
    Command(kSettingsCommand);
    Command(kHelpCommand);
    Command(SC_RESTORE);
    Command(SC_MAXIMIZE);
    Pump();
    EXPECT_EQ(Animation(), animation);
    EXPECT_TRUE(IsIconic(controller_));
    EXPECT_EQ(ThePlayer().playState, static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(SendMessageA(controller_, WM_QUERYOPEN, 0, 0), 0);
}

TEST_F(PlayerTest, TheOpenDialogOpensTheChosenFile) {
    Start(good_);
    DialogCatcher catcher;
    catcher.openAnswer = other_;
    Command(kOpenCommand);
    EXPECT_EQ(catcher.openDialogs, 1);
    EXPECT_TRUE(catcher.boxes.empty());
    ExpectOtherFilePlaying();
}

TEST_F(PlayerTest, ACancelledOpenDialogChangesNothing) {
    Start(good_);
    Command(kDanceCommand);  // paused, to see that the item is left alone
    const HWND animation = Animation();
    DialogCatcher catcher;
    Command(kOpenCommand);
    EXPECT_EQ(catcher.openDialogs, 1);
    EXPECT_EQ(Animation(), animation);
    EXPECT_EQ(std::string(ThePlayer().currentFileName), good_);
    EXPECT_EQ(ThePlayer().playState, static_cast<UINT>(MF_UNCHECKED));
}

TEST_F(PlayerTest, AnEmptyFileFromTheDialogGivesTwoBoxesOwnedByTheIcon) {
    Start(good_);
    DialogCatcher catcher;
    catcher.openAnswer = empty_;
    Command(kOpenCommand);
    ASSERT_EQ(catcher.boxes.size(), 2u);
    EXPECT_EQ(catcher.boxes[0].text, kDialogOpenFailed);
    EXPECT_EQ(catcher.boxes[0].caption, L"Error!");
    EXPECT_EQ(catcher.boxes[0].owner, controller_);
    EXPECT_EQ(catcher.boxes[0].buttons, std::vector<std::wstring>{L"OK"});
    EXPECT_EQ(catcher.boxes[1].text, std::wstring(empty_.begin(), empty_.end()));
    EXPECT_EQ(catcher.boxes[1].caption, L"Error!");
    EXPECT_EQ(catcher.boxes[1].owner, controller_);
    EXPECT_EQ(Animation(), nullptr);  // the earlier animation is closed all the same
    EXPECT_TRUE(DanceState() & MF_GRAYED);
}

TEST_F(PlayerTest, ADropOpensOnlyTheFirstFile) {
    Start("");
    SendMessageA(controller_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({other_, good_, refused_})), 0);
    ExpectOtherFilePlaying();
}

TEST_F(PlayerTest, AFailedDropSaysTheFileDoesNotExist) {
    Start(good_);
    DialogCatcher catcher;
    const std::string missing = TempPath("missing.flx");
    SendMessageA(controller_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({missing})), 0);
    ASSERT_EQ(catcher.boxes.size(), 2u);
    EXPECT_EQ(catcher.boxes[0].text, kDropOpenFailed);
    EXPECT_EQ(catcher.boxes[1].text, std::wstring(missing.begin(), missing.end()));
    EXPECT_EQ(Animation(), nullptr);
    EXPECT_TRUE(DanceState() & MF_GRAYED);
}

TEST_F(PlayerTest, OpeningTheSameFileAgainStartsItFromTheBeginning) {
    Start(good_);
    for (int i = 0; i < 3; ++i) Tick();
    EXPECT_NE(ShownFrame(), 0u);
    SendMessageA(controller_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({good_})), 0);
    ASSERT_NE(TheAnimation(), nullptr);
    EXPECT_EQ(ShownFrame(), 0u);
    EXPECT_EQ(TheAnimation()->sequenceCursor, 0);
}

TEST_F(PlayerTest, DestroyingTheIconClosesEverythingAndQuits) {
    Start(good_);
    DestroyWindow(controller_);
    controller_ = nullptr;
    EXPECT_EQ(Animation(), nullptr);
    EXPECT_EQ(ThePlayer().file.view, nullptr);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
}

}  // namespace
}  // namespace floxa::player
