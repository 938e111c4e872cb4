// The sound side on a real (Wine) wave-out device: the movable PCM buffers, the voice's whole
// life with real MM_WOM_DONE messages, and the device error box.
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/adpcm_win32.h"
#include "sound/waveout_win32.h"
#include "tests/support/fixtures.h"
#include "tests/windows/dialogcatcher.h"
#include "tests/windows/refuseddevice.h"

namespace floxa {
namespace {

// A hidden window that notes when each MM_WOM_DONE arrives.
class Receiver {
public:
    Receiver() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "FloxaSoundTestReceiver";
        RegisterClassA(&wc);
        window_ = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~Receiver() { DestroyWindow(window_); }
    HWND Window() const { return window_; }

    // Handles messages until `count` completions have come or `ms` have passed.
    bool WaitForDone(std::size_t count, DWORD ms) {
        const DWORD start = GetTickCount();
        MSG msg;
        while (done.size() < count && GetTickCount() - start < ms) {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            Sleep(1);
        }
        return done.size() >= count;
    }
    std::vector<DWORD> done;

private:
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == MM_WOM_DONE) {
            reinterpret_cast<Receiver*>(GetWindowLongPtrA(w, GWLP_USERDATA))->done.push_back(GetTickCount());
            return 0;
        }
        return DefWindowProcA(w, m, wp, lp);
    }
    HWND window_;
};

TEST(DecodeClipWin32, FillsAMovableBlockAndRunsTheStateOn) {
    AdpcmState state;
    const auto clip = EncodeAdpcm(state, test::Tone(440, 0.05, 7800));
    AdpcmState program, reference;
    std::uint32_t pcmLength = 0;
    HGLOBAL block = DecodeClip(program, clip.data(), static_cast<std::uint32_t>(clip.size()), 7800, 22050, pcmLength);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(pcmLength, *DecodedLength(static_cast<std::uint32_t>(clip.size()), 7800, 22050));
    EXPECT_EQ(GlobalSize(block), pcmLength);
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u);
    const auto* pcm = static_cast<const std::uint8_t*>(GlobalLock(block));
    EXPECT_NE(static_cast<const void*>(pcm), static_cast<const void*>(block));  // a handle, not an address
    std::vector<std::uint8_t> expected(pcmLength);
    ASSERT_TRUE(DecodeClipSamples(reference, clip, 7800, 22050, expected));
    EXPECT_EQ(std::vector<std::uint8_t>(pcm, pcm + pcmLength), expected);
    EXPECT_EQ(program.predictor, reference.predictor);
    GlobalUnlock(block);
    GlobalFree(block);

    std::uint32_t untouched = 77;
    EXPECT_EQ(DecodeClip(program, clip.data(), 4, 7800, 3900, untouched), nullptr);
    EXPECT_EQ(untouched, 77u);
}

TEST(NegotiateDeviceRateWin32, TheDeviceKeepsEveryClipRate) {
    // The sound server resamples whatever it is given, so each clip plays at its own rate.
    for (const std::uint32_t rate : {3900u, 5200u, 7800u, 10400u, 15600u}) EXPECT_EQ(NegotiateDeviceRate(rate), rate);
}

class VoiceTest : public ::testing::Test {
protected:
    void SetUp() override { pcm_ = test::Tone(500, 0.25, 7800); }
    Receiver receiver_;
    std::vector<std::uint8_t> pcm_;
};

