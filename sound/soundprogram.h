// The sound of one animation window: the start clip once from creation, then the loop clip over
// and over, and at destruction the end clip played to its end. Platform-free: every device and
// memory operation goes through a SoundDevice, which the Win32 side runs on winmm and the tests
// on a script.
//
// Limits: three clips (start, loop, end); no start clip means silence throughout. A clip past the
// end of the file, with a rate code above 4, refused by the device or not decoded is not played.
// At most one voice is open at a time. The end clip's wait gives up kEndClipGraceMs after the
// clip should have ended. The file is read only while the program starts. While a voice is open
// the device is never left without something queued: the loop clip goes round as kLoopCopies
// copies of one buffer, and a clip played once is followed by silence (a second of it on winmm).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "anim/animfile.h"

namespace floxa {

enum Clip : int { kStartClip = 0, kLoopClip = 1, kEndClip = 2 };

// How many copies of the loop clip's buffer are queued at once: while one plays the next waits, so
// the device does not run dry in the time the window takes to queue a finished copy again.
inline constexpr int kLoopCopies = 2;

// The device side of the program. It owns the clips' PCM buffers and the one voice.
class SoundDevice {
public:
    // The rate to decode and open the clip at, or 0 when the device accepts none.
    virtual std::uint32_t NegotiateDeviceRate(std::uint32_t clipRate) = 0;
    // Decodes the clip into a buffer of its own; false, leaving pcmLength alone, when none can be had.
    virtual bool DecodeClip(Clip clip, std::span<const std::uint8_t> data, std::uint32_t clipRate,
                            std::uint32_t deviceRate, std::uint32_t& pcmLength) = 0;
    // Locks the clip's buffer so its address stays put, then opens the voice for it, with
    // kLoopCopies headers over that one buffer.
    virtual bool OpenVoice(Clip clip, std::uint32_t pcmLength, std::uint32_t deviceRate,
                           std::int32_t loopCount) = 0;
    // Queues copy `copy` (0 to kLoopCopies - 1) of the open voice's buffer; false when the device
    // refuses it (no completion follows).
    virtual bool WriteVoice(int copy) = 0;
    // Queues silence behind what is queued, to sound until the window stops the voice, so that the
    // device is not left to fill that time itself; false when the device refuses it.
    virtual bool WriteSilence() = 0;
    // True when the device has given copy `copy` back since it was last queued.
    virtual bool CopyDone(int copy) = 0;
    // True, having closed the voice, once the device has given copy 0 back and played it out.
    virtual bool FinishVoiceIfDone() = 0;
    // Cuts the buffer off at once and closes the voice.
    virtual void StopVoice() = 0;
    // Lets go of a voice that the device stopped answering for, without waiting on the device
    // again: it is stopped when the device answers.
    virtual void AbandonVoice(Clip clip) = 0;
    virtual void UnlockPcm(Clip clip) = 0;
    // For the end clip's wait: a millisecond clock, and a pause of about `ms` milliseconds.
    virtual std::uint32_t Milliseconds() = 0;
    virtual void Pause(std::uint32_t ms) = 0;

protected:
    ~SoundDevice() = default;
};

enum SoundPhase : std::int32_t {
    kSoundFailed = -1,      // the saver's animation failed to load; no sound operation runs
    kStartPlaying = 0,      // also the lasting phase when nothing is to be played
    kStartFinished = 1,     // the next tick hands over to the loop clip
    kLoopPlaying = 2,
};

struct SoundProgram {
    std::int32_t phase = kStartPlaying;
    std::array<std::uint32_t, 3> deviceRate{};  // 0: the clip is not played
    std::array<bool, 3> decoded{};              // the device holds the clip's PCM
    std::array<std::uint32_t, 3> pcmLength{};
    bool voiceOpen = false;
    bool voiceQueued = false;   // the clip's last write was taken
    unsigned loopCopies = 0;    // one bit a copy: the loop clip's copies that go round
};

// The end clip's wait gives up this long after the clip should have finished, so a device that
// stops answering cannot hang the program.
inline constexpr std::uint32_t kEndClipGraceMs = 2000;
// While the end clip has long to go the wait looks at the device seldom, up to this far apart;
// near its end every kEndClipPollMs. The silence queued behind the clip covers the difference.
inline constexpr std::uint32_t kEndClipLongestPauseMs = 100;
inline constexpr std::uint32_t kEndClipPollMs = 5;

void ResetSoundProgram(SoundProgram& program);
void StartSoundProgram(SoundProgram& program, SoundDevice& device, const AnimationHeader& header,
                       std::span<const std::uint8_t> file);
void StartLoopClip(SoundProgram& program, SoundDevice& device, std::int32_t loopCount = 1);
void HandleWaveDone(SoundProgram& program, SoundDevice& device);
void EndSoundProgram(SoundProgram& program, SoundDevice& device);

}  // namespace floxa
