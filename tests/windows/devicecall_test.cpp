// Calls into the wave-out device under a bound: one that does not come back in time is left, and
// holds every later call off (each fails at once, unmade) until it does; then calls go through
// again with their own results.
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include "sound/devicecall_win32.h"

namespace floxa {
namespace {

TEST(AnsweredCall, ACallLeftHoldsTheOthersOffUntilItComesBack) {
    EXPECT_EQ(AnsweredCall([] { return MMRESULT{MMSYSERR_INVALPARAM}; }), MMRESULT{MMSYSERR_INVALPARAM});

    // A device that stops answering, as a stopped sound server holds Wine's driver.
    HANDLE answer = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(answer, nullptr);
    DWORD started = GetTickCount();
    EXPECT_EQ(AnsweredCall([answer] {
                  WaitForSingleObject(answer, INFINITE);
                  return MMRESULT{MMSYSERR_NOERROR};
              }),
              kNoAnswer);
    const DWORD waited = GetTickCount() - started;
    EXPECT_GE(waited + 50, kDeviceAnswerMs);  // GetTickCount's steps
    EXPECT_LT(waited, kDeviceAnswerMs + 2000);

    bool made = false;
    started = GetTickCount();
    EXPECT_EQ(AnsweredCall([&made] {
                  made = true;
                  return MMRESULT{MMSYSERR_NOERROR};
              }),
              kNoAnswer);
    EXPECT_FALSE(made) << "nothing is asked of a device that has not answered";
    EXPECT_LT(GetTickCount() - started, 500u) << "and nothing waits for it";

    SetEvent(answer);
    MMRESULT result = kNoAnswer;
    started = GetTickCount();
    while (result == kNoAnswer && GetTickCount() - started < 5000) {
        result = AnsweredCall([] { return MMRESULT{MMSYSERR_NOERROR}; });
        if (result == kNoAnswer) Sleep(10);
    }
    EXPECT_EQ(result, MMRESULT{MMSYSERR_NOERROR}) << "once it came back, calls go through again";
    CloseHandle(answer);
}

}  // namespace
}  // namespace floxa
