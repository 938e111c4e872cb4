// The device error box comes up inside the animation window's creation, its hand-over tick or its
// teardown, and runs its own message loop there. Whatever the user does meanwhile (stop, open, drop,
// close, and the timer's ticks that keep coming) must leave what the interrupted handler uses alone,
// and the player must be whole once the box is answered.
#include <memory>

#include "sound/waveout.h"
#include "sound/waveout_win32.h"
#include "tests/windows/cutshort.h"
#include "tests/windows/dialogcatcher.h"
#include "tests/windows/playerfixture.h"
#include "tests/windows/refuseddevice.h"
#include "winui/texts.h"

namespace floxa::player {
namespace {

enum class BoxDuring { Creation, HandOver, Teardown };

struct BoxCase {
    const char* name;
    BoxDuring during;
    Clip refused;
};

class PlayerBoxTest : public PlayerTest, public ::testing::WithParamInterface<BoxCase> {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        AdpcmState state;
        AnimationSource s = test::PatternAnimation(0, 20, 10, 3);
        // Each clip at a rate of its own, so that the device can refuse exactly one of them.
        s.startClip = {EncodeAdpcm(state, test::Tone(440, 0.01, 7800)), 2};
        s.loopClip = {EncodeAdpcm(state, test::Tone(660, 0.05, 10400)), 3};
        s.endClip = {EncodeAdpcm(state, test::Tone(330, 0.01, 15600)), 4};
        clips_ = Make(L"clips.flx", EncodeAnimation(s));
        current_ = this;
    }
    void TearDown() override {
        current_ = nullptr;
        PlayerTest::TearDown();
    }

    static DWORD DeviceRate(Clip clip) {
        constexpr std::uint32_t kClipRates[] = {7800, 10400, 15600};
        return NegotiateDeviceRate(kClipRates[clip]);
    }

    // All that a user or the system could do while the box is up.
    static void Meddle(const CaughtBox&) {
        PlayerBoxTest& t = *current_;
        // During the start-up box the controller's own creation has not returned yet.
        const HWND controller = ThePlayer().controller;
        t.controllerEnabledDuringBox_ = IsWindowEnabled(controller) != FALSE;
        SendMessageA(controller, WM_SYSCOMMAND, kStopCommand, 0);
        SendMessageA(controller, WM_SYSCOMMAND, kOpenCommand, 0);
        SendMessageA(controller, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({t.other_})), 0);
        SendMessageA(controller, WM_CLOSE, 0, 0);
        if (HWND animation = t.Animation()) {
            SendMessageA(animation, WM_TIMER, 1, 0);
            SendMessageA(animation, WM_TIMER, 1, 0);
            RedrawWindow(animation, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            SendMessageA(animation, WM_CLOSE, 0, 0);
        }
        Pump();
    }

    std::wstring clips_;
    bool controllerEnabledDuringBox_ = true;
    static inline PlayerBoxTest* current_ = nullptr;
};

TEST_P(PlayerBoxTest, NothingDoneWhileTheDeviceBoxIsUpBreaksThePlayer) {
    const BoxCase& c = GetParam();
    RefusedDevice device({DeviceRate(c.refused)});
    ASSERT_TRUE(device.Installed());
    std::unique_ptr<DialogCatcher> catcher;
    if (c.during == BoxDuring::Creation) {
        catcher = std::make_unique<DialogCatcher>();
        catcher->whileUp = Meddle;
        catcher->openAnswer = other_;
    }
    Start(clips_);
    ASSERT_NE(Animation(), nullptr);
    if (c.during == BoxDuring::HandOver) {
        // The start clip plays out; the next tick hands over to the loop clip, which is refused.
        const DWORD started = GetTickCount();
        while (ThePlayer().animation.sound.program.phase != kStartFinished && GetTickCount() - started < 3000) {
            Pump();
            Sleep(1);
        }
        ASSERT_EQ(ThePlayer().animation.sound.program.phase, kStartFinished);
    }
    if (c.during != BoxDuring::Creation) {
        catcher = std::make_unique<DialogCatcher>();
        catcher->whileUp = Meddle;
        catcher->openAnswer = other_;
    }
    if (c.during == BoxDuring::HandOver) Tick();
    if (c.during == BoxDuring::Teardown) Command(kStopCommand);

    ASSERT_EQ(catcher->boxes.size(), 1u);
    EXPECT_EQ(catcher->boxes[0].text, ui::kDeviceFailed);
    EXPECT_EQ(catcher->boxes[0].caption, ui::kDeviceCaption);
    EXPECT_EQ(catcher->boxes[0].owner, nullptr);
    EXPECT_EQ(catcher->boxes[0].buttons, std::vector<std::wstring>{L"OK"});
    EXPECT_FALSE(controllerEnabledDuringBox_) << "the box is task-modal";
    EXPECT_EQ(catcher->openDialogs, 0);
    EXPECT_TRUE(IsWindowEnabled(controller_));
    catcher.reset();

    // What the interrupted handler was doing has been done, and only that.
    EXPECT_EQ(std::wstring(ThePlayer().currentFileName), clips_);
    EXPECT_NE(ThePlayer().file.view, nullptr);
    EXPECT_TRUE(IsWindow(controller_));
    if (c.during == BoxDuring::Teardown) {
        EXPECT_EQ(Animation(), nullptr);
        EXPECT_EQ(ThePlayer().animationWindow, nullptr);
        EXPECT_TRUE(DanceState() & MF_GRAYED);
    } else {
        EXPECT_EQ(ThePlayer().animationWindow, Animation());
        EXPECT_NE(ThePlayer().animation.display.frameStore, nullptr);
        EXPECT_EQ(DanceState() & (MF_CHECKED | MF_GRAYED), static_cast<UINT>(MF_CHECKED));
        const std::int32_t phase = ThePlayer().animation.sound.program.phase;
        EXPECT_EQ(phase, c.during == BoxDuring::HandOver ? kLoopPlaying : kStartFinished);
        for (int i = 0; i < 4; ++i) Tick();
    }
    // And the player goes on: a later drop opens and plays.
    SendMessageA(controller_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({other_})), 0);
    ExpectPlaying(other_);
    EXPECT_GT(RefusedDevice::refused, 0);
}

