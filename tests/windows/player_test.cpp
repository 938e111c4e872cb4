// The player's controller and animation window in-process under Wine, driven by the messages the
// system would send: creation, system-menu commands, drops and timer ticks.
#include "tests/windows/dialogcatcher.h"
#include "tests/windows/playerfixture.h"
#include "winui/texts.h"

namespace floxa::player {
namespace {

TEST_F(PlayerTest, WithoutACommandLineOnlyTheIconAppearsAndDanceIsGrayed) {
    DialogCatcher catcher;
    Start(L"");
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
    const std::pair<UINT, const wchar_t*> items[] = {{kOpenCommand, ui::kOpenItem},       {kDanceCommand, ui::kDanceItem},
                                                     {kStopCommand, ui::kStopItem},       {kSettingsCommand, ui::kSettingsItem},
                                                     {kHelpCommand, ui::kHelpItem}};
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
    SetCurrentFileName(ThePlayer(), (L"\"" + good_ + L"\"").c_str());
    EXPECT_EQ(std::wstring(ThePlayer().currentFileName), good_);
    SetCurrentFileName(ThePlayer(), L"\"a\" \"b\"");  // only a pair around the whole line goes
    EXPECT_EQ(std::wstring(ThePlayer().currentFileName), L"a\" \"b");
    SetCurrentFileName(ThePlayer(), L" spaced.flx ");
    EXPECT_EQ(std::wstring(ThePlayer().currentFileName), L" spaced.flx ");
    SetCurrentFileName(ThePlayer(), L"\"");
    EXPECT_EQ(std::wstring(ThePlayer().currentFileName), L"\"");
    const std::wstring longLine(2000, L'x');
    SetCurrentFileName(ThePlayer(), longLine.c_str());
    EXPECT_EQ(std::wstring(ThePlayer().currentFileName), longLine.substr(0, 1023));

    Start(L"\"" + good_ + L"\"");
    EXPECT_NE(Animation(), nullptr);
}

// What the player takes from the whole command line: the program's name goes as Windows' own
// parser takes it off, and so do the blanks after it; the rest is left as it is.
TEST(PlayerCommandLine, TheProgramsNameAndTheBlanksAfterItAreSkipped) {
    const struct {
        const wchar_t* line;
        const wchar_t* rest;
    } cases[] = {
        {L"flxwin.exe C:\\a.flx", L"C:\\a.flx"},
        {L"\"C:\\Program Files\\flxwin.exe\" \"C:\\my files\\a.flx\"", L"\"C:\\my files\\a.flx\""},
        {L"\"C:\\x\\flxwin.exe\"C:\\a.flx", L"C:\\a.flx"},   // the closing quote ends the name
        {L"flxwin.exe\t \t a b ", L"a b "},                     // tabs are blanks, the end is left
        {L"flxwin.exe", L""},
        {L"\"flxwin.exe\"", L""},
        {L"\"unclosed name.exe C:\\a.flx", L""},                // the name runs to the end
        {L"", L""},
        {L"  C:\\a.flx", L"C:\\a.flx"},                          // an empty name, as some starters give
        {L"flxwin.exe \u30c6\u30b9\u30c8.flx", L"\u30c6\u30b9\u30c8.flx"},
    };
    for (const auto& c : cases) EXPECT_EQ(std::wstring(SkipProgramName(c.line)), c.rest) << c.line;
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
    ASSERT_NE(Animation(), nullptr);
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

// The file can change or shrink under a running program (a Linux program may cut it short under
// Wine). Once the window is made, it reads nothing of the view: with the view gone, it plays on.
TEST_F(PlayerTest, AfterCreationTheWindowReadsNothingOfTheFile) {
    Start(good_);
    ASSERT_NE(Animation(), nullptr);
    ASSERT_TRUE(UnmapViewOfFile(ThePlayer().file.view));
    ThePlayer().file.view = nullptr;  // so that closing does not unmap it again
    std::vector<std::uint32_t> shown;
    for (int i = 0; i < 6; ++i) {
        Tick();
        RedrawWindow(Animation(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        shown.push_back(ShownFrame());
    }
    EXPECT_EQ(shown, (std::vector<std::uint32_t>{0, 3, 1, 2, 1, 2}));  // the first tick is the sound's
    Command(kStopCommand);
    EXPECT_EQ(Animation(), nullptr);
}

TEST_F(PlayerTest, TheLoopPointDecidesWhatRepeats) {
    struct Row {
        std::vector<std::uint8_t> sequence;
        std::uint16_t loopStart;
        std::vector<std::uint32_t> shown;
    };
    const Row rows[] = {
        {{3, 1, 2}, 0, {3, 1, 2, 3, 1, 2, 3}},  // the whole sequence repeats
        {{3, 1, 2}, 2, {3, 1, 2, 2, 2, 2, 2}},  // only the last entry, after the first pass
        {{2}, 0, {2, 2, 2, 2, 2, 2, 2}},        // one entry, shown on every step
    };
    for (const Row& row : rows) {
        AnimationSource s = test::PatternAnimation(0, 8, 4, 4);
        s.sequence = row.sequence;
        s.loopStart = row.loopStart;
        Start(Make(L"loop" + std::to_wstring(row.loopStart) + L"_" + std::to_wstring(row.sequence.size()) + L".flx",
                   EncodeAnimation(s)));
        ASSERT_NE(Animation(), nullptr);
        Tick();  // the sound's tick
        std::vector<std::uint32_t> shown;
        for (std::size_t i = 0; i < row.shown.size(); ++i) {
            Tick();
            shown.push_back(ShownFrame());
        }
        EXPECT_EQ(shown, row.shown) << "loopStart " << row.loopStart;
        Finish();
    }
}

// The header's reserved bytes mean nothing: a file that fills them shows the same pictures and
// plays the same sound as one that leaves them 0.
TEST_F(PlayerTest, ReservedHeaderBytesChangeNothingShownOrPlayed) {
    AdpcmState state;
    AnimationSource s = test::PatternAnimation(1, 12, 6, 3);
    s.startClip = {EncodeAdpcm(state, test::Tone(440, 0.01, 7800)), 2};
    s.loopClip = {EncodeAdpcm(state, test::Tone(660, 0.01, 3900)), 0};
    s.endClip = {EncodeAdpcm(state, test::Tone(330, 0.01, 15600)), 4};
    const auto plain = EncodeAnimation(s);
    auto filled = plain;
    for (std::size_t i : {6, 7}) filled[i] = 0xA5;
    for (std::size_t i = 32; i < 46; ++i) filled[i] = static_cast<std::uint8_t>(0x5A + i);
    for (std::size_t i = 76; i < 128; ++i) filled[i] = static_cast<std::uint8_t>(0xC3 ^ i);

    auto bytes = [](HGLOBAL block) {
        const auto* p = static_cast<const std::uint8_t*>(GlobalLock(block));
        std::vector<std::uint8_t> v(p, p + GlobalSize(block));
        GlobalUnlock(block);
        return v;
    };
    std::vector<std::vector<std::uint8_t>> seen[2];
    const std::wstring files[] = {Make(L"plain.flx", plain), Make(L"filled.flx", filled)};
    for (int f = 0; f < 2; ++f) {
        ThePlayer().adpcm = {};  // the decoder runs on from file to file; start both alike
        Start(files[f]);
        const PlayerAnimation& a = ThePlayer().animation;
        ASSERT_NE(a.display.frameStore, nullptr);
        const auto* info = reinterpret_cast<const std::uint8_t*>(&a.display.bitmapInfo);
        seen[f].push_back(bytes(a.display.frameStore));
        seen[f].emplace_back(info, info + sizeof a.display.bitmapInfo);
        const auto sequence = FrameSequence(a.display);
        seen[f].emplace_back(sequence.begin(), sequence.end());
        for (const Clip clip : {kStartClip, kLoopClip, kEndClip}) {
            ASSERT_NE(a.sound.device.Pcm(clip), nullptr) << clip;
            seen[f].push_back(bytes(a.sound.device.Pcm(clip)));
            seen[f].push_back({static_cast<std::uint8_t>(a.sound.program.deviceRate[clip] / 100)});
        }
        Finish();
    }
    EXPECT_EQ(seen[0], seen[1]);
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
    EXPECT_EQ(ThePlayer().animationWindow, nullptr);
    EXPECT_EQ(ThePlayer().animation.display.frameStore, nullptr);  // released with the window
    EXPECT_EQ(ThePlayer().animation.display.palette, nullptr);
    EXPECT_TRUE(DanceState() & MF_GRAYED);
    EXPECT_EQ(ThePlayer().playState, static_cast<UINT>(MF_GRAYED));
    EXPECT_NE(ThePlayer().file.view, nullptr);
}

// The settings dialog and the about box are driven in playersettings_test.cpp; here they, and the
// icon's restore and maximize, leave the animation playing and the icon an icon.
TEST_F(PlayerTest, SettingsHelpAndRestoreLeaveTheAnimationPlaying) {
    Start(good_);
    const HWND animation = Animation();
    DialogCatcher catcher;  // answers the about box; this program carries no settings template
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
    ExpectPlaying(other_);
}

TEST_F(PlayerTest, ACancelledOpenDialogChangesNothing) {
    Start(good_);
    Command(kDanceCommand);  // paused, to see that the item is left alone
    const HWND animation = Animation();
    DialogCatcher catcher;
    Command(kOpenCommand);
    EXPECT_EQ(catcher.openDialogs, 1);
    EXPECT_EQ(Animation(), animation);
    EXPECT_EQ(std::wstring(ThePlayer().currentFileName), good_);
    EXPECT_EQ(ThePlayer().playState, static_cast<UINT>(MF_UNCHECKED));
}

TEST_F(PlayerTest, AnEmptyFileFromTheDialogGivesTwoBoxesOwnedByTheIcon) {
    Start(good_);
    DialogCatcher catcher;
    catcher.openAnswer = empty_;
    Command(kOpenCommand);
    ASSERT_EQ(catcher.boxes.size(), 2u);
    EXPECT_EQ(catcher.boxes[0].text, ui::kNotAnAnimation);
    EXPECT_EQ(catcher.boxes[0].caption, L"Error!");
    EXPECT_EQ(catcher.boxes[0].owner, controller_);
    EXPECT_EQ(catcher.boxes[0].buttons, std::vector<std::wstring>{L"OK"});
    EXPECT_EQ(catcher.boxes[1].text, empty_);
    EXPECT_EQ(catcher.boxes[1].caption, L"Error!");
    EXPECT_EQ(catcher.boxes[1].owner, controller_);
    EXPECT_EQ(Animation(), nullptr);  // the earlier animation is closed all the same
    EXPECT_TRUE(DanceState() & MF_GRAYED);
}

TEST_F(PlayerTest, ADropOpensOnlyTheFirstFile) {
    // As the shell gives several files, and as Wine gives those of a Linux drop whose lines end in
    // a bare line feed: run together in one name, or one with the line feed behind it.
    const std::vector<std::vector<std::wstring>> drops = {
        {other_, good_, refused_}, {other_ + L"\nfile:" + good_}, {other_ + L"\n"}, {other_ + L"\r\n"}};
    for (const auto& drop : drops) {
        Start(L"");
        SendMessageA(controller_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(drop)), 0);
        ExpectPlaying(other_);
        Finish();
    }
}

TEST_F(PlayerTest, AFailedDropSaysTheFileDoesNotExist) {
    Start(good_);
    DialogCatcher catcher;
    const std::wstring missing = TempPath(L"missing.flx");
    SendMessageA(controller_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({missing})), 0);
    ASSERT_EQ(catcher.boxes.size(), 2u);
    EXPECT_EQ(catcher.boxes[0].text, ui::kFileMissing);
    EXPECT_EQ(catcher.boxes[1].text, missing);
    EXPECT_EQ(Animation(), nullptr);
    EXPECT_TRUE(DanceState() & MF_GRAYED);
}

TEST_F(PlayerTest, OpeningTheSameFileAgainStartsItFromTheBeginning) {
    Start(good_);
    for (int i = 0; i < 3; ++i) Tick();
    EXPECT_NE(ShownFrame(), 0u);
    SendMessageA(controller_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({good_})), 0);
    ASSERT_NE(Animation(), nullptr);
    EXPECT_EQ(ShownFrame(), 0u);
    EXPECT_EQ(ThePlayer().animation.clock.Cursor(), 0u);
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