TEST_F(VoiceTest, PlaysOncePerWriteAndFinishesOnlyWhenPlayedOut) {
    HWAVEOUT device = nullptr;
    HGLOBAL block = OpenVoice(device, receiver_.Window(), pcm_.data(), static_cast<std::uint32_t>(pcm_.size()), 7800, 1);
    ASSERT_NE(block, nullptr);
    ASSERT_NE(device, nullptr);
    const DWORD written = GetTickCount();
    WAVEHDR* header = WriteVoice(device, block, 0);
    ASSERT_NE(header, nullptr);
    // The clip as 16-bit samples of the voice's own, the middle level 128 at 0.
    ASSERT_EQ(header->dwBufferLength, 2 * pcm_.size());
    const auto* samples = reinterpret_cast<const std::int16_t*>(header->lpData);
    for (std::size_t i = 0; i < pcm_.size(); ++i) ASSERT_EQ(samples[i], (pcm_[i] - 128) * 256) << i;
    EXPECT_EQ(header->dwLoops, 1u);
    EXPECT_TRUE(header->dwFlags & WHDR_PREPARED);
    EXPECT_FALSE(header->dwFlags & (WHDR_BEGINLOOP | WHDR_ENDLOOP));
    EXPECT_FALSE(CopyDone(block, 0));
    EXPECT_EQ(FinishVoiceIfDone(device, block), 0);  // still playing: nothing changes
    EXPECT_EQ(FinishVoiceIfDone(device, block), 0);
    ASSERT_TRUE(receiver_.WaitForDone(1, 3000));
    EXPECT_GE(receiver_.done[0] - written, 200u);  // a quarter of a second of sound
    EXPECT_TRUE(CopyDone(block, 0));

    // Written again after its completion, the same prepared buffer plays again from its start.
    ASSERT_EQ(WriteVoice(device, block, 0), header);
    EXPECT_FALSE(CopyDone(block, 0));
    ASSERT_TRUE(receiver_.WaitForDone(2, 3000));
    EXPECT_GE(receiver_.done[1] - receiver_.done[0], 200u);
    EXPECT_FALSE(receiver_.WaitForDone(3, 400));  // one completion per write, whatever dwLoops says
    EXPECT_EQ(FinishVoiceIfDone(device, block), 1);
}

TEST_F(VoiceTest, SilenceAfterAClipHoldsTheDeviceUntilTheVoiceStops) {
    HWAVEOUT device = nullptr;
    HGLOBAL block = OpenVoice(device, receiver_.Window(), pcm_.data(), static_cast<std::uint32_t>(pcm_.size()), 7800, 1);
    ASSERT_NE(block, nullptr);
    ASSERT_NE(WriteVoice(device, block, 0), nullptr);
    ASSERT_TRUE(WriteSilence(device, block));
    ASSERT_TRUE(receiver_.WaitForDone(1, 3000));
    EXPECT_TRUE(CopyDone(block, 0));  // the clip is back; the silence is still with the device
    EXPECT_FALSE(receiver_.WaitForDone(2, 600));
    ASSERT_TRUE(receiver_.WaitForDone(2, 3000));  // a second of it
    EXPECT_GE(receiver_.done[1] - receiver_.done[0], 900u);
    EXPECT_EQ(FinishVoiceIfDone(device, block), 1);
}

TEST_F(VoiceTest, TwoCopiesPlayBackToBackAndEachComesBackOnItsOwn) {
    HWAVEOUT device = nullptr;
    HGLOBAL block = OpenVoice(device, receiver_.Window(), pcm_.data(), static_cast<std::uint32_t>(pcm_.size()), 7800, -1);
    ASSERT_NE(block, nullptr);
    WAVEHDR* first = WriteVoice(device, block, 0);
    WAVEHDR* second = WriteVoice(device, block, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->lpData, second->lpData);  // one buffer, two headers
    ASSERT_TRUE(receiver_.WaitForDone(1, 3000));
    EXPECT_TRUE(CopyDone(block, 0));
    EXPECT_FALSE(CopyDone(block, 1));  // queued behind, playing now
    ASSERT_TRUE(receiver_.WaitForDone(2, 3000));
    EXPECT_TRUE(CopyDone(block, 1));
    // The second follows the first at once: a quarter of a second later, not later still.
    EXPECT_GE(receiver_.done[1] - receiver_.done[0], 200u);
    EXPECT_LT(receiver_.done[1] - receiver_.done[0], 400u);
    EXPECT_EQ(StopVoice(device, block), static_cast<MMRESULT>(MMSYSERR_NOERROR));
}

TEST_F(VoiceTest, LoopCountsOfMinusOneAndOneBehaveTheSame) {
    for (const std::int32_t loops : {-1, 1}) {
        Receiver receiver;
        HWAVEOUT device = nullptr;
        HGLOBAL block = OpenVoice(device, receiver.Window(), pcm_.data(), static_cast<std::uint32_t>(pcm_.size()), 7800, loops);
        ASSERT_NE(block, nullptr);
        const DWORD written = GetTickCount();
        ASSERT_NE(WriteVoice(device, block, 0), nullptr);
        ASSERT_TRUE(receiver.WaitForDone(1, 3000));
        EXPECT_LT(receiver.done[0] - written, 1000u) << loops;
        EXPECT_FALSE(receiver.WaitForDone(2, 400)) << loops;
        StopVoice(device, block);
    }
}

