#include "sound/soundprogram.h"

#include <algorithm>

namespace floxa {

namespace {

const SoundClip& Descriptor(const AnimationHeader& header, Clip clip) {
    return clip == kStartClip ? header.startClip : clip == kLoopClip ? header.loopClip : header.endClip;
}

// A clip played once: its buffer, then silence until the voice is stopped, so the device does not
// run dry between the clip's end and the window's answer to it.
bool OpenAndQueueOnce(SoundProgram& program, SoundDevice& device, Clip clip) {
    program.voiceOpen = device.OpenVoice(clip, program.pcmLength[clip], program.deviceRate[clip], 1);
    program.voiceQueued = program.voiceOpen && device.WriteVoice(0);
    if (program.voiceQueued) device.WriteSilence();  // without it the clip still plays, as before
    return program.voiceOpen;
}

void CloseVoice(SoundProgram& program, SoundDevice& device) {
    device.StopVoice();
    program.voiceOpen = false;
    program.voiceQueued = false;
    program.loopCopies = 0;
}

void WaitForEndClip(SoundProgram& program, SoundDevice& device) {
    const std::uint64_t playMs = std::uint64_t{program.pcmLength[kEndClip]} * 1000 / program.deviceRate[kEndClip];
    const std::uint64_t limit = playMs + kEndClipGraceMs;
    const std::uint32_t started = device.Milliseconds();
    while (!device.FinishVoiceIfDone()) {
        const std::uint32_t waited = device.Milliseconds() - started;
        if (waited > limit) {
            // A device that lets the clip run this late may well hang a stop too.
            device.AbandonVoice(kEndClip);
            break;
        }
        // Half of what should remain, so the wait closes in on the end without spinning through
        // a long clip.
        const std::uint64_t remaining = playMs > waited ? playMs - waited : 0;
        device.Pause(static_cast<std::uint32_t>(std::clamp<std::uint64_t>(remaining / 2, kEndClipPollMs, kEndClipLongestPauseMs)));
    }
    program.voiceOpen = false;
    program.voiceQueued = false;
}

// Queues the loop's copies whose bits are given; a copy the device refuses leaves the round.
void QueueLoopCopies(SoundProgram& program, SoundDevice& device, unsigned copies) {
    for (int copy = 0; copy < kLoopCopies; ++copy) {
        const unsigned bit = 1u << copy;
        if ((copies & bit) && !device.WriteVoice(copy)) program.loopCopies &= ~bit;
    }
    program.voiceQueued = program.loopCopies != 0;
}

}  // namespace

void ResetSoundProgram(SoundProgram& program) { program = SoundProgram{}; }

void StartSoundProgram(SoundProgram& program, SoundDevice& device, const AnimationHeader& header,
                       std::span<const std::uint8_t> file) {
    if (header.startClip.length == 0) {
        program.phase = kStartFinished;  // without a start clip the animation is silent throughout
        return;
    }
    // Every rate is settled before anything is decoded.
    std::array<std::span<const std::uint8_t>, 3> data;
    for (const Clip clip : {kStartClip, kLoopClip, kEndClip}) {
        const SoundClip& descriptor = Descriptor(header, clip);
        if (descriptor.length == 0) continue;
        // A clip outside the file or with an unknown rate code is not played, as if the device
        // had refused its rates.
        data[clip] = ClipData(descriptor, file);
        if (!data[clip].empty()) program.deviceRate[clip] = device.NegotiateDeviceRate(ClipRate(descriptor.rateCode));
    }
    // In this order: the decoder state runs on from one clip into the next.
    for (const Clip clip : {kStartClip, kLoopClip, kEndClip}) {
        if (program.deviceRate[clip] == 0) continue;
        program.decoded[clip] = device.DecodeClip(clip, data[clip], ClipRate(Descriptor(header, clip).rateCode),
                                                  program.deviceRate[clip], program.pcmLength[clip]);
    }
    if (!program.decoded[kStartClip] || !OpenAndQueueOnce(program, device, kStartClip)) {
        program.phase = kStartFinished;
    }
    // A start clip whose write failed stays in phase 0: no completion comes, so no loop follows.
}

void StartLoopClip(SoundProgram& program, SoundDevice& device, std::int32_t loopCount) {
    program.phase = kLoopPlaying;
    if (!program.decoded[kLoopClip]) return;
    program.voiceOpen = device.OpenVoice(kLoopClip, program.pcmLength[kLoopClip], program.deviceRate[kLoopClip], loopCount);
    if (!program.voiceOpen) return;
    program.loopCopies = (1u << kLoopCopies) - 1;
    QueueLoopCopies(program, device, program.loopCopies);
}

void HandleWaveDone(SoundProgram& program, SoundDevice& device) {
    if (program.phase == kStartPlaying) {
        // Only the start clip's own completion ends it; a window that plays nothing stays as it is.
        if (!program.voiceOpen || !device.CopyDone(0)) return;
        CloseVoice(program, device);
        device.UnlockPcm(kStartClip);
        program.phase = kStartFinished;
    } else if (program.phase == kLoopPlaying && program.voiceOpen) {
        // The copies that came back go to the end of the queue again, the same prepared buffer
        // from its start; the other one is playing meanwhile. A completion that finds none back
        // (one that was already answered) queues nothing.
        unsigned back = 0;
        for (int copy = 0; copy < kLoopCopies; ++copy) {
            if ((program.loopCopies & (1u << copy)) && device.CopyDone(copy)) back |= 1u << copy;
        }
        QueueLoopCopies(program, device, back);
    }
}

void EndSoundProgram(SoundProgram& program, SoundDevice& device) {
    if (program.voiceOpen) CloseVoice(program, device);
    if (program.decoded[kLoopClip]) device.UnlockPcm(kLoopClip);
    if (!program.decoded[kEndClip]) return;
    if (OpenAndQueueOnce(program, device, kEndClip)) {
        if (program.voiceQueued) {
            WaitForEndClip(program, device);
        } else {
            CloseVoice(program, device);
        }
    }
    device.UnlockPcm(kEndClip);
}

}  // namespace floxa
