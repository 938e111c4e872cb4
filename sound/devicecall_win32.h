// Calls into the wave-out device that a sound server which stops answering cannot hold up: Wine's
// PulseAudio driver waits on the server in the opening, the first write, the reset and the close
// of a device, for as long as the server is stopped, and the window's thread would wait with it
// (its window gone, its process never ending). Each call runs on a thread of its own and is waited
// for kDeviceAnswerMs at most.
//
// Limits: a call that does not come back in time is left to its thread, and until it comes back
// every further call fails at once with kNoAnswer, so that nothing queues up behind a device that
// holds its locks. What the left call uses must outlive it: it owns copies of its arguments, and a
// voice whose call was left keeps its header block (see StopVoice).
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <functional>

namespace floxa {

// A server that answers at all answers in a small part of this, also on a busy machine.
inline constexpr DWORD kDeviceAnswerMs = 5000;

// The result of a call that did not come back in time, or that was not made because an earlier
// one has not: the wave-out functions give it only for a handle in use on another thread, which
// a program of one sound thread never meets otherwise.
inline constexpr MMRESULT kNoAnswer = MMSYSERR_HANDLEBUSY;

// The call's own result, or kNoAnswer.
MMRESULT AnsweredCall(std::function<MMRESULT()> call);

}  // namespace floxa
