// The sound program's state table against a scripted device that logs every call.
#include "sound/soundprogram.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sound/adpcm.h"
#include "tests/support/fixtures.h"

namespace floxa {
namespace {

// Anything that is neither the start nor the loop clip is logged as "end".
const char* Name(Clip clip) { return clip == kStartClip ? "start" : clip == kLoopClip ? "loop" : "end"; }

// Tests script refusals and delays through the public members, and open_ tracks whether a voice
// exists, so a write, a poll, a stop or an abandon without one fails the test that caused it.
// Calls are logged before their scripted failure is applied, so a refused open or write still
// shows in the log.
class ScriptedDevice final : public SoundDevice {
public:
    std::set<std::uint32_t> refusedRates;
    std::set<Clip> decodeFails, openFails;
    std::set<int> failingWrites;  // by the number of the write call, from 0 (silence not counted)
    std::set<int> stillPlaying;   // copies that CopyDone says are still with the device
    bool silenceRefused = false;
    int pollsStillPlaying = 0;    // FinishVoiceIfDone answers 0 this many times; -1: always
    std::uint32_t playsUntil = 0; // ... and also until the clock reads this
    std::vector<std::string> log;
    std::uint32_t clock = 0;
    int polls = 0;

    std::uint32_t NegotiateDeviceRate(std::uint32_t rate) override {
        // The answer 0 means refused; otherwise the clip's own rate is accepted, so clips are
        // decoded here without a change of rate.
        const std::uint32_t chosen = refusedRates.count(rate) ? 0 : rate;
        log.push_back("negotiate " + std::to_string(rate));
        return chosen;
    }
    bool DecodeClip(Clip clip, std::span<const std::uint8_t> data, std::uint32_t clipRate,
                    std::uint32_t deviceRate, std::uint32_t& pcmLength) override {
        log.push_back(std::string("decode ") + Name(clip));
        if (decodeFails.count(clip)) return false;
        // The optional is dereferenced unchecked, so a test may let only clips with a valid length
        // and rate get this far. At equal rates each byte gives two samples: 1560 bytes become
        // 3120.
        pcmLength = *DecodedLength(static_cast<std::uint32_t>(data.size()), clipRate, deviceRate);
        return true;
    }
    bool OpenVoice(Clip clip, std::uint32_t, std::uint32_t, std::int32_t loopCount) override {
        log.push_back(std::string("open ") + Name(clip) + " " + std::to_string(loopCount));
        // A refused open leaves no voice, so a later write or stop trips the open_ checks.
        open_ = !openFails.count(clip);
        return open_;
    }
    bool WriteVoice(int copy) override {
        EXPECT_TRUE(open_) << "write without an open voice";
        EXPECT_TRUE(copy >= 0 && copy < kLoopCopies) << copy;
        log.push_back("write " + std::to_string(copy));
        // The count runs on across voices and includes refused writes. With start and loop clips,
        // the start is write 0, the loop's two copies are 1 and 2, and the first repeat is 3.
        return !failingWrites.count(writes_++);
    }
    bool WriteSilence() override {
        EXPECT_TRUE(open_) << "silence without an open voice";
        log.push_back("silence");
        return !silenceRefused;
    }
    bool CopyDone(int copy) override {
        EXPECT_TRUE(open_) << "asked about a copy without an open voice";
        // Not logged, so the expected logs say nothing of how often the program asks.
        return !stillPlaying.count(copy);
    }
    bool FinishVoiceIfDone() override {
        EXPECT_TRUE(open_);
        ++polls;
        // Both conditions must be met: with pollsStillPlaying at 5, calls 1 to 5 answer false and
        // the sixth may succeed, but not before the clock reaches playsUntil.
        if (pollsStillPlaying < 0 || polls <= pollsStillPlaying || clock < playsUntil) return false;
        log.push_back("finished");
        // Finishing closes the voice by itself, which is why no "stop" follows "finished" in the
        // expected logs.
        open_ = false;
        return true;
    }
    void StopVoice() override {
        EXPECT_TRUE(open_) << "stop without an open voice";
        log.push_back("stop");
        open_ = false;
    }
    void AbandonVoice(Clip clip) override {
        EXPECT_TRUE(open_) << "abandon without an open voice";
        log.push_back(std::string("abandon ") + Name(clip));
        open_ = false;
    }
    void UnlockPcm(Clip clip) override { log.push_back(std::string("unlock ") + Name(clip)); }
    std::uint32_t Milliseconds() override { return clock; }
    void Pause(std::uint32_t ms) override {
        EXPECT_GE(ms, 1u);
        // Nothing else in the device moves the clock, so waits cost no real time. A pause of 0
        // would never bring a deadline nearer, hence the check above.
        clock += ms;
    }