TEST_F(VoiceTest, StopCutsEverythingOffAtOnce) {
    const auto longer = test::Tone(500, 3.0, 7800);
    HWAVEOUT device = nullptr;
    HGLOBAL block = OpenVoice(device, receiver_.Window(), longer.data(), static_cast<std::uint32_t>(longer.size()), 7800, 1);
    ASSERT_NE(block, nullptr);
    ASSERT_NE(WriteVoice(device, block, 0), nullptr);
    ASSERT_TRUE(WriteSilence(device, block));
    Sleep(100);
    const DWORD before = GetTickCount();
    EXPECT_EQ(StopVoice(device, block), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    EXPECT_LT(GetTickCount() - before, 500u);
}

// A device that knows only 8-bit PCM, as old cards do, is asked for the clips' rates in their own
// format and plays them as they are; one that knows 16-bit PCM plays them widened.
struct WidthCase {
    const char* name;
    std::set<WORD> unknownBits;
    WORD openedBits;
};

class VoiceWidthTest : public VoiceTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(VoiceWidthTest, EveryClipPlaysInAWidthTheDeviceKnows) {
    const WidthCase& c = GetParam();
    DialogCatcher catcher;
    RefusedDevice model({}, c.unknownBits);
    ASSERT_TRUE(model.Installed());
    for (const std::uint32_t rate : {3900u, 7800u, 15600u}) EXPECT_EQ(NegotiateDeviceRate(rate), rate);

    HWAVEOUT device = nullptr;
    HGLOBAL block = OpenVoice(device, receiver_.Window(), pcm_.data(), static_cast<std::uint32_t>(pcm_.size()), 7800, 1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(RefusedDevice::openedBits, std::vector<WORD>{c.openedBits});
    const std::size_t width = c.openedBits / 8;
    const DWORD written = GetTickCount();
    WAVEHDR* header = WriteVoice(device, block, 0);
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->dwBufferLength, width * pcm_.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(header->lpData);
    const auto* wide = reinterpret_cast<const std::int16_t*>(header->lpData);
    for (std::size_t i = 0; i < pcm_.size(); ++i) {
        ASSERT_EQ(width == 2 ? wide[i] : bytes[i], width == 2 ? (pcm_[i] - 128) * 256 : pcm_[i]) << i;
    }
    // The second of silence behind a clip is silence in the device's width, not its lowest level.
    ASSERT_TRUE(WriteSilence(device, block));
    const std::uint8_t* silence = bytes + width * pcm_.size();
    for (std::size_t i = 0; i < width * 7800; ++i) ASSERT_EQ(silence[i], width == 2 ? 0 : 128) << i;
    ASSERT_TRUE(receiver_.WaitForDone(1, 3000));
    EXPECT_GE(receiver_.done[0] - written, 200u);  // a quarter of a second of sound
    EXPECT_EQ(StopVoice(device, block), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    EXPECT_TRUE(catcher.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(EachDevice, VoiceWidthTest,
                         ::testing::Values(WidthCase{"SixteenBitDevice", {}, 16},
                                           WidthCase{"EightBitDevice", {16}, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VoiceTest, ADeviceThatCannotBeOpenedSaysSoInTheSystemsOwnWords) {
    DialogCatcher catcher;
    HWAVEOUT device = nullptr;
    // The sound server takes no rate of 0, so the opening fails after the header was filled.
    EXPECT_EQ(OpenVoice(device, receiver_.Window(), pcm_.data(), 10, 0, 1), nullptr);
    ASSERT_EQ(catcher.boxes.size(), 1u);
    EXPECT_EQ(catcher.boxes[0].caption, L"error!!");
    EXPECT_EQ(catcher.boxes[0].text, L"デバイスがオープンできません");
    EXPECT_EQ(catcher.boxes[0].owner, nullptr);
    EXPECT_EQ(catcher.boxes[0].buttons, std::vector<std::wstring>{L"OK"});
}

}  // namespace
}  // namespace floxa