// A device that knows only 8-bit PCM plays every clip, in the clips' own format, and shows no box.
TEST_F(PlayerBoxTest, AnEightBitDevicePlaysEveryClipWithoutABox) {
    RefusedDevice device({}, {16});
    ASSERT_TRUE(device.Installed());
    DialogCatcher catcher;
    Start(clips_);
    ASSERT_NE(Animation(), nullptr);
    const DWORD started = GetTickCount();
    while (ThePlayer().animation.sound.program.phase != kStartFinished && GetTickCount() - started < 3000) {
        Pump();
        Sleep(1);
    }
    ASSERT_EQ(ThePlayer().animation.sound.program.phase, kStartFinished);
    Tick();
    EXPECT_EQ(ThePlayer().animation.sound.program.phase, kLoopPlaying);
    Command(kStopCommand);
    EXPECT_EQ(Animation(), nullptr);
    EXPECT_TRUE(catcher.boxes.empty());
    EXPECT_EQ(RefusedDevice::openedBits, (std::vector<WORD>{8, 8, 8}));  // start, loop and end clip
}

// A file cut short while the start clip's device box holds the creation up (as a file on a network
// share can be): creation reads what it had copied, and the animation shows as the file was.
TEST_F(PlayerBoxTest, AFileCutShortDuringCreationIsNotReadWhereItHasGone) {
    // Frames over several pages, so that the cut leaves whole pages of the view without a file.
    AdpcmState state;
    AnimationSource s = test::PatternAnimation(0, 200, 100, 4);
    s.sequence = {2, 0, 3, 1};
    s.loopStart = 2;
    s.startClip = {EncodeAdpcm(state, test::Tone(440, 0.01, 7800)), 2};
    s.loopClip = {EncodeAdpcm(state, test::Tone(660, 0.05, 10400)), 3};
    s.endClip = {EncodeAdpcm(state, test::Tone(330, 0.01, 15600)), 4};
    const std::wstring wide = Make(L"cut.flx", EncodeAnimation(s));
    static std::string cut;
    cut.assign(wide.begin(), wide.end());  // the temporary folder's name is plain ASCII
    static bool wasCut;
    wasCut = false;
    RefusedDevice device({DeviceRate(kStartClip)});
    ASSERT_TRUE(device.Installed());
    DialogCatcher catcher;
    catcher.whileUp = [](const CaughtBox&) { wasCut = test::CutFileShort(cut, 200); };
    Start(wide);
    ASSERT_TRUE(wasCut) << "no box held the creation up, or the file could not be cut";
    ASSERT_NE(Animation(), nullptr) << "creation was abandoned";
    EXPECT_NE(ThePlayer().animation.display.frameStore, nullptr);
    // The refused start clip leaves the first tick to the loop clip's hand-over: frame 0 stays.
    for (const std::uint32_t frame : {0u, 2u, 0u, 3u, 1u, 3u}) {
        Tick();
        EXPECT_EQ(ShownFrame(), frame);
    }
    Command(kStopCommand);
    EXPECT_EQ(Animation(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(EachBox, PlayerBoxTest,
                         ::testing::Values(BoxCase{"StartClip", BoxDuring::Creation, kStartClip},
                                           BoxCase{"LoopClip", BoxDuring::HandOver, kLoopClip},
                                           BoxCase{"EndClip", BoxDuring::Teardown, kEndClip}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace floxa::player