    bool VoiceOpen() const { return open_; }
    // Hands over the log and leaves it empty, so each expectation covers just the calls since the
    // last Take.
    std::vector<std::string> Take() { return std::exchange(log, {}); }

private:
    bool open_ = false;
    int writes_ = 0;
};

using Log = std::vector<std::string>;

// A file with the clips asked for: start at 3900 Hz (code 0), loop at 7800 (2), end at 15600 (4).
struct Animation {
    std::vector<std::uint8_t> file;
    AnimationHeader header;
};

// The source is encoded and parsed back, so the program gets a header read from real file bytes. A
// clip not asked for keeps the value PatternAnimation gave it.
Animation WithClips(bool start, bool loop, bool end) {
    AnimationSource s = test::PatternAnimation(0, 4, 4, 2);
    if (start) s.startClip = {std::vector<std::uint8_t>(39, 0x88), 0};
    if (loop) s.loopClip = {std::vector<std::uint8_t>(78, 0x88), 2};
    if (end) s.endClip = {std::vector<std::uint8_t>(1560, 0x88), 4};  // 0.2 s at 15600 Hz
    Animation a{EncodeAnimation(s), {}};
    a.header = *ParseAnimationHeader(a.file);
    return a;
}

class SoundProgramTest : public ::testing::Test {
protected:
    // The copy in the fixture keeps the file bytes alive for the rest of the test, even when the
    // caller passed a temporary.
    void Start(const Animation& a) {
        animation_ = a;
        ResetSoundProgram(program_);
        StartSoundProgram(program_, device_, animation_.header, animation_.file);
    }
    Animation animation_;
    SoundProgram program_;
    ScriptedDevice device_;
};

TEST_F(SoundProgramTest, StartOnceThenLoopUntilTheEndThenTheEndClipToItsEnd) {
    // Five unfinished polls and then a finished one make the six counted at the end.
    device_.pollsStillPlaying = 5;
    Start(WithClips(true, true, true));
    // The start clip is followed by silence, so the device has something to play until the
    // window answers the clip's completion.
    EXPECT_EQ(device_.Take(), (Log{"negotiate 3900", "negotiate 7800", "negotiate 15600", "decode start",
                                   "decode loop", "decode end", "open start 1", "write 0", "silence"}));
    EXPECT_EQ(program_.phase, kStartPlaying);

    // The completion closes the voice and unlocks the start clip but does not open the loop; that
    // waits for StartLoopClip.
    HandleWaveDone(program_, device_);  // the start clip has played out
    EXPECT_EQ(device_.Take(), (Log{"stop", "unlock start"}));
    EXPECT_EQ(program_.phase, kStartFinished);

    StartLoopClip(program_, device_);  // the hand-over tick: both copies queued, one waits
    EXPECT_EQ(device_.Take(), (Log{"open loop 1", "write 0", "write 1"}));
    EXPECT_EQ(program_.phase, kLoopPlaying);
    // Each completion queues again the copy that came back, behind the one now playing.
    for (const int back : {0, 1, 0}) {
        // Just the copy named by back has returned; the other is still playing, so exactly one
        // write is expected.
        device_.stillPlaying = {1 - back};
        HandleWaveDone(program_, device_);
        EXPECT_EQ(device_.Take(), (Log{"write " + std::to_string(back)}));
    }

    // Returns only after the end clip has finished: the loop is stopped and unlocked first, then
    // the same device plays the end clip.
    EndSoundProgram(program_, device_);
    EXPECT_EQ(device_.Take(),
              (Log{"stop", "unlock loop", "open end 1", "write 0", "silence", "finished", "unlock end"}));
    EXPECT_EQ(device_.polls, 6);
    EXPECT_FALSE(device_.VoiceOpen());
}

TEST_F(SoundProgramTest, ACompletionThatFindsNothingBackQueuesNothing) {
    // One already answered, or one left over from a voice that was stopped: both copies are with
    // the device, and queueing either again would hold it twice.
    Start(WithClips(true, true, false));
    // The start clip was written as copy 0, so while that is still out the completion must not
    // advance the phase.
    device_.stillPlaying = {0};
    HandleWaveDone(program_, device_);
    EXPECT_EQ(program_.phase, kStartPlaying);
    device_.stillPlaying = {};
    HandleWaveDone(program_, device_);
    StartLoopClip(program_, device_);
    device_.Take();
    device_.stillPlaying = {0, 1};
    HandleWaveDone(program_, device_);
    EXPECT_EQ(device_.Take(), Log{});
    EXPECT_TRUE(program_.voiceQueued);
}

// Without a start clip the loop and end clips are not even negotiated or decoded, though the
// phases still advance. A start clip that is present but refused is different: there the other two
// still play.
TEST_F(SoundProgramTest, WithoutAStartClipNothingEverSounds) {
    Start(WithClips(false, true, true));
    EXPECT_EQ(program_.phase, kStartFinished);
    StartLoopClip(program_, device_);
    EXPECT_EQ(program_.phase, kLoopPlaying);
    HandleWaveDone(program_, device_);
    EndSoundProgram(program_, device_);
    EXPECT_EQ(device_.Take(), Log{});
}

// The log is taken once, so it covers the whole run: after "unlock start" neither the loop tick
// nor the end adds a call.
TEST_F(SoundProgramTest, OnlyAStartClipPlaysOnceAndTheEndWaitsForNothing) {
    Start(WithClips(true, false, false));
    HandleWaveDone(program_, device_);
    StartLoopClip(program_, device_);
    EndSoundProgram(program_, device_);
    EXPECT_EQ(device_.Take(), (Log{"negotiate 3900", "decode start", "open start 1", "write 0", "silence", "stop", "unlock start"}));
}

TEST_F(SoundProgramTest, StartAndEndOnlyAreSilentBetween) {
    Start(WithClips(true, false, true));
    HandleWaveDone(program_, device_);
    device_.Take();
    StartLoopClip(program_, device_);
    EXPECT_EQ(device_.Take(), Log{});
    EndSoundProgram(program_, device_);
    EXPECT_EQ(device_.Take(), (Log{"open end 1", "write 0", "silence", "finished", "unlock end"}));
}

// No completion will come for a clip that was never opened, so the phase must move on during the
// start itself. HandleWaveDone is deliberately not called before StartLoopClip.
TEST_F(SoundProgramTest, RefusedStartClipLetsTheLoopStartOnTheFirstTick) {
    device_.refusedRates = {3900};
    Start(WithClips(true, true, true));
    EXPECT_EQ(device_.Take(), (Log{"negotiate 3900", "negotiate 7800", "negotiate 15600", "decode loop", "decode end"}));
    EXPECT_EQ(program_.phase, kStartFinished);
    StartLoopClip(program_, device_);
    EXPECT_EQ(device_.Take(), (Log{"open loop 1", "write 0", "write 1"}));
}

TEST_F(SoundProgramTest, StartClipWithoutABufferOrDeviceCountsAsFinished) {
    for (const bool decodeFails : {true, false}) {
        // A fresh device and program for each pass keep the decode failure of the first out of the
        // second, where the decode works and the open is refused.
        ScriptedDevice device;
        (decodeFails ? device.decodeFails : device.openFails) = {kStartClip};
        SoundProgram program;
        const Animation a = WithClips(true, true, false);
        StartSoundProgram(program, device, a.header, a.file);
        EXPECT_EQ(program.phase, kStartFinished);
        EXPECT_FALSE(program.voiceOpen);
    }
}

// The loop clip was decoded at the start, so it is unlocked here although it never played.
TEST_F(SoundProgramTest, DestroyedDuringTheStartClipCutsItAndPlaysTheEnd) {
    Start(WithClips(true, true, true));
    device_.Take();
    EndSoundProgram(program_, device_);
    EXPECT_EQ(device_.Take(), (Log{"stop", "unlock loop", "open end 1", "write 0", "silence", "finished", "unlock end"}));
}

// With no voice open in either phase, a stray completion must neither move the phase nor reach the
// device.
TEST_F(SoundProgramTest, CompletionOutsideTheStartAndLoopChangesNothing) {
    Start(WithClips(false, true, true));  // phase 1
    HandleWaveDone(program_, device_);
    EXPECT_EQ(program_.phase, kStartFinished);
    StartLoopClip(program_, device_);  // phase 2, nothing open: no loop clip heard
    HandleWaveDone(program_, device_);
    EXPECT_EQ(device_.Take(), Log{});
}

// An open voice with nothing queued gets no completion, so the phase stays where it is. voiceOpen
// and voiceQueued are separate so that the end still knows there is a voice to stop. The end clip
// is write 1 and succeeds.
TEST_F(SoundProgramTest, FailedStartWriteHoldsPhaseZeroUntilTheEnd) {
    device_.failingWrites = {0};
    Start(WithClips(true, true, true));
    EXPECT_EQ(program_.phase, kStartPlaying);
    EXPECT_TRUE(program_.voiceOpen);
    EXPECT_FALSE(program_.voiceQueued);
    device_.Take();
    EndSoundProgram(program_, device_);  // the open voice is stopped; then the end clip as usual
    EXPECT_EQ(device_.Take(), (Log{"stop", "unlock loop", "open end 1", "write 0", "silence", "finished", "unlock end"}));
}

TEST_F(SoundProgramTest, FailedRepeatsStopTheLoopSilently) {
    device_.failingWrites = {3, 4};  // start, the loop's two copies, then both repeats fail
    Start(WithClips(true, true, false));
    HandleWaveDone(program_, device_);
    StartLoopClip(program_, device_, -1);
    // Copy 0 is back and its repeat is write 3, which fails; copy 1 is still out, so voiceQueued
    // stays true.
    device_.stillPlaying = {1};
    HandleWaveDone(program_, device_);  // copy 0 is refused: copy 1 goes on alone
    EXPECT_TRUE(program_.voiceQueued);
    // Now copy 1 is back and write 4 fails too, which leaves nothing queued. The voice itself
    // stays open until EndSoundProgram stops it.
    device_.stillPlaying = {0};
    HandleWaveDone(program_, device_);  // copy 1 is refused too
    EXPECT_FALSE(program_.voiceQueued);
    device_.stillPlaying = {};
    HandleWaveDone(program_, device_);  // neither is tried again
    EXPECT_TRUE(program_.voiceOpen);
    device_.Take();
    EndSoundProgram(program_, device_);
    EXPECT_EQ(device_.Take(), (Log{"stop", "unlock loop"}));
}

// Silence is only padding: its refusal must not undo voiceQueued, nor keep the end from waiting
// for its clip. The log still shows "silence" because the attempt is noted before it is refused.
TEST_F(SoundProgramTest, RefusedSilenceStillPlaysTheClips) {
    device_.silenceRefused = true;
    Start(WithClips(true, false, true));
    EXPECT_TRUE(program_.voiceQueued);
    HandleWaveDone(program_, device_);
    EXPECT_EQ(program_.phase, kStartFinished);
    device_.Take();
    EndSoundProgram(program_, device_);
    EXPECT_EQ(device_.Take(), (Log{"open end 1", "write 0", "silence", "finished", "unlock end"}));
}

// The start clip is write 0, so the end clip is write 1. With nothing queued there is nothing to
// wait for: no silence is written, no poll is made, and the voice is stopped and the clip unlocked
// at once.
TEST_F(SoundProgramTest, EndClipThatCannotBeQueuedIsStoppedWithoutWaiting) {
    device_.failingWrites = {1};
    Start(WithClips(true, false, true));
    device_.Take();
    EndSoundProgram(program_, device_);
    EXPECT_EQ(device_.Take(), (Log{"stop", "open end 1", "write 0", "stop", "unlock end"}));
    EXPECT_EQ(device_.polls, 0);
}

// A device that never reports the end must not hold up the caller for good. After the deadline the
// voice is abandoned rather than stopped. The clock may pass the deadline by one poll interval at
// most, since it moves only in pauses.
TEST_F(SoundProgramTest, EndClipThatNeverFinishesIsGivenUpAfterItsLengthAndTwoSeconds) {
    device_.pollsStillPlaying = -1;
    Start(WithClips(true, false, true));
    device_.Take();
    EndSoundProgram(program_, device_);
    EXPECT_EQ(device_.Take(), (Log{"stop", "open end 1", "write 0", "silence", "abandon end", "unlock end"}));
    // 3120 samples at 15600 Hz are 200 ms.
    EXPECT_GT(device_.clock, 200u + kEndClipGraceMs);
    EXPECT_LE(device_.clock, 200u + kEndClipGraceMs + kEndClipPollMs);
    EXPECT_FALSE(device_.VoiceOpen());
}

TEST_F(SoundProgramTest, TheEndClipsWaitLooksSeldomUntilNearItsEnd) {
    // A minute of end clip: the wait sees its end soon after it comes, without a look every
    // millisecond in between.
    AnimationSource s = test::PatternAnimation(0, 4, 4, 2);
    // The start clip is needed even though the test is about the end: without one, no end clip
    // would play.
    s.startClip = {std::vector<std::uint8_t>(39, 0x88), 0};
    s.endClip = {std::vector<std::uint8_t>(468000, 0x88), 4};  // 936000 samples at 15600 Hz
    Animation a{EncodeAnimation(s), {}};
    a.header = *ParseAnimationHeader(a.file);
    device_.playsUntil = 60000;
    Start(a);
    EndSoundProgram(program_, device_);
    // The device cannot report the end before 60000, so a lower clock would mean the wait was cut
    // short.
    EXPECT_GE(device_.clock, 60000u);
    EXPECT_LE(device_.clock, 60000u + kEndClipPollMs);
    // At most 699 polls for the minute, where a look every millisecond would take about 60000.
    EXPECT_LT(device_.polls, 60000 / 100 + 100);
    EXPECT_FALSE(device_.VoiceOpen());
}

// The failed open leaves no voice, so the end clip is only unlocked, with no stop and no wait.
TEST_F(SoundProgramTest, FailedEndOpenUnlocksAndReturns) {
    device_.openFails = {kEndClip};
    Start(WithClips(true, false, true));
    device_.Take();
    EndSoundProgram(program_, device_);
    EXPECT_EQ(device_.Take(), (Log{"stop", "open end 1", "unlock end"}));
}

TEST_F(SoundProgramTest, ClipsOutsideTheFileOrTheRateTableAreNotPlayed) {
    Animation a = WithClips(true, true, true);
    // The patches go into the encoded bytes and the header is parsed again, so the bad values
    // arrive as they would from a file. The end clip's new offset leaves 10 bytes before the end
    // of the file, far fewer than its 1560. Neither clip may reach negotiation or decoding, while
    // the start clip plays as usual.
    PutBe16(a.file, 64, 7);  // loop clip: no such rate code
    PutBe32(a.file, 66, static_cast<std::uint32_t>(a.file.size()) - 10);  // end clip: past the end
    a.header = *ParseAnimationHeader(a.file);
    Start(a);
    EXPECT_EQ(device_.Take(), (Log{"negotiate 3900", "decode start", "open start 1", "write 0", "silence"}));
    HandleWaveDone(program_, device_);
    StartLoopClip(program_, device_);
    EndSoundProgram(program_, device_);
    EXPECT_EQ(device_.Take(), (Log{"stop", "unlock start"}));
}

TEST_F(SoundProgramTest, ResetForgetsTheEarlierWindow) {
    Start(WithClips(true, true, true));
    HandleWaveDone(program_, device_);
    // Reset is given no device, so it can only clear fields; the test closes the start voice first
    // through the completion.
    ResetSoundProgram(program_);
    EXPECT_EQ(program_.phase, kStartPlaying);
    EXPECT_EQ(program_.deviceRate, (std::array<std::uint32_t, 3>{}));
    EXPECT_FALSE(program_.decoded[kEndClip]);
    EXPECT_FALSE(program_.voiceOpen);
}

}  // namespace
}  // namespace floxa
